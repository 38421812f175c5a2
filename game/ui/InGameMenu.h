#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/motion/Tween.h"
#include "engine/view/UI.h"

namespace game {

// The heads-up display of a level scene, and the judge of island completion. It shows the cash,
// the level number, the island's progress bar with its three stars, the full-cargo label, the
// settings toggles and the next-level button. Breaks animate the bar; once the bar reaches the
// current island's threshold the island is complete (analytics, congratulation screen, the base's
// next-level zone opens). The next-level button moves on: to the next island, or after the last
// one to the next level scene through the loading scene. Reached as
// UIManager::Instance->InGameMenu.
class InGameMenu final : public engine::Component {
public:
    // Starts before the game manager, so the cash label is subscribed to the cash event that
    // the game manager raises at its own scene start (GameManager::ExecutionOrder is higher).
    static constexpr int ExecutionOrder = -250;

    engine::Event<> OnCongratsFinishEvent;  // 2 s of real time after an island is completed
    engine::Event<> OnNextSceneActivate;    // the last island is done, the next scene loads
    engine::Event<> OnNextIslandEvent;      // the player moves on (also from the last island)
    engine::Event<> OnIslandCompleteEvent;  // the island is complete: the congratulation shows

    // Parts counted on the current island.
    int BuildPartsCount() const { return _buildPartsCount; }
    void SetBuildPartsCount(int count) { _buildPartsCount = count; }
    // Parts broken on the current island; writing it animates the bar towards broken / counted
    // (towards 0 while nothing is counted).
    int BrokenBuildPartsCount() const { return _brokernPartsCount; }
    void SetBrokenBuildPartsCount(int count);

    // Animates the progress bar to `pct` over 0.2 s of frame time, then checks the island's
    // completion and the stars. Several may run at once: the latest writer shows.
    engine::Routine ChangingProgressBar(float pct);

    // The next-level button: moves on after a completed island (a press before the island is
    // complete, or a second press, does nothing).
    void NextIsland();

    // Scales the full-cargo label in (true, over 1 s) or out (false, over 0.5 s); called by the
    // cargo controller when the cargo becomes full or stops being full.
    void MaxStackTextSwitcher(bool isActive);

    // The settings toggles, bound to the four toggle buttons: each shows the button that
    // switches back, sets the game manager's flag and stores the setting.
    void VibrationStatusSwitcher(bool isActive);
    void AudioStatusSwitcher(bool isActive);
    // What the audio toggle shows: sound on unless its switch-back-on button is the one shown.
    bool AudioShownOn() const;

    // The running level number shown and reported; saved under "LevelCounter". One per island,
    // across scenes; it only grows.
    int _levelCounter = 1;

    void Fields(engine::FieldVisitor& f) {
        f("_vibrationButtonOff", _vibrationButtonOff);
        f("_vibrationButtonOn", _vibrationButtonOn);
        f("_audioButtonOff", _audioButtonOff);
        f("_audioButtonOn", _audioButtonOn);
        f("_cashAmountText", _cashAmountText);
        f("_progressBarFillImage", _progressBarFillImage);
        f("_congratulationScreen", _congratulationScreen);
        f("_nextLevelButton", _nextLevelButton);
        f("_maxStackText", _maxStackText);
        f("_levelNumText", _levelNumText);
        f("_islandNumText", _islandNumText);
        f("_completionMark", _completionMark);
        f("_activeFirstStar", _activeFirstStar);
        f("_activeSecondStar", _activeSecondStar);
        f("_activeThirdStar", _activeThirdStar);
    }

protected:
    void Create() override;
    void Start() override;

private:
    void ChangeCashAmountText(int amount);
    void ActivateCongratulations();
    engine::Routine CongratsFinishDelay();
    void MoveIslands();
    void LoadNextScene();
    void ActivateNextLevelButton();
    void DeactivateNextLevelButton();
    void MoveNextLevelButton(float y);
    void SetNextLevelZoneActive(bool active);
    void ShowLevelNumber();
    // The island's number within the scene and its completion share on the bar.
    void ShowIsland();
    void ShowVibration(bool on);
    void ShowAudio(bool on);

    int _buildPartsCount = 0;
    int _brokernPartsCount = 0;
    engine::ObjPtr<engine::SceneObject> _vibrationButtonOff;  // shown while vibration is on
    engine::ObjPtr<engine::SceneObject> _vibrationButtonOn;   // shown while vibration is off
    engine::ObjPtr<engine::SceneObject> _audioButtonOff;
    engine::ObjPtr<engine::SceneObject> _audioButtonOn;
    engine::ObjPtr<engine::Text> _cashAmountText;
    engine::ObjPtr<engine::Image> _progressBarFillImage;
    engine::ObjPtr<engine::SceneObject> _congratulationScreen;
    engine::ObjPtr<engine::SceneObject> _nextLevelButton;  // slid on and off screen
    engine::ObjPtr<engine::SceneObject> _maxStackText;     // shown while the cargo is full
    engine::ObjPtr<engine::Text> _levelNumText;
    engine::ObjPtr<engine::Text> _islandNumText;  // "Island 2/3": the island within its scene
    // On the progress bar where the current island completes.
    engine::ObjPtr<engine::SceneObject> _completionMark;
    engine::ObjPtr<engine::SceneObject> _activeFirstStar;   // island complete
    engine::ObjPtr<engine::SceneObject> _activeSecondStar;  // fill 0.75 or more
    engine::ObjPtr<engine::SceneObject> _activeThirdStar;   // fill 0.9 or more
    bool _isWinScreenActivate = false;
    engine::TweenHandle _maxStackTween;
    engine::TweenHandle _nextLevelButtonTween;
};

}  // namespace game
