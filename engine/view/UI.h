#pragma once

// UI widgets on a canvas. A Canvas's objects are placed in canvas units: the reference screen is
// 1080 x 1920 (portrait), origin bottom-left, y up, and a widget's world position is its pivot
// point on that screen. Widgets are drawn in hierarchy order under their canvas (parents before
// children, children in order), canvases by ascending sort order, all over the 3D view.

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/view/Input.h"

namespace engine {

inline constexpr Vec2 CanvasReferenceSize{1080.0f, 1920.0f};

// Maps the reference canvas into a window: uniform scale that fits it, centred (letterboxed).
// Screen pixels here have the origin bottom-left and y up; flip y for top-left window coords.
struct CanvasMapping {
    float scale = 1.0f;
    Vec2 offset{0.0f};  // screen position of canvas (0, 0)
    static CanvasMapping ForScreen(Vec2 screenSize);
    Vec2 ToScreen(Vec2 canvas) const { return offset + canvas * scale; }
    Vec2 ToCanvas(Vec2 screen) const { return (screen - offset) / scale; }
};

// Marks the root of a UI tree.
class Canvas final : public Component {
public:
    void Fields(FieldVisitor& f) { f("_sortOrder", _sortOrder); }
    int sortOrder() const { return _sortOrder; }
    void SetSortOrder(int order) { _sortOrder = order; }

private:
    int _sortOrder = 0;
};

// Axis-aligned rectangle in canvas units.
struct Rect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    Vec2 size() const { return max - min; }
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

// Base of everything with a rectangle on a canvas: `size` in canvas units (scaled by the
// transform's world scale) around the pivot (0..1 in each axis, 0.5 = centre).
class Widget : public Component {
public:
    void Fields(FieldVisitor& f) {
        f("_size", _size);
        f("_pivot", _pivot);
        f("_raycastTarget", _raycastTarget);
    }

    Vec2 size() const { return _size; }
    void SetSize(Vec2 s) { _size = s; }
    Vec2 pivot() const { return _pivot; }
    void SetPivot(Vec2 p) { _pivot = p; }
    bool raycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool on) { _raycastTarget = on; }

    // The rectangle on the canvas (world position and world scale of the transform; rotation is
    // not applied to hit tests).
    Rect WorldRect() const;
    bool Contains(Vec2 canvasPoint) const;

    // Pointer handling, for widgets that take presses (buttons, the joystick).
    virtual bool HandlesPointer() const { return false; }
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerDrag(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&, bool /*inside*/) {}
    virtual void OnPointerCancel() {}

    // Topmost raycast-target widget under a point, over every active canvas of the world, then
    // the nearest pointer-handling widget from it up through its parents (nullptr when none).
    static Widget* PointerTargetAt(World& world, Vec2 canvasPoint);

private:
    Vec2 _size{100.0f, 100.0f};
    Vec2 _pivot{0.5f, 0.5f};
    bool _raycastTarget = true;
};

enum class FillOrigin { Left, Right };
template <>
struct EnumNames<FillOrigin> {
    static constexpr std::pair<const char*, int> values[] = {{"Left", 0}, {"Right", 1}};
};

// A coloured rectangle, optionally textured (texture name from content). A filled image shows
// only `fillAmount` of its width, from the fill origin.
class Image final : public Widget {
public:
    void Fields(FieldVisitor& f) {
        Widget::Fields(f);
        f("_color", _color);
        f("_texture", _texture);
        f("_filled", _filled);
        f("_fillOrigin", _fillOrigin);
        f("_fillAmount", _fillAmount);
    }

    Color color() const { return _color; }
    void SetColor(const Color& c) { _color = c; }
    const std::string& texture() const { return _texture; }
    void SetTexture(std::string name) { _texture = std::move(name); }
    bool filled() const { return _filled; }
    void SetFilled(bool on) { _filled = on; }
    FillOrigin fillOrigin() const { return _fillOrigin; }
    // Always in [0, 1] (NaN reads 0), whatever was written or loaded.
    float fillAmount() const;
    void SetFillAmount(float amount);
    // The part of WorldRect() that shows (all of it unless filled).
    Rect VisibleRect() const;

private:
    Color _color;
    std::string _texture;
    bool _filled = false;
    FillOrigin _fillOrigin = FillOrigin::Left;
    float _fillAmount = 1.0f;
};

enum class TextAlignment { Left, Center, Right };
template <>
struct EnumNames<TextAlignment> {
    static constexpr std::pair<const char*, int> values[] = {
        {"Left", 0}, {"Center", 1}, {"Right", 2}};
};

// A single- or multi-line label ('\n' breaks lines), vertically centred in its rectangle and
// aligned horizontally as set. `fontSize` is the line height in canvas units. A bold label is
// drawn thicker, and an outline of `outlineWidth` canvas units (0: none) rings every glyph in
// `outlineColor`, so the label reads over any background. Text does not take pointer hits
// unless asked to.
class Text final : public Widget {
public:
    Text() { SetRaycastTarget(false); }
    void Fields(FieldVisitor& f) {
        Widget::Fields(f);
        f("_text", _text);
        f("_fontSize", _fontSize);
        f("_color", _color);
        f("_alignment", _alignment);
        f("_bold", _bold);
        f("_outlineWidth", _outlineWidth);
        f("_outlineColor", _outlineColor);
    }

    const std::string& text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    float fontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }
    Color color() const { return _color; }
    void SetColor(const Color& c) { _color = c; }
    TextAlignment alignment() const { return _alignment; }
    void SetAlignment(TextAlignment a) { _alignment = a; }
    bool bold() const { return _bold; }
    void SetBold(bool bold) { _bold = bold; }
    float outlineWidth() const { return _outlineWidth; }
    Color outlineColor() const { return _outlineColor; }
    void SetOutline(float width, const Color& color) {
        _outlineWidth = width;
        _outlineColor = color;
    }

private:
    std::string _text;
    float _fontSize = 48.0f;
    Color _color{0.0f, 0.0f, 0.0f, 1.0f};
    TextAlignment _alignment = TextAlignment::Center;
    bool _bold = false;
    float _outlineWidth = 0.0f;
    Color _outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
};

// A press (pointer down, then up inside) calls the bound operations in order, then raises
// OnClickEvent. Its rectangle is its own; the look comes from an Image on the same object or
// its children.
// The gamepad button that presses a button (Input's pad buttons); Either: both (a menu's
// Resume, which South confirms and East backs out to).
enum class PadRole { None, South, East, Either };
template <>
struct EnumNames<PadRole> {
    static constexpr std::pair<const char*, int> values[] = {
        {"None", 0}, {"South", 1}, {"East", 2}, {"Either", 3}};
};

class Button final : public Widget {
public:
    Event<> OnClickEvent;

    void Fields(FieldVisitor& f) {
        Widget::Fields(f);
        f("_interactable", _interactable);
        f("_onClick", _onClick);
        f("_padButton", _padButton);
        f("_padOrder", _padOrder);
    }

    // The button a gamepad's `role` presses now: of the buttons given that role, the one with
    // the lowest pad order that a tap at its centre would reach (on the canvas, interactable,
    // not covered); null when there is none.
    static Button* PadTarget(World& world, PadRole role);

    bool interactable() const { return _interactable; }
    void SetInteractable(bool on) { _interactable = on; }
    std::vector<ButtonBinding>& onClick() { return _onClick; }
    // Runs the press as if clicked (the bot and keyboard shortcuts use it); ignored when not
    // interactable or not active and enabled.
    void Press();
    bool pressed() const { return _pressedBy >= 0; }
    PadRole padButton() const { return _padButton; }
    void SetPad(PadRole role, int order) {
        _padButton = role;
        _padOrder = order;
    }
    int padOrder() const { return _padOrder; }

    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e, bool inside) override;
    void OnPointerCancel() override { _pressedBy = -1; }

private:
    bool _interactable = true;
    std::vector<ButtonBinding> _onClick;
    PadRole _padButton = PadRole::None;
    int _padOrder = 0;
    int _pressedBy = -1;
};

}  // namespace engine
