#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/motion/Tween.h"
#include "engine/view/UI.h"

namespace game {

// The heads-up display of a level scene: cash, level number and the island's progress bar.
// To be completed with the island completion flow (stars, congratulation screen, next-level
// button, settings toggles); for now it has what the game manager, the vehicle, its cargo and
// the buildings call.
class InGameMenu final : public engine::Component {
public:
    // Starts before the game manager, so the cash label is subscribed to the cash event that
    // the game manager raises at its own scene start (GameManager::ExecutionOrder is higher).
    static constexpr int ExecutionOrder = -250;

    engine::Event<> OnCongratsFinishEvent;  // 2 s of real time after an island is completed
    engine::Event<> OnNextSceneActivate;    // the last island is done, the next scene loads
    engine::Event<> OnNextIslandEvent;      // the player moves on to the next island

    // Parts counted on the current island.
    int BuildPartsCount() const { return _buildPartsCount; }
    void SetBuildPartsCount(int count) { _buildPartsCount = count; }
    // Parts broken on the current island; writing it animates the bar towards broken / counted.
    int BrokenBuildPartsCount() const { return _brokernPartsCount; }
    void SetBrokenBuildPartsCount(int count);

    // Animates the progress bar to `pct` over 0.2 s of frame time.
    engine::Routine ChangingProgressBar(float pct);

    // Scales the full-cargo label in (true, over 1 s) or out (false, over 0.5 s); called by the
    // cargo controller when the cargo becomes full or stops being full.
    void MaxStackTextSwitcher(bool isActive);

    // The settings toggles, bound to the four toggle buttons: each shows the button that
    // switches back and sets the game manager's flag. Neither setting is stored.
    void VibrationStatusSwitcher(bool isActive);
    void AudioStatusSwitcher(bool isActive);

    // The running level number shown and reported; saved under "LevelCounter".
    int _levelCounter = 1;

    void Fields(engine::FieldVisitor& f) {
        f("_vibrationButtonOff", _vibrationButtonOff);
        f("_vibrationButtonOn", _vibrationButtonOn);
        f("_audioButtonOff", _audioButtonOff);
        f("_audioButtonOn", _audioButtonOn);
        f("_cashAmountText", _cashAmountText);
        f("_progressBarFillImage", _progressBarFillImage);
        f("_levelNumText", _levelNumText);
        f("_maxStackText", _maxStackText);
    }

protected:
    void Create() override;
    void Start() override;

private:
    void ChangeCashAmountText(int amount);

    int _buildPartsCount = 0;
    int _brokernPartsCount = 0;
    engine::ObjPtr<engine::SceneObject> _vibrationButtonOff;  // shown while vibration is on
    engine::ObjPtr<engine::SceneObject> _vibrationButtonOn;   // shown while vibration is off
    engine::ObjPtr<engine::SceneObject> _audioButtonOff;
    engine::ObjPtr<engine::SceneObject> _audioButtonOn;
    engine::ObjPtr<engine::Text> _cashAmountText;
    engine::ObjPtr<engine::Image> _progressBarFillImage;
    engine::ObjPtr<engine::Text> _levelNumText;
    engine::ObjPtr<engine::SceneObject> _maxStackText;  // shown while the cargo is full
    engine::TweenHandle _maxStackTween;
};

}  // namespace game
