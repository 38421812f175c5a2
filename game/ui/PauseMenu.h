#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/view/UI.h"

namespace game {

// The pause menu of a level scene. The pause action opens it (Escape, from the keyboard or an
// input script; the window losing focus or the page being hidden) and stops game time; a second
// Escape or Resume closes it and lets time run on as before. It switches sound and vibration
// (through the in-game menu's toggles, so both show the same and the save keeps them), resets
// progress after a confirmation that names what is lost, and quits on the desktop.
class PauseMenu final : public engine::Component {
public:
    // The scene's menu, from its creation step: what the sound and the page follow.
    static inline engine::ObjPtr<PauseMenu> Instance;

    bool IsPaused() const { return _paused; }
    void Open();

    // The buttons. The HUD's pause button asks for the pause as the window does, through the
    // world's input, so every way in takes the same path.
    void Pause();
    void Resume();
    void ToggleSound();
    void ToggleVibration();
    void AskResetProgress();
    void CancelResetProgress();
    // Forgets the progress, keeps the settings and starts the game again from its first scene.
    void ResetProgress();
    void Quit();

    void Fields(engine::FieldVisitor& f) {
        f("_panel", _panel);
        f("_confirmation", _confirmation);
        f("_soundLabel", _soundLabel);
        f("_vibrationLabel", _vibrationLabel);
        f("_quitButton", _quitButton);
    }

protected:
    void Create() override;
    void Update() override;
    void OnDisable() override;

private:
    void ShowSettings();
    void LetTimeRun();

    engine::ObjPtr<engine::SceneObject> _panel;         // shown while paused, covers the game
    engine::ObjPtr<engine::SceneObject> _confirmation;  // the reset's question
    engine::ObjPtr<engine::Text> _soundLabel;
    engine::ObjPtr<engine::Text> _vibrationLabel;
    engine::ObjPtr<engine::SceneObject> _quitButton;  // a page is closed by the browser instead
    bool _paused = false;
    float _timeScaleBefore = 1.0f;
};

}  // namespace game
