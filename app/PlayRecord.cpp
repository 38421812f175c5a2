#include "app/PlayRecord.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/SceneManager.h"
#include "engine/physics/Physics.h"
#include "engine/services/Analytics.h"
#include "game/buildings/BuildPart.h"
#include "game/buildings/SuperBuilding.h"
#include "game/core/GameManager.h"
#include "game/core/StoreKeys.h"
#include "game/core/Tags.h"
#include "game/demolisher/Ball.h"
#include "game/demolisher/ChainGuard.h"
#include "game/demolisher/Demolisher.h"
#include "game/gameplay/stack/ItemStack.h"
#include "game/level_management/Island.h"
#include "game/tutorial/NavigateArrow.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/PauseMenu.h"
#include "game/ui/UIManager.h"
#include "game/ui/UpgradeMenu.h"

namespace rubble {
namespace {

struct Visit {
    std::string scene;
    uint64_t frame = 0;
    int maxObjects = 0, maxBodies = 0;
    int firstObjects = -1;  // at the end of the scene's first frame
};

struct Purchase {
    std::string upgrade;
    int level = 0;
    int price = 0;
    uint64_t frame = 0;
};

// The saved progress as the store holds it now.
nlohmann::json SavedProgress() {
    engine::KeyValueStore& store = engine::SaveStore();
    using K = game::StoreKeys;
    nlohmann::json p;
    p["sceneNumber"] = store.GetInt(K::CurrentSceneNumber, 1);
    p["islandNumber"] = store.GetInt(K::CurrentIslandNumber);
    p["levelCounter"] = store.GetInt(K::LevelCounter, 1);
    p["cash"] = store.GetInt(K::CashAmount);
    p["upgradeLevels"] = {{"Speed", store.GetInt(K::SpeedLevel)},
                          {"Ball", store.GetInt(K::DamageLevel)},
                          {"Body", store.GetInt(K::BodySpeedLevel)},
                          {"Stack", store.GetInt(K::StackLevel)}};
    // The vehicle's stats as stored (absent until the first upgrade of each: the start values).
    nlohmann::json stats = nlohmann::json::object();
    for (std::string_view key : {K::Speed, K::Damage, K::BodySpeed})
        if (store.HasKey(key)) stats[std::string(key)] = store.GetFloat(key);
    if (store.HasKey(K::MaxStack)) stats[std::string(K::MaxStack)] = store.GetInt(K::MaxStack);
    p["stats"] = stats;
    nlohmann::json tutorial;
    for (std::string_view key : {K::TutorialFirstStep, K::TutorialSecondStep, K::TutorialThirdStep,
                                 K::IsTutorialDone, K::CanUseShop})
        tutorial[std::string(key)] = store.GetInt(key);
    p["tutorial"] = tutorial;
    return p;
}

// Watches the run from the frame loop. Sampling happens just before the scene manager's end of
// frame, i.e. before a pending scene replaces the current one; new scenes are measured at the
// next frame's start, before their first physics step moves anything.
class PlayRecordSystem final : public engine::WorldSystem {
public:
    static constexpr int SystemOrder = engine::SceneManager::SystemOrder - 1;

    explicit PlayRecordSystem(engine::World& world) : _world(world) {
        // What the save holds before the first scene loads; a run that ends before any level
        // scene is up (on the boot or loading screen) reports it as it found it.
        _atStart = SavedProgress();
        _cashAtStart = _atStart["cash"];
        _stacks.reserve(8);
        engine::Log::SetCapture([this](engine::Log::Level level, std::string_view text) {
            const char* name = level == engine::Log::Level::Warning ? "warning"
                               : level == engine::Log::Level::Error ? "error"
                                                                    : "problem";
            _log.push_back({{"level", name}, {"message", std::string(text)}});
        });
        engine::Analytics::SetListener([this](const engine::AnalyticsCall& call) {
            nlohmann::json entry = {{"service", call.service}, {"call", call.call}};
            if (!call.name.empty()) entry["name"] = call.name;
            if (!call.params.empty()) entry["params"] = call.params;
            entry["frame"] = engine::Time::frameCount();
            _analytics.push_back(std::move(entry));
        });
    }
    ~PlayRecordSystem() override {
        engine::Log::SetCapture(nullptr);
        engine::Analytics::SetListener(nullptr);
    }

    void FrameBegin() override {
        game::GameManager* gm = game::GameManager::Instance.Get();
        if (gm == _measuredGm.Get()) return;
        _measuredGm = gm;
        _ball = nullptr;
        _guard = nullptr;
        _guardResetsBefore += _guardResets;
        _guardResets = 0;
        _stacks.clear();
        if (!gm || !gm->Demolisher) return;
        engine::SceneObject& vehicle = gm->Demolisher->sceneObject();
        std::vector<game::ItemStack*> stacks;
        vehicle.GetComponentsInChildren(stacks, true);
        for (game::ItemStack* s : stacks)
            _stacks.push_back(s);
        std::vector<engine::Transform*> walk{&vehicle.transform()};
        while (!walk.empty() && !_ball) {
            engine::Transform* t = walk.back();
            walk.pop_back();
            if (t->sceneObject().CompareTag(game::Tags::Ball)) _ball = &t->sceneObject();
            for (int i = 0; i < t->childCount(); ++i)
                walk.push_back(t->GetChild(i));
        }
        if (!_ball || !_ball->transform().parent()) return;
        if (game::Ball* ball = _ball->GetComponent<game::Ball>()) {
            ball->OnStrikeEvent.Subscribe(*ball, [this](float) {
                if (_ballHits++ == 0) _firstHitSeconds = _world.clock().time;
            });
        }
        _guard = _ball->transform().parent()->sceneObject().GetComponent<game::ChainGuard>();
        // The chain's length as built: hook, then each link in order (the last one holds the ball).
        const engine::Transform& hook = *_ball->transform().parent();
        _hook = &hook.sceneObject();
        float length = 0.0f;
        engine::Vec3 at = hook.position();
        for (int i = 0; i < hook.childCount(); ++i) {
            const engine::Transform* link = hook.GetChild(i);
            if (link == &_ball->transform() ||
                !link->sceneObject().GetComponent<engine::BallJoint>())
                continue;
            length += glm::distance(at, link->position());
            at = link->position();
        }
        if (length <= 0.0f) length = glm::distance(hook.position(), _ball->transform().position());
        _chainLength = length;
    }

    // The cargo is counted after each physics step (where it is unloaded) and at the end of the
    // frame (after the field's sweep), so a sale and a pick-up in one frame both count.
    void PhysicsStep(float) override {
        if (game::GameManager::Instance.Get() == _subscribedGm.Get()) SampleCargo();
    }

    void EndOfFrame() override {
        const int objects = _world.objectCount();
        const auto* physics = _world.GetSystem<engine::PhysicsWorld>();
        const int bodies = physics ? physics->bulletObjectCount() : 0;
        _maxObjects = std::max(_maxObjects, objects);
        _maxBodies = std::max(_maxBodies, bodies);
        if (!_visits.empty()) {
            _visits.back().maxObjects = std::max(_visits.back().maxObjects, objects);
            _visits.back().maxBodies = std::max(_visits.back().maxBodies, bodies);
            if (_visits.back().firstObjects < 0) _visits.back().firstObjects = objects;
        }
        if (const game::ChainGuard* guard = _guard.Get()) _guardResets = guard->resets();
        if (_ball && _hook && _chainLength > 0.0f) {
            const float d =
                glm::distance(_hook->transform().position(), _ball->transform().position());
            _longestChain = std::max(_longestChain, d);
        }
        game::GameManager* gm = game::GameManager::Instance.Get();
        if (!gm) return;
        if (gm != _subscribedGm.Get()) Subscribe(*gm);
        SampleCargo();
        if (game::UIManager* ui = game::UIManager::Instance.Get(); ui && ui->InGameMenu) {
            const int broken = ui->InGameMenu->BrokenBuildPartsCount();
            if (broken > _broken) _partsBroken += broken - _broken;
            _broken = broken;
        }
    }

    void Fill(nlohmann::json& r) const {
        const nlohmann::json saved = SavedProgress();
        for (const auto& [key, value] : saved.items())
            r[key] = value;
        r["atStart"] = _atStart;
        r["cashAtStart"] = _cashAtStart;
        r["cashEarned"] = _fromDeliveries + _fromLeftover;
        r["cashFromDeliveries"] = _fromDeliveries;
        r["cashFromLeftoverCargo"] = _fromLeftover;
        r["cashSpent"] = _spent;
        r["itemsCollected"] = _collected;
        r["itemsDelivered"] = _delivered;
        r["itemsSoldAsLeftoverCargo"] = _leftoverItems;
        r["firstSaleItems"] = _firstSale;
        r["cargoAtEnd"] = _cargo;
        r["partsBroken"] = _partsBroken;
        nlohmann::json purchases = nlohmann::json::array();
        for (const Purchase& p : _purchases)
            purchases.push_back({{"upgrade", p.upgrade},
                                 {"level", p.level},
                                 {"price", p.price},
                                 {"frame", p.frame}});
        r["purchases"] = purchases;
        r["analytics"] = _analytics;
        nlohmann::json scenes = nlohmann::json::array(), visits = nlohmann::json::array();
        for (const Visit& v : _visits) {
            scenes.push_back(v.scene);
            visits.push_back({{"scene", v.scene},
                              {"frame", v.frame},
                              {"firstFrameSceneObjects", v.firstObjects},
                              {"maxSceneObjects", v.maxObjects},
                              {"maxPhysicsBodies", v.maxBodies}});
        }
        r["scenesEntered"] = scenes;
        r["sceneVisits"] = visits;
        r["maxSceneObjects"] = _maxObjects;
        r["maxPhysicsBodies"] = _maxBodies;
        r["chain"] = {{"length", _chainLength},
                      {"longestDistance", _longestChain},
                      {"longestStretch", _chainLength > 0.0f ? _longestChain / _chainLength : 0.0f},
                      {"guardResets", _guardResetsBefore + _guardResets}};
        r["ballHits"] = _ballHits;
        r["firstHitSeconds"] =
            _firstHitSeconds >= 0.0 ? nlohmann::json(_firstHitSeconds) : nlohmann::json(nullptr);
        r["buildingsDown"] = _buildingsDown;
        // Where the play stands at the end: the vehicle, and whether the stick is offered (a
        // menu open over it hides it).
        if (game::GameManager* gm = game::GameManager::Instance.Get(); gm && gm->Demolisher) {
            const engine::Vec3 at = gm->Demolisher->transform().position();
            r["vehiclePosition"] = {at.x, at.y, at.z};
            // The vehicle's arrow: whether it shows, and the object it points at.
            if (const auto* arrow =
                    gm->Demolisher->sceneObject().GetComponentInChildren<game::NavigateArrow>(
                        true)) {
                const engine::Transform* target = arrow->smth.Get();
                r["navigationArrow"] = {
                    {"shown", arrow->sceneObject().activeInHierarchy()},
                    {"target", target ? target->sceneObject().name() : std::string()}};
            }
        }
        // The settings the game plays with, and whether it is paused.
        if (const game::GameManager* gm = game::GameManager::Instance.Get())
            r["settings"] = {{"sound", gm->IsAudioActive}, {"vibration", gm->IsVibrationActive}};
        if (const auto* pause = _world.FindObjectOfType<game::PauseMenu>())
            r["paused"] = pause->IsPaused();
        if (game::UIManager* ui = game::UIManager::Instance.Get(); ui && ui->OnScreenJoystick)
            r["joystickShown"] = ui->OnScreenJoystick->sceneObject().activeInHierarchy();
        r["log"] = _log;
        if (const auto* scenes = _world.GetSystem<engine::SceneManager>())
            r["sceneError"] = scenes->lastError();
    }

private:
    int Cargo() const {
        int n = 0;
        for (const auto& s : _stacks)
            if (s) n += s->Count();
        return n;
    }

    void SampleCargo() {
        const int cargo = Cargo();
        if (cargo > _cargo) {
            _collected += cargo - _cargo;
            if (_delivered > 0) _firstSaleOver = true;
        }
        _cargo = cargo;
    }

    void Subscribe(game::GameManager& gm) {
        _subscribedGm = &gm;
        _cash = gm.CashAmount();
        // The cash as the game took it from the save (it refuses what it cannot hold).
        if (!_sawGame) _cashAtStart = _cash;
        _sawGame = true;
        _cargo = Cargo();
        _broken = 0;
        if (const auto* scenes = _world.GetSystem<engine::SceneManager>())
            _visits.push_back({scenes->activeSceneName(), engine::Time::frameCount()});
        gm.OnCashAmountChangedEvent.Subscribe(gm, [this](int cash) {
            const int delta = cash - _cash;
            _cash = cash;
            if (delta > 0) {
                _fromDeliveries += delta;
                ++_delivered;
                if (!_firstSaleOver) ++_firstSale;
                _lastGainFrame = engine::Time::frameCount();
                _lastGain = delta;
            } else if (delta < 0) {
                _spent -= delta;
                _lastCost = -delta;
            }
        });
        WatchBuildings(gm);
        game::UIManager* ui = game::UIManager::Instance.Get();
        if (!ui) return;
        if (game::InGameMenu* menu = ui->InGameMenu.Get()) {
            _broken = menu->BrokenBuildPartsCount();
            // Runs after the cargo controller's sale (subscribed at its scene start, before
            // this): the gain of this frame was the leftover cargo, not a delivery.
            menu->OnNextSceneActivate.Subscribe(*menu, [this] {
                if (_cargo <= 0 || _lastGainFrame != engine::Time::frameCount()) return;
                _fromDeliveries -= _lastGain;
                --_delivered;
                _fromLeftover += _lastGain;
                if (!_firstSaleOver) --_firstSale;
                _leftoverItems += _cargo;
            });
        }
        if (game::UpgradeMenu* menu = ui->UpgradeMenu.Get()) {
            engine::KeyValueStore& store = engine::SaveStore();
            _stackLevel = store.GetInt(game::StoreKeys::StackLevel);
            menu->OnSpeedUpgradeEvent.Subscribe(*menu, [this](int l) { Bought("Speed", l); });
            menu->OnBallUpgradeEvent.Subscribe(*menu, [this](int l) { Bought("Ball", l); });
            menu->OnBodyUpgradeEvent.Subscribe(*menu, [this](int l) { Bought("Body", l); });
            menu->OnStackUpgradeEvent.Subscribe(*menu, [this] { Bought("Stack", ++_stackLevel); });
        }
    }

    // Notes the game time at which each building of the scene's islands is all down: the last
    // of a house's parts, or a single-piece building, broke.
    void WatchBuildings(game::GameManager& gm) {
        const std::string scene = _visits.empty() ? std::string() : _visits.back().scene;
        for (const auto& islandRef : gm.Islands) {
            const game::Island* island = islandRef.Get();
            engine::Transform* buildings = island ? island->transform().Find("Buildings") : nullptr;
            if (!buildings) continue;
            for (int i = 0; i < buildings->childCount(); ++i) {
                engine::SceneObject& building = buildings->GetChild(i)->sceneObject();
                auto standing = std::make_shared<int>(0);
                auto fell = [this, standing, scene, island = island->sceneObject().name(),
                             name = building.name()] {
                    if (--*standing != 0) return;
                    _buildingsDown.push_back({{"scene", scene},
                                              {"island", island},
                                              {"building", name},
                                              {"seconds", _world.clock().time}});
                };
                std::vector<game::BuildPart*> parts;
                building.GetComponentsInChildren(parts, true);
                for (game::BuildPart* part : parts) {
                    ++*standing;
                    part->OnBreakEvent.Subscribe(*part, fell);
                }
                std::vector<game::SuperBuilding*> pieces;
                building.GetComponentsInChildren(pieces, true);
                for (game::SuperBuilding* piece : pieces) {
                    ++*standing;
                    piece->OnBreakEvent.Subscribe(*piece, fell);
                }
            }
        }
    }

    void Bought(const char* upgrade, int level) {
        _purchases.push_back({upgrade, level, _lastCost, engine::Time::frameCount()});
        _lastCost = 0;
    }

    engine::World& _world;
    engine::ObjPtr<game::GameManager> _measuredGm, _subscribedGm;
    std::vector<engine::ObjPtr<game::ItemStack>> _stacks;
    engine::ObjPtr<engine::SceneObject> _ball, _hook;
    engine::ObjPtr<game::ChainGuard> _guard;
    int _guardResets = 0, _guardResetsBefore = 0;  // this scene's guard, the earlier scenes'
    int _ballHits = 0;
    double _firstHitSeconds = -1.0;
    nlohmann::json _buildingsDown = nlohmann::json::array();
    float _chainLength = 0.0f, _longestChain = 0.0f;
    bool _sawGame = false;
    int _cash = 0, _cashAtStart = 0, _cargo = 0, _broken = 0, _stackLevel = 0;
    int _fromDeliveries = 0, _fromLeftover = 0, _spent = 0, _lastGain = 0, _lastCost = 0;
    int _collected = 0, _delivered = 0, _leftoverItems = 0, _partsBroken = 0;
    uint64_t _lastGainFrame = 0;
    int _maxObjects = 0, _maxBodies = 0;
    std::vector<Purchase> _purchases;
    std::vector<Visit> _visits;
    nlohmann::json _atStart;
    int _firstSale = 0;
    bool _firstSaleOver = false;
    nlohmann::json _analytics = nlohmann::json::array();
    nlohmann::json _log = nlohmann::json::array();
};

}  // namespace

void StartPlayRecord(engine::World& world) {
    world.AddSystem<PlayRecordSystem>(PlayRecordSystem::SystemOrder, world);
}

void FillPlayReport(engine::World& world, nlohmann::json& report) {
    if (const auto* record = world.GetSystem<PlayRecordSystem>()) record->Fill(report);
}

}  // namespace rubble
