#include "game/ui/CashPopups.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/core/BaseController.h"
#include "game/core/GameManager.h"
#include "game/trigger_zones/Factory.h"

namespace game {

void CashPopups::Start() {
    engine::Transform* parent = _cashText ? _cashText->transform().parent() : &transform();
    for (Popup& popup : _popups) {
        engine::SceneObject& o = world().CreateObject("CashPopup", parent);
        engine::Text& text = o.AddComponent<engine::Text>();
        text.SetSize({320.0f, _fontSize * 1.3f});
        text.SetFontSize(_fontSize);
        text.SetAlignment(engine::TextAlignment::Left);
        text.SetBold(true);
        text.SetOutline(4.0f, _outlineColor);
        o.SetActive(false);
        popup.text = &text;
    }
    if (_cashText) _cashScale = _cashText->transform().localScale();
    if (const GameManager* gm = GameManager::Instance.Get())
        if (gm->BaseController)
            if (Factory* factory = gm->BaseController->Factory())
                factory->OnItemPaidEvent.Subscribe(this, &CashPopups::Paid);
}

void CashPopups::Paid(int amount) {
    _pulseAge = 0.0f;
    if (_newest >= 0) {
        Popup& newest = _popups[static_cast<size_t>(_newest)];
        if (newest.age >= 0.0f && newest.age < _batchSeconds) {
            newest.amount += amount;
            Show(newest);
            return;
        }
    }
    // A free label, else the oldest one showing.
    int pick = 0;
    for (int i = 0; i < PoolSize; ++i) {
        const Popup& p = _popups[static_cast<size_t>(i)];
        if (p.age < 0.0f) {
            pick = i;
            break;
        }
        if (p.age > _popups[static_cast<size_t>(pick)].age) pick = i;
    }
    Popup& popup = _popups[static_cast<size_t>(pick)];
    popup.amount = amount;
    popup.age = 0.0f;
    popup.from = (_cashText ? _cashText->transform().position() : transform().position()) +
                 engine::Vec3(_startOffset, 0.0f);
    _newest = pick;
    Show(popup);
}

void CashPopups::Show(Popup& popup) {
    engine::Text* text = popup.text.Get();
    if (!text) return;
    char digits[16];
    std::snprintf(digits, sizeof digits, "+%d", popup.amount);
    text->SetText(digits);  // short enough to stay in the string's own buffer
    text->sceneObject().SetActive(true);
}

void CashPopups::Update() {
    const float dt = engine::Time::unscaledDeltaTime();
    const float life = std::max(_lifetime, 1e-3f);
    for (Popup& popup : _popups) {
        if (popup.age < 0.0f) continue;
        engine::Text* text = popup.text.Get();
        popup.age += dt;
        if (popup.age >= life || !text) {
            popup.age = -1.0f;
            if (text) text->sceneObject().SetActive(false);
            continue;
        }
        const float t = popup.age / life;
        const float eased = 1.0f - (1.0f - t) * (1.0f - t);
        text->transform().SetPosition(popup.from + engine::Vec3(0.0f, _rise * eased, 0.0f));
        engine::Color c = _color;
        c.a *= t < 0.6f ? 1.0f : 1.0f - (t - 0.6f) / 0.4f;
        text->SetColor(c);
    }
    if (_pulseAge >= 0.0f && _cashText) {
        _pulseAge += dt;
        const float t = _pulseSeconds > 0.0f ? _pulseAge / _pulseSeconds : 1.0f;
        const float scale =
            t >= 1.0f ? 1.0f : 1.0f + (_pulseScale - 1.0f) * std::sin(3.14159265f * t);
        _cashText->transform().SetLocalScale(_cashScale * scale);
        if (t >= 1.0f) _pulseAge = -1.0f;
    }
}

int CashPopups::shownCount() const {
    int n = 0;
    for (const Popup& p : _popups)
        if (p.age >= 0.0f) ++n;
    return n;
}

float CashPopups::cashScale() const {
    return _cashText && _cashScale.x != 0.0f ? _cashText->transform().localScale().x / _cashScale.x
                                             : 1.0f;
}

}  // namespace game
