#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/physics/Rigidbody.h"
#include "game/audio/GameSounds.h"

namespace game {

class Demolisher;
class StackController;

// What the player hears. At scene start it registers the game's sounds with the engine's mixer
// and listens to the scene's events: the ball's strikes, breaks of parts and single-piece
// buildings, the fall of a house's last part, landings on the cargo and the cargo filling up,
// the factory's payments, purchases and refusals, the island's completion and the slide to the
// next one, and every button. The engine hum follows the vehicle's speed and a tune of over a
// minute loops under it. While the pause menu is open the hum and the world's sounds fall silent
// and the tune plays softer; the buttons still answer. The game manager's audio flag mutes and
// unmutes all of it; scene start sets the flag to what the HUD's toggle shows (sound on, as the HUD
// opens, unless something switched it off while the scene loaded).
class GameAudio final : public engine::Component {
public:
    // Starts after everything it listens to, so their references are found.
    static constexpr int ExecutionOrder = 500;
    // The mixer's groups its sounds play in.
    enum Group : int { Effects, Interface, Hum, Music };
    // The tune's share of its volume while paused.
    static constexpr float PausedMusicVolume = 0.3f;

    // Bound to the cargo stacks' landing calls at scene start: pitched up with the cargo's fill.
    void CargoItemLanded();

    const GameSounds& sounds() const { return _sounds; }

    void Fields(engine::FieldVisitor& f) {
        f("_effectsVolume", _effectsVolume);
        f("_humVolume", _humVolume);
        f("_musicVolume", _musicVolume);
    }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ListenToScene();
    void Effect(engine::SoundId sound, float volume = 1.0f, float pitch = 1.0f,
                Group group = Effects);
    void BallStruck(float impactSpeed);
    void PartBroke();
    void BuildingCollapsed();
    void HouseCollapsed(engine::Vec3 at);
    void CargoFilled();
    void ItemPaid(int price);
    void Upgraded(int level);
    void StackUpgraded();
    void PurchaseRefused();
    void IslandCompleted();
    void NextIsland();
    void ButtonTapped();
    void FollowToggle();
    void FollowPause();
    void HearPaused(bool paused);
    void FollowVehicle();

    float _effectsVolume = 1.0f;
    float _humVolume = 1.0f;
    float _musicVolume = 1.0f;

    GameSounds _sounds;
    engine::VoiceId _hum;
    engine::VoiceId _music;
    float _humSentVolume = -1.0f;
    float _humSentPitch = -1.0f;
    bool _pausedHeard = false;
    float _lastPaid = -1.0f;  // real time of the last payment
    int _paidStreak = 0;
    engine::ObjPtr<game::Demolisher> _vehicle;
    engine::ObjPtr<engine::Rigidbody> _vehicleBody;
    engine::ObjPtr<StackController> _cargo;
};

}  // namespace game
