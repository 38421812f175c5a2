#include "engine/view/UI.h"

#include <algorithm>
#include <climits>

#include "engine/data/ComponentRegistry.h"

namespace engine {

CanvasMapping CanvasMapping::ForScreen(Vec2 screenSize) {
    CanvasMapping m;
    // The negated comparisons also catch NaN. The mapping returned keeps scale 1, so ToCanvas has
    // a nonzero divisor.
    if (!(screenSize.x > 0.0f) || !(screenSize.y > 0.0f)) return m;
    // The smaller ratio makes both axes fit: a 1080 x 2400 screen gives min(1, 1.25) = 1 and an
    // offset of (0, 240).
    m.scale = std::min(screenSize.x / CanvasReferenceSize.x, screenSize.y / CanvasReferenceSize.y);
    m.offset = (screenSize - CanvasReferenceSize * m.scale) * 0.5f;
    return m;
}

Rect Widget::WorldRect() const {
    const Transform& t = transform();
    const Vec3 position = t.position();
    const Vec3 scale = t.lossyScale();
    const Vec2 size(_size.x * scale.x, _size.y * scale.y);
    const Vec2 a = Vec2(position) - _pivot * size;
    const Vec2 b = a + size;
    // A negative scale swaps the corners: width 100 at scale -1, pivot 0.5 and position 0 gives a
    // = 50 and b = -50, reordered here to -50..50.
    return Rect{glm::min(a, b), glm::max(a, b)};
}

bool Widget::Contains(Vec2 canvasPoint) const {
    const Rect r = WorldRect();
    // A widget scaled to nothing takes no hits.
    return r.max.x > r.min.x && r.max.y > r.min.y && r.Contains(canvasPoint);
}

namespace {
// Depth-first in draw order: the last hit found is the topmost.
void FindTopmost(const SceneObject& o, Vec2 point, Widget*& hit) {
    if (!o.activeInHierarchy()) return;
    for (int i = 0; i < o.componentCount(); ++i) {
        auto* w = dynamic_cast<Widget*>(&o.GetComponentAt(i));
        if (w && w->enabled() && w->raycastTarget() && w->Contains(point)) hit = w;
    }
    const Transform& t = o.transform();
    for (int i = 0; i < t.childCount(); ++i)
        FindTopmost(t.GetChild(i)->sceneObject(), point, hit);
}

void VisitCanvases(const SceneObject& o, Vec2 point, Widget*& best, int& bestOrder) {
    if (!o.activeInHierarchy()) return;
    if (const Canvas* canvas = o.GetComponent<Canvas>(); canvas && canvas->enabled()) {
        Widget* hit = nullptr;
        FindTopmost(o, point, hit);
        // With >=, the canvas visited later wins a tie in sort order, and one whose order is
        // INT_MIN can still be chosen.
        if (hit && canvas->sortOrder() >= bestOrder) {
            best = hit;
            bestOrder = canvas->sortOrder();
        }
        // Canvases nested below this one were already searched by FindTopmost and count under this
        // sort order.
        return;
    }
    const Transform& t = o.transform();
    for (int i = 0; i < t.childCount(); ++i)
        VisitCanvases(t.GetChild(i)->sceneObject(), point, best, bestOrder);
}
}  // namespace

Widget* Widget::PointerTargetAt(World& world, Vec2 canvasPoint) {
    Widget* hit = nullptr;
    int order = INT_MIN;
    for (Transform* root : world.roots())
        VisitCanvases(root->sceneObject(), canvasPoint, hit, order);
    if (!hit) return nullptr;
    // The press goes to the nearest handler at or above what was hit.
    for (const Transform* t = &hit->transform(); t; t = t->parent()) {
        const SceneObject& o = t->sceneObject();
        for (int i = 0; i < o.componentCount(); ++i) {
            auto* w = dynamic_cast<Widget*>(&o.GetComponentAt(i));
            if (w && w->HandlesPointer() && w->isActiveAndEnabled()) return w;
        }
        // The canvas's own object has been checked by now; handlers above it do not get the press.
        if (o.GetComponent<Canvas>()) break;
    }
    return nullptr;
}

float Image::fillAmount() const {
    if (!(_fillAmount > 0.0f)) return 0.0f;  // also NaN
    return std::min(_fillAmount, 1.0f);
}

void Image::SetFillAmount(float amount) {
    _fillAmount = amount;
    // fillAmount() reads the raw value just stored and returns it clamped, so 1.5 is kept as 1 and
    // NaN as 0.
    _fillAmount = fillAmount();
}

Rect Image::VisibleRect() const {
    Rect r = WorldRect();
    if (!_filled) return r;
    const float width = r.size().x * fillAmount();
    if (_fillOrigin == FillOrigin::Left)
        r.max.x = r.min.x + width;
    else
        r.min.x = r.max.x - width;
    return r;
}

namespace {

void CollectPadButtons(SceneObject& o, PadRole role, World& world, Button*& best) {
    if (!o.activeSelf()) return;
    if (auto* b = o.GetComponent<Button>())
        if ((b->padButton() == role || b->padButton() == PadRole::Either) && b->interactable() &&
            b->isActiveAndEnabled() && (!best || b->padOrder() < best->padOrder())) {
            const Rect r = b->WorldRect();
            const Vec2 centre = 0.5f * (r.min + r.max);
            const bool onCanvas = centre.x >= 0.0f && centre.x <= CanvasReferenceSize.x &&
                                  centre.y >= 0.0f && centre.y <= CanvasReferenceSize.y;
            if (onCanvas && Widget::PointerTargetAt(world, centre) == b) best = b;
        }
    for (int i = 0; i < o.transform().childCount(); ++i)
        CollectPadButtons(o.transform().GetChild(i)->sceneObject(), role, world, best);
}

}  // namespace

Button* Button::PadTarget(World& world, PadRole role) {
    if (role == PadRole::None) return nullptr;
    Button* best = nullptr;
    for (Transform* root : world.roots())
        CollectPadButtons(root->sceneObject(), role, world, best);
    return best;
}

void Button::Press() {
    if (!_interactable || !isActiveAndEnabled()) return;
    ObjPtr<Button> self(this);
    // An operation may deactivate or destroy this button; the bindings run regardless.
    const size_t count = _onClick.size();
    for (size_t i = 0; i < count && self; ++i) {
        const ButtonBinding binding = _onClick[i];
        if (!InvokeBinding(binding))
            Log::Problem("Button '{}': cannot call {}.{} on '{}'", name(), binding.componentType,
                         binding.operation, binding.target ? binding.target->name() : "(none)");
    }
    if (self) OnClickEvent.Raise();
}

void Button::OnPointerDown(const PointerEvent& e) {
    if (_interactable) _pressedBy = e.id;
}

void Button::OnPointerUp(const PointerEvent& e, bool inside) {
    const bool wasPressed = _pressedBy == e.id;
    // Cleared before Press() so that pressed() is already false while the bound operations run;
    // the comparison above has to come first.
    _pressedBy = -1;
    if (wasPressed && inside) Press();
}

}  // namespace engine
