#include "app/Bot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/BotHands.h"
#include "app/BotSight.h"
#include "app/BotTuning.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/view/Input.h"

namespace rubble {
namespace {

using namespace bot;
using engine::ObjPtr;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

Vec2 Rotate(Vec2 v, float degrees) {
    const float r = glm::radians(degrees);
    return {v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r)};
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

// What the bot plans: from what it sees (Sight) it chooses what to do next (break the nearest
// building, collect loot, sell, shop, move on) and acts through its hands (Hands).
class Bot final : public engine::WorldSystem {
public:
    static constexpr int SystemOrder = engine::Input::SystemOrder - 100;  // before the input

    Bot(engine::World& world, const BotSettings& settings)
        : _world(world), _settings(settings), _sight(world), _hands(world) {
        // RUBBLE_BOT_TRACE=1: one stderr line per change of plan, to follow a run.
        const char* trace = std::getenv("RUBBLE_BOT_TRACE");
        _trace = trace && *trace && *trace != '0';
        _avoid.reserve(64);
    }

    void FrameBegin() override {
        _now = _world.clock().time;
        if (_frame++ % ScanEvery == 0 || !_sight.vehicle) _sight.Scan(_now);
        SceneObject* vehicle = _sight.vehicle.Get();
        if (!vehicle || !vehicle->activeInHierarchy()) {
            _hands.LetGo();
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
    void Steer(Vec2 direction, float amount = 1.0f) {
        _hands.Steer(_sight.joystick.Get(), direction, amount);
    }

    // ---- menus and buttons ---------------------------------------------------------------

    // How much less an upgrade is worth to the bot than its price says, by its row.
    static float Preference(const engine::Button& buy) {
        const engine::Transform* row = buy.transform().parent();
        if (!row) return 1.0f;
        const std::string& name = row->sceneObject().name();
        if (name == "Ball") return BallWorth;
        if (name == "Stack") return StackWorth;
        if (name == "Speed") return SpeedWorth;
        return BodyWorth;
    }

    // The upgrade menu is up: buy the cheapest upgrade the cash pays for, then close it.
    bool PlayMenu() {
        engine::Button* close = _sight.close.Get();
        if (!close || !close->isActiveAndEnabled()) return false;
        const float y = close->transform().position().y;
        if (y <= 0.0f || y >= engine::CanvasReferenceSize.y) {
            _closeY = y;
            return false;
        }
        _hands.LetGo();
        if (!_sight.Tappable(close, _closeY) || _now < _nextTap) return true;
        engine::Button* best = nullptr;
        float bestWorth = 0.0f;
        int cheapest = -1;
        for (const auto& handle : _sight.buys) {
            engine::Button* b = handle.Get();
            if (!b || !b->isActiveAndEnabled()) continue;
            const int price = LabelNumber(b->sceneObject().GetComponentInChildren<engine::Text>());
            if (price < 0) continue;
            if (cheapest < 0 || price < cheapest) cheapest = price;
            // A row it cannot pay is covered: the tap would not reach its button.
            if (engine::Widget::PointerTargetAt(_world, Vec2(b->transform().position())) != b)
                continue;
            if (_sight.cash >= 0 && price > _sight.cash) continue;
            const float worth = static_cast<float>(price) * Preference(*b);
            if (!best || worth < bestWorth) {
                best = b;
                bestWorth = worth;
            }
        }
        _cheapestPrice = cheapest;
        if (best) {
            _hands.Tap(*best);
            _nextTap = _now + BuyTapGap;
            return true;
        }
        _hands.Tap(*close);
        _nextTap = _now + CloseTapGap;
        _shopDoneAt = _now;
        _wantShop = false;
        return true;
    }

    // The next-level button has slid in: press it.
    bool PressNextIsland() {
        engine::Button* next = _sight.next.Get();
        if (!_sight.Tappable(next, _nextY) || _now < _nextTap) return false;
        _hands.LetGo();
        _hands.Tap(*next);
        _nextTap = _now + NextIslandTapGap;
        Start(Plan::Wait);
        _waitUntil = _now + AfterNextIslandWait;
        _completeSince = -1.0;
        return true;
    }

    // ---- plans ---------------------------------------------------------------------------

    // Nothing has happened for a long while (no part down, nothing picked up or sold, no cash
    // spent, no island done): whatever the plan is, it is not working. Give up its target and
    // start afresh somewhere else.
    void Watchdog() {
        // Wide enough for any cash a save holds.
        const int64_t signature = static_cast<int64_t>(_sight.parts.size()) * 7919 +
                                  int64_t{_sight.cargo} * 31 + _sight.cash;
        if (signature != _lastSignature) {
            _lastSignature = signature;
            _lastChange = _now;
            return;
        }
        if (_now - _lastChange < WatchdogAfter) return;
        _lastChange = _now;
        if (_plan == Plan::Break) AvoidFor(nullptr, _target.centre, WatchdogAvoid, _target.radius);
        if (SceneObject* loot = _collectTarget.Get())
            AvoidFor(loot, Flat(loot->transform().position()), WatchdogAvoid);
        _collectTarget = nullptr;
        _escapeSide = -_escapeSide;
        _escape = Rotate(Vec2(0.0f, -1.0f), WatchdogEscapeAngle * _escapeSide);
        _escapeUntil = _now + WatchdogEscape;
        Start(_sight.cargo > 0 && _sight.factory ? Plan::Unload : Plan::None);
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
                         _now, PlanName(plan), _pos.x, _pos.y, _sight.cargo, _sight.cash,
                         _sight.parts.size(), AvailableLoot(), _sight.ChainStretch(),
                         _target.centre.x, _target.centre.y);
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
        for (const auto& handle : _sight.loot) {
            SceneObject* o = handle.Get();
            if (!o || !o->activeInHierarchy()) continue;
            const Vec2 at = Flat(o->transform().position());
            if (o->transform().position().y < LootBelowGround || Avoided(o, at)) continue;
            const float d = glm::distance(_pos, at - Vec2(0.0f, NearestBias));
            if (d < bestD) {
                bestD = d;
                best = o;
            }
        }
        return best;
    }

    int AvailableLoot() const {
        int n = 0;
        for (const auto& handle : _sight.loot)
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
        for (const Vec2& p : _sight.parts)
            if (glm::distance(p, around) < ClusterReach) {
                sum += p;
                ++n;
            }
        if (n == 0) return c;
        Vec2 centre = sum / static_cast<float>(n);
        float extent = 0.0f;
        sum = Vec2(0.0f);
        n = 0;
        for (const Vec2& p : _sight.parts)
            if (glm::distance(p, centre) < ClusterCore) {
                sum += p;
                ++n;
            }
        if (n == 0) return c;
        centre = sum / static_cast<float>(n);
        for (const Vec2& p : _sight.parts)
            if (glm::distance(p, centre) < ClusterCore)
                extent = std::max(extent, glm::distance(p, centre));
        c.centre = centre;
        c.members = n;
        c.radius = std::clamp(extent + CircleOffWalls, MinCircle, MaxCircle);
        return c;
    }

    bool PickBuilding() {
        float bestD = 1e9f;
        const Vec2* best = nullptr;
        for (const Vec2& p : _sight.parts) {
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
        if (_now < _sight.movingUntil) {
            Start(Plan::Wait);
            _waitUntil = _now + ShortWait;
            return;
        }
        const bool complete = _sight.IslandComplete();
        if (complete && _completeSince < 0.0) _completeSince = _now;
        // The cautious start: once the first loot lies about, take a few items, nothing more
        // (the field keeps sweeping on the way, and a heap of loot may fill the cargo at once),
        // and sell only a few of them; then the shop.
        if (_settings.firstSale > 0 && !_firstSaleDone && _sight.factory &&
            (_sight.cargo > 0 || AvailableLoot() > 0 || _sight.Full())) {
            if (_sight.cargo < _settings.firstSale && _sight.Full()) {
                // What the field took is still flying onto the cargo.
                Start(Plan::Wait);
                _waitUntil = _now + ShortWait;
                return;
            }
            if (_sight.cargo < _settings.firstSale && AvailableLoot() > 0)
                return Start(Plan::Collect);
            _firstSaleDone = true;
            _wantShop = true;
            _cheapestPrice = 0;
            _smallSale = true;
            _smallSaleFrom = _sight.cargo;
            return Start(Plan::Unload);
        }
        if (_sight.Full() && _sight.factory) return Start(Plan::Unload);
        if (Sight::Shown(_sight.shopArrow) && _sight.shop && _now >= _shopRetryAt)
            return Start(Plan::Shop);
        // Back from a sale with enough for an upgrade.
        if (_wantShop && _sight.shop && _now >= _shopRetryAt && _sight.InBase(_pos))
            return Start(Plan::Shop);
        if (complete && !_sight.CongratsUp()) {
            if (AvailableLoot() > 0 && _now < _completeSince + LootAfterCompletion)
                return Start(Plan::Collect);
            if (_sight.cargo > 0 && _sight.factory) return Start(Plan::Unload);
            if (_wantShop && _sight.shop && _now >= _shopRetryAt) return Start(Plan::Shop);
            return Start(Plan::Zone);
        }
        if (_plan == Plan::Collect && AvailableLoot() > 0) return;
        if (_plan == Plan::Break) {
            const Cluster now = ClusterAt(_target.centre);
            if (now.members > 0 && !Avoided(nullptr, _target.centre)) {
                if (now.members < _targetParts) _lastProgress = _now;
                _targetParts = now.members;
                _target.centre = now.centre;
                if (AvailableLoot() < LootToCollect) return;
                return Start(Plan::Collect);
            }
            _sweep = true;  // the building is down: pick up what it dropped
        }
        if ((_sweep || _sight.parts.empty() || AvailableLoot() >= LootToCollect) &&
            AvailableLoot() > 0)
            return Start(Plan::Collect);
        _sweep = false;
        if (!_sight.parts.empty() && PickBuilding()) return Start(Plan::Break);
        if (_sight.cargo > 0 && _sight.factory) return Start(Plan::Unload);
        Start(Plan::Wait);
        _waitUntil = _now + IdleWait;
    }

    void Act() {
        // A ball caught behind a wall drags far behind: drive back to it until the chain hangs
        // loose again, then carry on.
        const float stretch = _sight.ChainStretch();
        if (stretch > CaughtStretch && (_plan == Plan::Break || _plan == Plan::Collect))
            _freeing = true;
        if (_freeing && (stretch < FreedStretch || _now - _freeingSince > MaxFreeing))
            _freeing = false;
        if (!_freeing) _freeingSince = _now;
        if (_freeing) {
            const SceneObject* ball = _sight.ball.Get();
            return Drive(Flat(ball->transform().position()) - _pos, FreeingAmount);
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
                return _hands.LetGo();
        }
    }

    // Breaks the target building with the ball.
    void ActBreak() {
        if (_now - _lastProgress > NoProgressFor) {
            // Nothing came down for a while: another way round, the other direction; in the end
            // another building.
            ++_variant;
            _circleSign = -_circleSign;
            _lastProgress = _now;
            if (_variant >= WaysBeforeGivingUp) {
                AvoidFor(nullptr, _target.centre, BuildingAvoid, _target.radius);
                // A trip to sell what is on board before the next building.
                Start(_sight.cargo > 0 && _sight.factory ? Plan::Unload : Plan::None);
                return _hands.LetGo();
            }
        }
        // Round the building a few units off its walls, so the trailing ball sweeps into them;
        // the other ways: further out, whirling beside it, nearer.
        struct Way {
            bool whirl;
            float offWalls;
        };
        static constexpr Way Ways[] = {{false, 2.5f}, {false, 3.5f}, {true, 2.0f}, {false, 1.8f}};
        static_assert(std::size(Ways) == WaysBeforeGivingUp);
        const Way way = Ways[_variant % WaysBeforeGivingUp];
        const float extent = _target.radius - CircleOffWalls;
        Vec2 centre = _target.centre;
        float radius = extent + way.offWalls;
        if (way.whirl) {
            // Tight turns beside the building whirl the ball round the vehicle into its walls;
            // the turning point creeps round the building so every side gets its share.
            const float theta = static_cast<float>(_now) * WhirlSpeed;
            centre += Vec2(std::cos(theta), std::sin(theta)) * (extent + way.offWalls);
            radius = WhirlRadius;
        }
        Vec2 out = _pos - centre;
        float d = glm::length(out);
        if (d < 0.1f) {
            out = Vec2(1.0f, 0.0f);
            d = 1.0f;
        }
        const Vec2 u = out / d;
        const Vec2 tangent = _circleSign * Vec2(-u.y, u.x);
        const float pull = std::clamp((radius - d) * CirclePull, -MaxCirclePull, MaxCirclePull);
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
                return _hands.LetGo();
            }
        }
        const Vec2 at = Flat(loot->transform().position());
        if (_now - _collectSince > CollectTimeout) {
            AvoidFor(loot, at, LootAvoid);
            _collectTarget = nullptr;
            return;
        }
        const Vec2 approach = at - Vec2(0.0f, ApproachBelow);
        const Vec2 to = approach - _pos;
        if (glm::length(to) < Arrived)
            Drive(Vec2(0.0f, 1.0f), CreepAmount);
        else
            Drive(to, glm::length(to) < Near ? NearAmount : 1.0f);
    }

    // Up to the factory's door and wait there until the cargo is gone.
    void ActUnload() {
        const SceneObject* factory = _sight.factory.Get();
        if (!factory || _now - _planSince > UnloadTimeout) {
            Start(Plan::None);
            return _hands.LetGo();
        }
        const auto* box = factory->GetComponent<engine::BoxCollider>();
        const Vec3 centre = factory->transform().TransformPoint(box->center());
        const Vec3 half = box->size() * factory->transform().lossyScale() * 0.5f;
        // The side of the factory's yard that faces the way in from the island.
        const Vec2 from = _sight.bridge ? Flat(_sight.bridge->transform().position()) : _pos;
        const Vec2 c = Flat(centre);
        const Vec2 door(std::clamp(from.x, c.x - half.x, c.x + half.x),
                        std::clamp(from.y, c.y - half.z, c.y + half.z));
        const Vec2 to = door - _pos;
        // The cautious first sale: only a few items, then off to the shop with the rest. The
        // field may sweep up more on the way, so the few are counted from the fullest cargo.
        if (_smallSale) _smallSaleFrom = std::max(_smallSaleFrom, _sight.cargo);
        if (_smallSale && _smallSaleFrom - _sight.cargo >= _settings.firstSale) {
            _smallSale = false;
            _smallSaleFrom = 0;
            _shopRetryAt = 0.0;
            return Start(Plan::Shop);
        }
        if (_sight.cargo == 0 && _now - _sight.cargoChangedAt > CargoSettled) {
            _smallSale = false;
            _smallSaleFrom = 0;
            _wantShop =
                _wantShop || (_sight.cash >= 0 && _sight.cash >= std::max(_cheapestPrice, 0));
            Start(Plan::None);
            return _hands.LetGo();
        }
        if (glm::length(to) > Arrived) return Drive(to, glm::length(to) < Near ? NearAmount : 1.0f);
        // At the door: if nothing leaves the cargo, lean in towards the hall.
        if (_sight.cargo > 0 && _now - _sight.cargoChangedAt > LeanInAfter)
            return Drive(c - _pos, LeanInAmount);
        _hands.LetGo();
    }

    // Onto the shop's pad; the menu opens there once the shop is unlocked.
    void ActShop() {
        const SceneObject* shop = _sight.shop.Get();
        if (!shop || _shopDoneAt >= _planSince) {
            _shopRetryAt = _now + ShopRetryAfterVisit;
            Start(Plan::None);
            return _hands.LetGo();
        }
        const Vec2 to = Flat(shop->transform().position()) - _pos;
        if (glm::length(to) > ShopPadReach) {
            _onPadSince = _now;
            return Drive(to, glm::length(to) < Near ? NearAmount : 1.0f);
        }
        _hands.LetGo();
        if (_now - _onPadSince > PadWait) {
            // The shop does not open yet: come back later.
            _wantShop = false;
            _shopRetryAt = _now + ShopRetry;
            Start(Plan::None);
        }
    }

    // Onto the next-level zone's pad and wait for the button.
    void ActZone() {
        const SceneObject* zone = _sight.zone.Get();
        if (!zone || !zone->activeInHierarchy()) {
            Start(Plan::None);
            return _hands.LetGo();
        }
        const Vec2 to = Flat(zone->transform().position()) - _pos;
        if (glm::length(to) > ZonePadReach) {
            _onPadSince = _now;
            return Drive(to, glm::length(to) < Near ? NearAmount : 1.0f);
        }
        _hands.LetGo();
        if (_now - _onPadSince > PadWait) {
            // No button: off the pad and on again.
            _escapeUntil = _now + ZoneHop;
            _escape = Vec2(0.0f, 1.0f);
            _onPadSince = _now;
        }
    }

    // Steers along `direction`, noticing when the vehicle does not get anywhere and backing out
    // at an angle (the other side each time).
    void Drive(Vec2 direction, float amount = 1.0f) {
        if (_now < _escapeUntil) return Steer(_escape);
        if (_now - _stuckCheckAt >= StuckCheckEvery) {
            const bool stuck = !_hands.restedSinceCheck &&
                               glm::distance(_pos, _stuckCheckPos) < StuckDistance * amount;
            _stuckCheckAt = _now;
            _stuckCheckPos = _pos;
            _hands.restedSinceCheck = false;
            if (stuck) {
                ++_stuckCount;
                _escapeSide = -_escapeSide;
                _escape = Rotate(-direction, EscapeAngle * _escapeSide);
                _escapeUntil = _now + Escape;
                // Held back by the ball caught on something: slacken the chain towards it, then
                // pull away across it.
                if (const SceneObject* ball = _sight.ball.Get(); ball && _stuckCount % 3 != 1) {
                    const Vec2 toBall = Flat(ball->transform().position()) - _pos;
                    if (glm::length(toBall) > 0.5f) {
                        _escape =
                            _stuckCount % 3 == 2 ? toBall : Rotate(toBall, 90.0f * _escapeSide);
                        _escapeUntil = _now + BallEscape;
                    }
                }
                if (_plan == Plan::Collect && _stuckCount % 3 == 0) {
                    if (SceneObject* loot = _collectTarget.Get())
                        AvoidFor(loot, Flat(loot->transform().position()), LootAvoid);
                    _collectTarget = nullptr;
                }
                if (_plan == Plan::Break && _stuckCount % 3 == 0)
                    _lastProgress = _now - CollectStuckProgressBack;
                return Steer(_escape);
            }
        }
        Steer(direction, amount);
    }

    engine::World& _world;
    BotSettings _settings;
    Sight _sight;
    Hands _hands;
    bool _firstSaleDone = false;
    bool _smallSale = false;  // the cautious first sale is under way
    int _smallSaleFrom = 0;   // the fullest cargo since it began
    bool _trace = false;
    double _now = 0.0;
    uint64_t _frame = 0;
    Vec2 _pos{0.0f};
    int _cheapestPrice = -1;

    // Taps.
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

    // The chain caught.
    bool _freeing = false;
    double _freeingSince = 0.0;

    // Getting unstuck.
    double _stuckCheckAt = 0.0, _escapeUntil = 0.0;
    Vec2 _stuckCheckPos{0.0f}, _escape{0.0f};
    float _escapeSide = 1.0f;
    int _stuckCount = 0;
};

}  // namespace

void StartBot(engine::World& world, const BotSettings& settings) {
    world.AddSystem<Bot>(Bot::SystemOrder, world, settings);
}

}  // namespace rubble
