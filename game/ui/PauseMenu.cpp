#include "game/ui/PauseMenu.h"

#include "engine/data/SceneManager.h"
#include "engine/view/Input.h"
#include "game/core/GameManager.h"
#include "game/core/Settings.h"
#include "game/level_management/SceneCycle.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

void SetActive(const engine::ObjPtr<engine::SceneObject>& object, bool active) {
    if (engine::SceneObject* o = object.Get()) o->SetActive(active);
}

InGameMenu* Hud() {
    UIManager* ui = UIManager::Instance.Get();
    return ui ? ui->InGameMenu.Get() : nullptr;
}

}  // namespace

void PauseMenu::Create() {
    Instance = this;
    SetActive(_panel, false);
    SetActive(_confirmation, false);
#ifdef __EMSCRIPTEN__
    SetActive(_quitButton, false);
#endif
}

void PauseMenu::Update() {
    switch (engine::Input::Of(world()).pauseRequest()) {
        case engine::PauseRequest::Toggle:
            if (_paused)
                Resume();
            else
                Open();
            break;
        case engine::PauseRequest::Open:
            Open();
            break;
        case engine::PauseRequest::None:
            break;
    }
}

void PauseMenu::Open() {
    if (_paused) return;
    _paused = true;
    _timeScaleBefore = engine::Time::timeScale();
    engine::Time::SetTimeScale(0.0f);
    SetActive(_panel, true);
    SetActive(_confirmation, false);
    ShowSettings();
}

void PauseMenu::Pause() {
    engine::Input::Of(world()).RequestPause(engine::PauseRequest::Open);
}

void PauseMenu::Resume() {
    if (!_paused) return;
    _paused = false;
    SetActive(_panel, false);
    SetActive(_confirmation, false);
    LetTimeRun();
}

void PauseMenu::LetTimeRun() {
    engine::Time::SetTimeScale(_timeScaleBefore);
}

void PauseMenu::OnDisable() {
    // A scene leaving while paused must not leave the next one stopped.
    if (_paused) LetTimeRun();
    _paused = false;
}

void PauseMenu::ShowSettings() {
    const GameManager* gm = GameManager::Instance.Get();
    const bool sound = gm ? gm->IsAudioActive : Settings::SoundOn();
    const bool vibration = gm ? gm->IsVibrationActive : Settings::VibrationOn();
    if (engine::Text* t = _soundLabel.Get()) t->SetText(sound ? "Sound: on" : "Sound: off");
    if (engine::Text* t = _vibrationLabel.Get())
        t->SetText(vibration ? "Vibration: on" : "Vibration: off");
}

void PauseMenu::ToggleSound() {
    const GameManager* gm = GameManager::Instance.Get();
    const bool on = !(gm ? gm->IsAudioActive : Settings::SoundOn());
    if (InGameMenu* hud = Hud())
        hud->AudioStatusSwitcher(on);
    else
        Settings::SetSoundOn(on);
    ShowSettings();
}

void PauseMenu::ToggleVibration() {
    const GameManager* gm = GameManager::Instance.Get();
    const bool on = !(gm ? gm->IsVibrationActive : Settings::VibrationOn());
    if (InGameMenu* hud = Hud())
        hud->VibrationStatusSwitcher(on);
    else
        Settings::SetVibrationOn(on);
    ShowSettings();
}

void PauseMenu::AskResetProgress() {
    SetActive(_confirmation, true);
}

void PauseMenu::CancelResetProgress() {
    SetActive(_confirmation, false);
}

void PauseMenu::ResetProgress() {
    Settings::ResetProgress();
    Resume();
    // The loading scene loads the stored level scene: with nothing stored, the first.
    if (auto* scenes = world().GetSystem<engine::SceneManager>())
        scenes->LoadScene(SceneCycle::LoadingScene);
}

void PauseMenu::Quit() {
    world().RequestQuit();
}

}  // namespace game
