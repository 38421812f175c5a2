#pragma once

#include <array>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/view/UI.h"

namespace game {

// What a sale shows on the HUD: each item the factory pays for raises a "+N" under the cash
// counter that rises towards it and fades, and the counter pulses. Payments arriving together
// (a cargo unloading, one item every few hundredths of a second) add up in the newest label
// while it is younger than `_batchSeconds`, so a run reads as a few growing sums rather than a
// blur. The labels are a small pool made at scene start, so a sale allocates nothing.
class CashPopups final : public engine::Component {
public:
    static constexpr int PoolSize = 6;

    void Fields(engine::FieldVisitor& f) {
        f("_cashText", _cashText);
        f("_fontSize", _fontSize);
        f("_color", _color);
        f("_outlineColor", _outlineColor);
        f("_startOffset", _startOffset);
        f("_rise", _rise);
        f("_lifetime", _lifetime);
        f("_batchSeconds", _batchSeconds);
        f("_pulseScale", _pulseScale);
        f("_pulseSeconds", _pulseSeconds);
    }

    // Shows a payment of `amount` (also bound to the factory's payments at scene start).
    void Paid(int amount);

    // The labels showing now, newest last in no particular order; for tests and the report.
    int shownCount() const;
    const engine::Text* label(int index) const {
        return _popups[static_cast<size_t>(index)].text.Get();
    }
    float cashScale() const;

protected:
    void Start() override;
    void Update() override;

private:
    struct Popup {
        engine::ObjPtr<engine::Text> text;
        int amount = 0;
        float age = -1.0f;  // seconds shown; below 0 when free
        engine::Vec3 from{0.0f};
    };

    void Show(Popup& popup);

    engine::ObjPtr<engine::Text> _cashText;
    float _fontSize = 64.0f;
    engine::Color _color{1.0f, 0.86f, 0.3f, 1.0f};
    engine::Color _outlineColor{0.1f, 0.08f, 0.02f, 1.0f};
    engine::Vec2 _startOffset{60.0f, -150.0f};  // from the cash counter, canvas units
    float _rise = 120.0f;
    float _lifetime = 1.1f;
    float _batchSeconds = 0.4f;
    float _pulseScale = 1.3f;
    float _pulseSeconds = 0.25f;

    std::array<Popup, PoolSize> _popups{};
    int _newest = -1;
    float _pulseAge = -1.0f;
    engine::Vec3 _cashScale{1.0f};
};

}  // namespace game
