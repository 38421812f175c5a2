#include "app/BotSight.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "app/BotTuning.h"
#include "engine/physics/Physics.h"
#include "game/core/Layers.h"
#include "game/core/Tags.h"

namespace rubble::bot {

using engine::SceneObject;
using engine::Vec2;

int LabelNumber(const engine::Text* text) {
    if (!text || text->text().empty()) return -1;
    char* end = nullptr;
    const long n = std::strtol(text->text().c_str(), &end, 10);
    return end && *end == '\0' && n >= 0 && n < INT32_MAX ? static_cast<int>(n) : -1;
}

Sight::Sight(engine::World& world) : _world(world) {
    _walk.reserve(1024);
    parts.reserve(MaxParts);
    loot.reserve(MaxLoot);
    buys.reserve(8);
}

void Sight::Scan(double now) {
    vehicle = nullptr;
    factory = nullptr;
    shop = nullptr;
    zone = nullptr;
    bridge = nullptr;
    shopArrow = nullptr;
    congrats = nullptr;
    full = nullptr;
    cashLabel = nullptr;
    joystick = nullptr;
    close = nullptr;
    next = nullptr;
    buys.clear();
    parts.clear();
    loot.clear();
    _walk.clear();
    for (engine::Transform* root : _world.roots())
        if (root->sceneObject().activeInHierarchy()) _walk.push_back(root);
    while (!_walk.empty()) {
        engine::Transform* t = _walk.back();
        _walk.pop_back();
        Look(t->sceneObject());
        for (int i = 0; i < t->childCount(); ++i) {
            engine::Transform* child = t->GetChild(i);
            if (child->sceneObject().activeInHierarchy()) _walk.push_back(child);
        }
    }
    cargo = 0;
    if (SceneObject* v = vehicle.Get()) {
        if (v != _chainOf.Get()) {
            _chainOf = v;
            ball = nullptr;
            _chainRest = 0.0f;
        }
        _walk.push_back(&v->transform());
        while (!_walk.empty()) {
            engine::Transform* t = _walk.back();
            _walk.pop_back();
            if (t->sceneObject().name().starts_with("StackItem")) ++cargo;
            if (!ball && t->sceneObject().CompareTag(game::Tags::Ball) && t->parent()) {
                // The chain as it hangs when the vehicle first shows: its length at rest.
                ball = &t->sceneObject();
                _chainRest = glm::distance(t->position(), t->parent()->position());
            }
            for (int i = 0; i < t->childCount(); ++i)
                if (t->GetChild(i)->sceneObject().activeInHierarchy())
                    _walk.push_back(t->GetChild(i));
        }
    }
    // Islands slide in and out along the row: wait while the buildings are moving.
    Vec2 sum(0.0f);
    for (const Vec2& p : parts)
        sum += p;
    const Vec2 mean = parts.empty() ? Vec2(0.0f) : sum / static_cast<float>(parts.size());
    if (parts.size() == _lastPartCount && glm::distance(mean, _lastPartMean) > MovingIslandShift)
        movingUntil = now + MovingIslandWait;
    _lastPartMean = mean;
    _lastPartCount = parts.size();
    if (cargo != _lastCargo) cargoChangedAt = now;
    _lastCargo = cargo;
    cash = LabelNumber(cashLabel.Get());
}

void Sight::Look(SceneObject& o) {
    const std::string& name = o.name();
    if (o.layer() == game::Layers::Building) {
        // A single-piece building that broke keeps its object, without its collider.
        if (const auto* c = o.GetComponent<engine::Collider>();
            c && c->enabled() && !c->isTrigger())
            if (parts.size() < parts.capacity()) parts.push_back(Flat(o.transform().position()));
        return;
    }
    if (o.CompareTag(game::Tags::Item)) {
        if (loot.size() < loot.capacity()) loot.push_back(&o);
        return;
    }
    if (o.CompareTag(game::Tags::Player) && !o.transform().parent()) vehicle = &o;
    if (o.CompareTag(game::Tags::Factory) && o.GetComponent<engine::BoxCollider>()) factory = &o;
    if (name == "Shop" && o.GetComponent<engine::Collider>()) shop = &o;
    if (name == "NextLevelZone") zone = &o;
    if (name == "Bridge") bridge = &o;
    if (name == "ShopArrow") shopArrow = &o;
    if (name == "Congratulations") congrats = &o;
    if (auto* j = o.GetComponent<engine::Joystick>()) joystick = j;
    if (auto* text = o.GetComponent<engine::Text>()) {
        if (name == "MaxStack") full = &o;
        if (name == "Cash") cashLabel = text;
    }
    if (auto* button = o.GetComponent<engine::Button>()) {
        if (name == "Close")
            close = button;
        else if (name == "NextLevelButton")
            next = button;
        else if (name == "Buy" && buys.size() < buys.capacity())
            buys.push_back(button);
    }
}

bool Sight::Full() const {
    const SceneObject* f = full.Get();
    return f && f->activeInHierarchy() && f->transform().lossyScale().x > FullScale;
}

bool Sight::InBase(Vec2 pos) const {
    const SceneObject* f = factory.Get();
    return f && glm::distance(Flat(f->transform().position()), pos) < BaseRadius;
}

bool Sight::Tappable(engine::Button* b, float& lastY) const {
    if (!b || !b->isActiveAndEnabled() || !b->interactable()) return false;
    const Vec2 at(b->transform().position());
    const bool still = std::abs(at.y - lastY) < ButtonStill;
    lastY = at.y;
    return still && at.y > 0.0f && at.y < engine::CanvasReferenceSize.y &&
           engine::Widget::PointerTargetAt(_world, at) == b;
}

float Sight::ChainStretch() const {
    const SceneObject* b = ball.Get();
    if (!b || _chainRest <= 0.0f || !b->transform().parent()) return 0.0f;
    return glm::distance(b->transform().position(), b->transform().parent()->position()) /
           _chainRest;
}

}  // namespace rubble::bot
