#include "app/Bot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/view/Input.h"
#include "engine/view/Joystick.h"
#include "engine/view/UI.h"
#include "game/core/Layers.h"
#include "game/core/Tags.h"

namespace rubble {
namespace {

using engine::ObjPtr;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

// Pointer ids of the bot's two fingers, far from the window's own.
constexpr int StickFinger = 9001;
constexpr int TapFinger = 9002;
constexpr float CanvasHeight = 1920.0f;
constexpr int ScanEvery = 4;  // frames between looks at the whole scene

Vec2 Flat(const Vec3& v) {
    return {v.x, v.z};
}

Vec2 Rotate(Vec2 v, float degrees) {
    const float r = glm::radians(degrees);
    return {v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r)};
}

// The number a label shows, or -1.
int LabelNumber(const engine::Text* text) {
    if (!text || text->text().empty()) return -1;
    char* end = nullptr;
    const long n = std::strtol(text->text().c_str(), &end, 10);
    return end && *end == '\0' && n >= 0 && n < INT32_MAX ? static_cast<int>(n) : -1;
}

// The next-level button is the one whose label speaks of the next island or level.
bool MentionsNext(std::string_view text) {
    for (size_t i = 0; i + 4 <= text.size(); ++i)
        if ((text[i] | 0x20) == 'n' && (text[i + 1] | 0x20) == 'e' && (text[i + 2] | 0x20) == 'x' &&
            (text[i + 3] | 0x20) == 't')
            return true;
    return false;
}

bool Shown(const ObjPtr<SceneObject>& o) {
    return o && o->activeInHierarchy();
}

struct Cluster {
    Vec2 centre{0.0f};
    float radius = 0.0f;
    int members = 0;
};

struct Avoid {
    ObjPtr<SceneObject> object;  // a loot item, or empty for a place
    Vec2 at{0.0f};
    float radius = 3.0f;  // of the place
    double until = 0.0;
};

enum class Plan { None, Break, Collect, Unload, Shop, Zone, Wait };

class Bot final : public engine::WorldSystem {
public:
    static constexpr int SystemOrder = engine::Input::SystemOrder - 100;  // before the input

    Bot(engine::World& world, const BotSettings& settings) : _world(world), _settings(settings) {
        // RUBBLE_BOT_TRACE=1: one stderr line per change of plan, to follow a run.
        const char* trace = std::getenv("RUBBLE_BOT_TRACE");
        _trace = trace && *trace && *trace != '0';
        _walk.reserve(1024);
        _parts.reserve(512);
        _loot.reserve(512);
        _buys.reserve(8);
        _avoid.reserve(64);
    }

    void FrameBegin() override {
        _now = _world.clock().time;
        if (_frame++ % ScanEvery == 0 || !_vehicle) Scan();
        SceneObject* vehicle = _vehicle.Get();
        if (!vehicle || !vehicle->activeInHierarchy()) {
            LetGo();
            _plan = Plan::None;
            return;
        }
        _pos = Flat(vehicle->transform().position());
        Watchdog();
        if (PlayMenu()) return;
        if (PressNextIsland()) return;
        Choose();
        Act();
    }

private:
    // ---- what is on screen -------------------------------------------------------------

    void Scan() {
        _vehicle = nullptr;
        _factory = nullptr;
        _shop = nullptr;
        _zone = nullptr;
        _bridge = nullptr;
        _shopArrow = nullptr;
        _congrats = nullptr;
        _full = nullptr;
        _cashLabel = nullptr;
        _joystick = nullptr;
        _close = nullptr;
        _next = nullptr;
        _buys.clear();
        _parts.clear();
        _loot.clear();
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
        _cargo = 0;
        if (SceneObject* v = _vehicle.Get()) {
            if (v != _chainOf.Get()) {
                _chainOf = v;
                _ball = nullptr;
                _chainRest = 0.0f;
            }
            _walk.push_back(&v->transform());
            while (!_walk.empty()) {
                engine::Transform* t = _walk.back();
                _walk.pop_back();
                if (t->sceneObject().name().starts_with("StackItem")) ++_cargo;
                if (!_ball && t->sceneObject().CompareTag(game::Tags::Ball) && t->parent()) {
                    // The chain as it hangs when the vehicle first shows: its length at rest.
                    _ball = &t->sceneObject();
                    _chainRest = glm::distance(t->position(), t->parent()->position());
                }
                for (int i = 0; i < t->childCount(); ++i)
                    if (t->GetChild(i)->sceneObject().activeInHierarchy())
                        _walk.push_back(t->GetChild(i));
            }
        }
        // Islands slide in and out along the row: wait while the buildings are moving.
        Vec2 sum(0.0f);
        for (const Vec2& p : _parts)
            sum += p;
        const Vec2 mean = _parts.empty() ? Vec2(0.0f) : sum / static_cast<float>(_parts.size());
        if (_parts.size() == _lastPartCount && glm::distance(mean, _lastPartMean) > 0.5f)
            _movingUntil = _now + 0.5;
        _lastPartMean = mean;
        _lastPartCount = _parts.size();
        if (_cargo != _lastCargo) _cargoChangedAt = _now;
        _lastCargo = _cargo;
        _cash = LabelNumber(_cashLabel.Get());
    }

    void Look(SceneObject& o) {
        const std::string& name = o.name();
        if (o.layer() == game::Layers::Building) {
            if (const auto* c = o.GetComponent<engine::Collider>(); c && !c->isTrigger())
                if (_parts.size() < _parts.capacity())
                    _parts.push_back(Flat(o.transform().position()));
            return;
        }
        if (o.CompareTag(game::Tags::Item)) {
            if (_loot.size() < _loot.capacity()) _loot.push_back(&o);
            return;
        }
        if (o.CompareTag(game::Tags::Player) && !o.transform().parent()) _vehicle = &o;
        if (o.CompareTag(game::Tags::Factory) && o.GetComponent<engine::BoxCollider>())
            _factory = &o;
        if (name == "Shop" && o.GetComponent<engine::Collider>()) _shop = &o;
        if (name == "NextLevelZone") _zone = &o;
        if (name == "Bridge") _bridge = &o;
        if (name == "ShopArrow") _shopArrow = &o;
        if (name == "Congratulations") _congrats = &o;
        if (auto* j = o.GetComponent<engine::Joystick>()) _joystick = j;
        if (auto* text = o.GetComponent<engine::Text>()) {
            if (text->text() == "FULL") _full = &o;
            if (name == "Cash") _cashLabel = text;
        }
        if (auto* button = o.GetComponent<engine::Button>()) {
            const engine::Text* label = o.GetComponentInChildren<engine::Text>();
            if (!label) return;
            if (label->text() == "X")
                _close = button;
            else if (MentionsNext(label->text()))
                _next = button;
            else if (LabelNumber(label) >= 0 && _buys.size() < _buys.capacity())
                _buys.push_back(button);
        }
    }

    bool Full() const {
        const SceneObject* f = _full.Get();
        return f && f->activeInHierarchy() && f->transform().lossyScale().x > 0.5f;
    }
    // Near the factory, i.e. at the base, where a sale ends.
    bool InBase() const {
        const SceneObject* f = _factory.Get();
        return f && glm::distance(Flat(f->transform().position()), _pos) < 16.0f;
    }
    bool IslandComplete() const { return Shown(_zone); }
    bool CongratsUp() const { return Shown(_congrats); }

    // A button that a tap at its place would press (not covered, not sliding, on screen).
    bool Tappable(engine::Button* b, float& lastY) const {
        if (!b || !b->isActiveAndEnabled() || !b->interactable()) return false;
        const Vec2 at(b->transform().position());
        const bool still = std::abs(at.y - lastY) < 0.5f;
        lastY = at.y;
        return still && at.y > 0.0f && at.y < CanvasHeight &&
               engine::Widget::PointerTargetAt(_world, at) == b;
    }

    // ---- fingers -------------------------------------------------------------------------

    void Steer(Vec2 direction, float amount = 1.0f) {
        engine::Joystick* stick = _joystick.Get();
        const float len = glm::length(direction);
        if (!stick || !stick->isActiveAndEnabled() || len < 1e-4f) {
            LetGo();
            return;
        }
        const engine::Transform* ring = stick->transform().childCount() > 0
                                            ? stick->transform().GetChild(0)
                                            : &stick->transform();
        const Vec2 centre(ring->position());
        auto& input = engine::Input::Of(_world);
        if (!_holding) input.PushPointer({engine::PointerEvent::Type::Down, StickFinger, centre});
        _holding = true;
        // Well past the ring for a full deflection; the stick clamps it.
        const float reach = 200.0f * std::clamp(amount, 0.3f, 1.5f);
        input.PushPointer(
            {engine::PointerEvent::Type::Move, StickFinger, centre + direction / len * reach});
    }

    void LetGo() {
        _restedSinceCheck = true;
        if (!_holding) return;
        engine::Input::Of(_world).PushPointer(
            {engine::PointerEvent::Type::Up, StickFinger, Vec2(0.0f)});
        _holding = false;
    }

    void Tap(engine::Button& b) {
        const Vec2 at(b.transform().position());
        auto& input = engine::Input::Of(_world);
        input.PushPointer({engine::PointerEvent::Type::Down, TapFinger, at});
        input.PushPointer({engine::PointerEvent::Type::Up, TapFinger, at});
    }

    // ---- menus and buttons ---------------------------------------------------------------

    // How much less an upgrade is worth to the bot than its price says, by the row's title: a
    // heavier ball and a bigger cargo first; faster turning helps least.
    static float Preference(const engine::Button& buy) {
        const engine::Transform* row = buy.transform().parent();
        const engine::Text* title =
            row ? row->sceneObject().GetComponentInChildren<engine::Text>() : nullptr;
        if (!title) return 1.0f;
        if (title->text() == "Ball") return 1.0f;
        if (title->text() == "Stack") return 1.2f;
        if (title->text() == "Speed") return 1.5f;
        return 3.0f;
    }

    // The upgrade menu is up: buy the cheapest upgrade the cash pays for, then close it.
    bool PlayMenu() {
        engine::Button* close = _close.Get();
        if (!close || !close->isActiveAndEnabled()) return false;
        const float y = close->transform().position().y;
        if (y <= 0.0f || y >= CanvasHeight) {
            _closeY = y;
            return false;
        }
        LetGo();
        if (!Tappable(close, _closeY) || _now < _nextTap) return true;
        engine::Button* best = nullptr;
        float bestWorth = 0.0f;
        int cheapest = -1;
        for (const auto& handle : _buys) {
            engine::Button* b = handle.Get();
            if (!b || !b->isActiveAndEnabled()) continue;
            const int price = LabelNumber(b->sceneObject().GetComponentInChildren<engine::Text>());
            if (price < 0) continue;
            if (cheapest < 0 || price < cheapest) cheapest = price;
            // A row it cannot pay is covered: the tap would not reach its button.
            if (engine::Widget::PointerTargetAt(_world, Vec2(b->transform().position())) != b)
                continue;
            if (_cash >= 0 && price > _cash) continue;
            const float worth = static_cast<float>(price) * Preference(*b);
            if (!best || worth < bestWorth) {
                best = b;
                bestWorth = worth;
            }
        }
        _cheapestPrice = cheapest;
        if (best) {
            Tap(*best);
            _nextTap = _now + 0.3;
            return true;
        }
        Tap(*close);
        _nextTap = _now + 1.0;
        _shopDoneAt = _now;
        _wantShop = false;
        return true;
    }

    // The next-level button has slid in: press it.
    bool PressNextIsland() {
        engine::Button* next = _next.Get();
        if (!Tappable(next, _nextY) || _now < _nextTap) return false;
        LetGo();
        Tap(*next);
        _nextTap = _now + 2.0;
        Start(Plan::Wait);
        _waitUntil = _now + 1.5;
        _completeSince = -1.0;
        return true;
    }

    // ---- plans ---------------------------------------------------------------------------

    // Nothing has happened for a long while (no part down, nothing picked up or sold, no cash
    // spent, no island done): whatever the plan is, it is not working. Give up its target and
    // start afresh somewhere else.
    void Watchdog() {
        // Wide enough for any cash a save holds.
        const int64_t signature =
            static_cast<int64_t>(_parts.size()) * 7919 + int64_t{_cargo} * 31 + _cash;
        if (signature != _lastSignature) {
            _lastSignature = signature;
            _lastChange = _now;
            return;
        }
        if (_now - _lastChange < 60.0) return;
        _lastChange = _now;
        if (_plan == Plan::Break) AvoidFor(nullptr, _target.centre, 60.0, _target.radius);
        if (SceneObject* loot = _collectTarget.Get())
            AvoidFor(loot, Flat(loot->transform().position()), 60.0);
        _collectTarget = nullptr;
        _escapeSide = -_escapeSide;
        _escape = Rotate(Vec2(0.0f, -1.0f), 40.0f * _escapeSide);
        _escapeUntil = _now + 1.5;
        Start(_cargo > 0 && _factory ? Plan::Unload : Plan::None);
    }

    static const char* PlanName(Plan p) {
        static constexpr const char* Names[] = {"none", "break", "collect", "unload",
                                                "shop", "zone",  "wait"};
        return Names[static_cast<int>(p)];
    }

    void Start(Plan plan) {
        if (plan != _plan && _trace)
            std::fprintf(stderr,
                         "bot %8.2f  %-7s at (%6.1f, %6.1f) cargo %d cash %d parts %zu loot %d "
                         "chain x%.1f target (%.1f, %.1f)\n",
                         _now, PlanName(plan), _pos.x, _pos.y, _cargo, _cash, _parts.size(),
                         AvailableLoot(), ChainStretch(), _target.centre.x, _target.centre.y);
        if (plan != _plan) {
            _planSince = _now;
            _stuckCount = 0;
        }
        _plan = plan;
    }

    bool Avoided(const SceneObject* loot, Vec2 at) const {
        for (const Avoid& a : _avoid) {
            if (a.until < _now) continue;
            if (loot && a.object.Get() == loot) return true;
            if (!a.object && glm::distance(a.at, at) < a.radius) return true;
        }
        return false;
    }
    void AvoidFor(SceneObject* loot, Vec2 at, double seconds, float radius = 3.0f) {
        std::erase_if(_avoid, [&](const Avoid& a) { return a.until < _now; });
        if (_avoid.size() < _avoid.capacity()) _avoid.push_back({loot, at, radius, _now + seconds});
    }

    SceneObject* NearestLoot() const {
        SceneObject* best = nullptr;
        float bestD = 1e9f;
        for (const auto& handle : _loot) {
            SceneObject* o = handle.Get();
            if (!o || !o->activeInHierarchy()) continue;
            const Vec2 at = Flat(o->transform().position());
            if (o->transform().position().y < -1.0f || Avoided(o, at)) continue;
            const float d = glm::distance(_pos, at - Vec2(0.0f, 2.5f));
            if (d < bestD) {
                bestD = d;
                best = o;
            }
        }
        return best;
    }

    int AvailableLoot() const {
        int n = 0;
        for (const auto& handle : _loot)
            if (const SceneObject* o = handle.Get();
                o && o->activeInHierarchy() && !Avoided(o, Flat(o->transform().position())))
                ++n;
        return n;
    }

    // The intact parts round `around`: the building they make up, its middle and the circle
    // that drags the ball through its walls.
    Cluster ClusterAt(Vec2 around) const {
        Cluster c;
        Vec2 sum(0.0f);
        int n = 0;
        for (const Vec2& p : _parts)
            if (glm::distance(p, around) < 7.0f) {
                sum += p;
                ++n;
            }
        if (n == 0) return c;
        Vec2 centre = sum / static_cast<float>(n);
        float extent = 0.0f;
        sum = Vec2(0.0f);
        n = 0;
        for (const Vec2& p : _parts)
            if (glm::distance(p, centre) < 4.5f) {
                sum += p;
                ++n;
            }
        if (n == 0) return c;
        centre = sum / static_cast<float>(n);
        for (const Vec2& p : _parts)
            if (glm::distance(p, centre) < 4.5f)
                extent = std::max(extent, glm::distance(p, centre));
        c.centre = centre;
        c.members = n;
        c.radius = std::clamp(extent + 2.6f, 3.6f, 7.0f);
        return c;
    }

    bool PickBuilding() {
        float bestD = 1e9f;
        const Vec2* best = nullptr;
        for (const Vec2& p : _parts) {
            if (Avoided(nullptr, p)) continue;
            const float d = glm::distance(p, _pos);
            if (d < bestD) {
                bestD = d;
                best = &p;
            }
        }
        if (!best) return false;
        _target = ClusterAt(*best);
        _targetParts = _target.members;
        _lastProgress = _now;
        _variant = 0;
        _circleSign = (_circleSign > 0) ? -1.0f : 1.0f;
        return _target.members > 0;
    }

    void Choose() {
        if (_plan == Plan::Wait && _now < _waitUntil) return;
        if (_plan == Plan::Unload || _plan == Plan::Shop || _plan == Plan::Zone) return;
        if (_now < _movingUntil) {
            Start(Plan::Wait);
            _waitUntil = _now + 0.25;
            return;
        }
        if (IslandComplete() && _completeSince < 0.0) _completeSince = _now;
        // The cautious start: once the first loot lies about, take a few items, nothing more
        // (the field keeps sweeping on the way, and a heap of loot may fill the cargo at once),
        // and sell only a few of them; then the shop.
        if (_settings.firstSale > 0 && !_firstSaleDone && _factory &&
            (_cargo > 0 || AvailableLoot() > 0 || Full())) {
            if (_cargo < _settings.firstSale && Full()) {
                // What the field took is still flying onto the cargo.
                Start(Plan::Wait);
                _waitUntil = _now + 0.25;
                return;
            }
            if (_cargo < _settings.firstSale && AvailableLoot() > 0) return Start(Plan::Collect);
            _firstSaleDone = true;
            _wantShop = true;
            _cheapestPrice = 0;
            _smallSale = true;
            _smallSaleFrom = _cargo;
            return Start(Plan::Unload);
        }
        if (Full() && _factory) return Start(Plan::Unload);
        if (Shown(_shopArrow) && _shop && _now >= _shopRetryAt) return Start(Plan::Shop);
        // Back from a sale with enough for an upgrade.
        if (_wantShop && _shop && _now >= _shopRetryAt && InBase()) return Start(Plan::Shop);
        if (IslandComplete() && !CongratsUp()) {
            if (AvailableLoot() > 0 && _now < _completeSince + 25.0) return Start(Plan::Collect);
            if (_cargo > 0 && _factory) return Start(Plan::Unload);
            if (_wantShop && _shop && _now >= _shopRetryAt) return Start(Plan::Shop);
            return Start(Plan::Zone);
        }
        if (_plan == Plan::Collect && AvailableLoot() > 0) return;
        if (_plan == Plan::Break) {
            const Cluster now = ClusterAt(_target.centre);
            if (now.members > 0 && !Avoided(nullptr, _target.centre)) {
                if (now.members < _targetParts) _lastProgress = _now;
                _targetParts = now.members;
                _target.centre = now.centre;
                if (AvailableLoot() < 14) return;
                return Start(Plan::Collect);
            }
            _sweep = true;  // the building is down: pick up what it dropped
        }
        if ((_sweep || _parts.empty() || AvailableLoot() >= 14) && AvailableLoot() > 0)
            return Start(Plan::Collect);
        _sweep = false;
        if (!_parts.empty() && PickBuilding()) return Start(Plan::Break);
        if (_cargo > 0 && _factory) return Start(Plan::Unload);
        Start(Plan::Wait);
        _waitUntil = _now + 0.5;
    }

    // How far the ball is from its hook, in chain lengths (0 when unseen).
    float ChainStretch() const {
        const SceneObject* ball = _ball.Get();
        if (!ball || _chainRest <= 0.0f || !ball->transform().parent()) return 0.0f;
        return glm::distance(ball->transform().position(), ball->transform().parent()->position()) /
               _chainRest;
    }

    void Act() {
        // A ball caught behind a wall drags far behind: drive back to it until the chain hangs
        // loose again, then carry on.
        const float stretch = ChainStretch();
        if (stretch > 2.0f && (_plan == Plan::Break || _plan == Plan::Collect)) _freeing = true;
        if (_freeing && (stretch < 1.3f || _now - _freeingSince > 6.0)) _freeing = false;
        if (!_freeing) _freeingSince = _now;
        if (_freeing) {
            const SceneObject* ball = _ball.Get();
            return Drive(Flat(ball->transform().position()) - _pos, 0.7f);
        }
        switch (_plan) {
            case Plan::Break:
                return ActBreak();
            case Plan::Collect:
                return ActCollect();
            case Plan::Unload:
                return ActUnload();
            case Plan::Shop:
                return ActShop();
            case Plan::Zone:
                return ActZone();
            case Plan::None:
            case Plan::Wait:
                return LetGo();
        }
    }

    // Breaks the target building with the ball.
    void ActBreak() {
        if (_now - _lastProgress > 10.0) {
            // Nothing came down for a while: another way round, the other direction; in the end
            // another building.
            ++_variant;
            _circleSign = -_circleSign;
            _lastProgress = _now;
            if (_variant >= 4) {
                AvoidFor(nullptr, _target.centre, 40.0, _target.radius);
                // A trip to sell what is on board before the next building.
                Start(_cargo > 0 && _factory ? Plan::Unload : Plan::None);
                return LetGo();
            }
        }
        // Round the building a few units off its walls, so the trailing ball sweeps into them;
        // the other ways: further out, whirling beside it, nearer.
        struct Way {
            bool whirl;
            float offWalls;
        };
        static constexpr Way Ways[] = {{false, 2.5f}, {false, 3.5f}, {true, 2.0f}, {false, 1.8f}};
        const Way way = Ways[_variant % 4];
        const float extent = _target.radius - 2.6f;
        Vec2 centre = _target.centre;
        float radius = extent + way.offWalls;
        if (way.whirl) {
            // Tight turns beside the building whirl the ball round the vehicle into its walls;
            // the turning point creeps round the building so every side gets its share.
            const float theta = static_cast<float>(_now) * 0.25f;
            centre += Vec2(std::cos(theta), std::sin(theta)) * (extent + way.offWalls);
            radius = 1.0f;
        }
        Vec2 out = _pos - centre;
        float d = glm::length(out);
        if (d < 0.1f) {
            out = Vec2(1.0f, 0.0f);
            d = 1.0f;
        }
        const Vec2 u = out / d;
        const Vec2 tangent = _circleSign * Vec2(-u.y, u.x);
        const float pull = std::clamp((radius - d) * 0.7f, -2.5f, 2.5f);
        Drive(tangent + pull * u);
    }

    // Loot is swept up ahead of the vehicle: come at it from the south.
    void ActCollect() {
        SceneObject* loot = _collectTarget.Get();
        if (!loot || !loot->activeInHierarchy()) {
            loot = NearestLoot();
            _collectTarget = loot;
            _collectSince = _now;
            if (!loot) {
                _sweep = false;
                Start(Plan::None);
                return LetGo();
            }
        }
        const Vec2 at = Flat(loot->transform().position());
        if (_now - _collectSince > 9.0) {
            AvoidFor(loot, at, 30.0);
            _collectTarget = nullptr;
            return;
        }
        const Vec2 approach = at - Vec2(0.0f, 2.2f);
        const Vec2 to = approach - _pos;
        if (glm::length(to) < 0.8f)
            Drive(Vec2(0.0f, 1.0f), 0.5f);
        else
            Drive(to, glm::length(to) < 3.0f ? 0.6f : 1.0f);
    }

    // Up to the factory's door and wait there until the cargo is gone.
    void ActUnload() {
        const SceneObject* factory = _factory.Get();
        if (!factory || _now - _planSince > 40.0) {
            Start(Plan::None);
            return LetGo();
        }
        const auto* box = factory->GetComponent<engine::BoxCollider>();
        const Vec3 centre = factory->transform().TransformPoint(box->center());
        const Vec3 half = box->size() * factory->transform().lossyScale() * 0.5f;
        // The side of the factory's yard that faces the way in from the island.
        const Vec2 from = _bridge ? Flat(_bridge->transform().position()) : _pos;
        const Vec2 c = Flat(centre);
        const Vec2 door(std::clamp(from.x, c.x - half.x, c.x + half.x),
                        std::clamp(from.y, c.y - half.z, c.y + half.z));
        const Vec2 to = door - _pos;
        // The cautious first sale: only a few items, then off to the shop with the rest. The
        // field may sweep up more on the way, so the few are counted from the fullest cargo.
        if (_smallSale) _smallSaleFrom = std::max(_smallSaleFrom, _cargo);
        if (_smallSale && _smallSaleFrom - _cargo >= _settings.firstSale) {
            _smallSale = false;
            _smallSaleFrom = 0;
            _shopRetryAt = 0.0;
            return Start(Plan::Shop);
        }
        if (_cargo == 0 && _now - _cargoChangedAt > 0.8) {
            _smallSale = false;
            _smallSaleFrom = 0;
            _wantShop = _wantShop || (_cash >= 0 && _cash >= std::max(_cheapestPrice, 0));
            Start(Plan::None);
            return LetGo();
        }
        if (glm::length(to) > 0.8f) return Drive(to, glm::length(to) < 3.0f ? 0.6f : 1.0f);
        // At the door: if nothing leaves the cargo, lean in towards the hall.
        if (_cargo > 0 && _now - _cargoChangedAt > 3.0) return Drive(c - _pos, 0.4f);
        LetGo();
    }

    // Onto the shop's pad; the menu opens there once the shop is unlocked.
    void ActShop() {
        const SceneObject* shop = _shop.Get();
        if (!shop || _shopDoneAt >= _planSince) {
            _shopRetryAt = _now + 20.0;
            Start(Plan::None);
            return LetGo();
        }
        const Vec2 to = Flat(shop->transform().position()) - _pos;
        if (glm::length(to) > 0.6f) {
            _onPadSince = _now;
            return Drive(to, glm::length(to) < 3.0f ? 0.6f : 1.0f);
        }
        LetGo();
        if (_now - _onPadSince > 3.0) {
            // The shop does not open yet: come back later.
            _wantShop = false;
            _shopRetryAt = _now + 15.0;
            Start(Plan::None);
        }
    }

    // Onto the next-level zone's pad and wait for the button.
    void ActZone() {
        const SceneObject* zone = _zone.Get();
        if (!zone || !zone->activeInHierarchy()) {
            Start(Plan::None);
            return LetGo();
        }
        const Vec2 to = Flat(zone->transform().position()) - _pos;
        if (glm::length(to) > 0.5f) {
            _onPadSince = _now;
            return Drive(to, glm::length(to) < 3.0f ? 0.6f : 1.0f);
        }
        LetGo();
        if (_now - _onPadSince > 3.0) {
            // No button: off the pad and on again.
            _escapeUntil = _now + 0.8;
            _escape = Vec2(0.0f, 1.0f);
            _onPadSince = _now;
        }
    }

    // Steers along `direction`, noticing when the vehicle does not get anywhere and backing out
    // at an angle (the other side each time).
    void Drive(Vec2 direction, float amount = 1.0f) {
        if (_now < _escapeUntil) return Steer(_escape);
        if (_now - _stuckCheckAt >= 1.0) {
            const bool stuck =
                !_restedSinceCheck && glm::distance(_pos, _stuckCheckPos) < 0.5f * amount;
            _stuckCheckAt = _now;
            _stuckCheckPos = _pos;
            _restedSinceCheck = false;
            if (stuck) {
                ++_stuckCount;
                _escapeSide = -_escapeSide;
                _escape = Rotate(-direction, 70.0f * _escapeSide);
                _escapeUntil = _now + 0.7;
                // Held back by the ball caught on something: slacken the chain towards it, then
                // pull away across it.
                if (const SceneObject* ball = _ball.Get(); ball && _stuckCount % 3 != 1) {
                    const Vec2 toBall = Flat(ball->transform().position()) - _pos;
                    if (glm::length(toBall) > 0.5f) {
                        _escape =
                            _stuckCount % 3 == 2 ? toBall : Rotate(toBall, 90.0f * _escapeSide);
                        _escapeUntil = _now + 1.0;
                    }
                }
                if (_plan == Plan::Collect && _stuckCount % 3 == 0) {
                    if (SceneObject* loot = _collectTarget.Get())
                        AvoidFor(loot, Flat(loot->transform().position()), 30.0);
                    _collectTarget = nullptr;
                }
                if (_plan == Plan::Break && _stuckCount % 3 == 0) _lastProgress = _now - 13.0;
                return Steer(_escape);
            }
        }
        Steer(direction, amount);
    }

    engine::World& _world;
    BotSettings _settings;
    bool _firstSaleDone = false;
    bool _smallSale = false;  // the cautious first sale is under way
    int _smallSaleFrom = 0;   // the fullest cargo since it began
    bool _trace = false;
    double _now = 0.0;
    uint64_t _frame = 0;
    std::vector<engine::Transform*> _walk;

    // What the last look saw.
    ObjPtr<SceneObject> _vehicle, _factory, _shop, _zone, _bridge, _shopArrow, _congrats, _full;
    ObjPtr<engine::Text> _cashLabel;
    ObjPtr<engine::Joystick> _joystick;
    ObjPtr<engine::Button> _close, _next;
    std::vector<ObjPtr<engine::Button>> _buys;
    std::vector<Vec2> _parts;
    std::vector<ObjPtr<SceneObject>> _loot;
    int _cargo = 0, _lastCargo = 0, _cash = -1, _cheapestPrice = -1;
    double _cargoChangedAt = 0.0;
    Vec2 _lastPartMean{0.0f};
    size_t _lastPartCount = 0;
    double _movingUntil = 0.0;
    Vec2 _pos{0.0f};

    // Fingers.
    bool _holding = false;
    double _nextTap = 0.0;
    float _closeY = -1e9f, _nextY = -1e9f;

    // Plans.
    Plan _plan = Plan::None;
    double _planSince = 0.0, _waitUntil = 0.0, _completeSince = -1.0;
    Cluster _target;
    int _targetParts = 0, _variant = 0;
    float _circleSign = -1.0f;
    double _lastProgress = 0.0;
    bool _sweep = false;
    ObjPtr<SceneObject> _collectTarget;
    double _collectSince = 0.0;
    std::vector<Avoid> _avoid;
    bool _wantShop = false;
    double _shopDoneAt = -1.0, _shopRetryAt = 0.0, _onPadSince = 0.0;

    int64_t _lastSignature = 0;
    double _lastChange = 0.0;

    // The chain.
    ObjPtr<SceneObject> _chainOf, _ball;
    float _chainRest = 0.0f;
    bool _freeing = false;
    double _freeingSince = 0.0;

    // Getting unstuck.
    double _stuckCheckAt = 0.0, _escapeUntil = 0.0;
    Vec2 _stuckCheckPos{0.0f}, _escape{0.0f};
    bool _restedSinceCheck = true;
    float _escapeSide = 1.0f;
    int _stuckCount = 0;
};

}  // namespace

void StartBot(engine::World& world, const BotSettings& settings) {
    world.AddSystem<Bot>(Bot::SystemOrder, world, settings);
}

}  // namespace rubble
