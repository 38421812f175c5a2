#include "game/ui/InGameMenu.h"

#include "game/level_management/SceneCycle.h"

#include <algorithm>
#include <string>

#include "engine/data/KeyValueStore.h"
#include "engine/data/SceneManager.h"
#include "engine/services/Analytics.h"
#include "game/core/BaseController.h"
#include "game/core/GameManager.h"
#include "game/core/Settings.h"
#include "game/core/StoreKeys.h"
#include "game/level_management/Island.h"
#include "game/trigger_zones/NextLevelTriggerZone.h"
#include "game/utils/Saturate.h"

namespace game {

namespace {
constexpr float ProgressAnimationSeconds = 0.2f;
constexpr float CongratsSeconds = 2.0f;  // real time, so it runs at time scale 0 too
constexpr float SecondStarFill = 0.75f;
constexpr float ThirdStarFill = 0.9f;
// Shown clear of the joystick's touch area (the bottom 680 units of the screen).
constexpr float NextLevelButtonShownY = 840.0f;
constexpr float NextLevelButtonHiddenY = -100.0f;
constexpr float NextLevelButtonSeconds = 0.5f;

void SetActive(const engine::ObjPtr<engine::SceneObject>& object, bool active) {
    if (object) object->SetActive(active);
}

void ShowPair(const engine::ObjPtr<engine::SceneObject>& shown,
              const engine::ObjPtr<engine::SceneObject>& hidden) {
    SetActive(shown, true);
    SetActive(hidden, false);
}

void SendLevelEvent(const std::string& name, int levelCounter) {
    engine::Attribution::SendEvent(name, {{"LEVEL_NUMBER", std::to_string(levelCounter)}});
}

// Null when the game manager or its base is absent, so callers test the result before using it.
NextLevelTriggerZone* NextLevelZone() {
    GameManager* gm = GameManager::Instance.Get();
    return gm && gm->BaseController ? gm->BaseController->NextLevelTriggerZone() : nullptr;
}
}  // namespace

void InGameMenu::Create() {
    // Levels are counted from 1; an edited counter below that shows as the first level.
    _levelCounter = std::max(1, engine::SaveStore().GetInt(StoreKeys::LevelCounter, 1));
}

void InGameMenu::Start() {
    _isWinScreenActivate = false;
    if (GameManager* gm = GameManager::Instance.Get())
        gm->OnCashAmountChangedEvent.Subscribe(this, &InGameMenu::ChangeCashAmountText);
    if (NextLevelTriggerZone* zone = NextLevelZone()) {
        zone->OnNextLevelZoneActivateEvent.Subscribe(this, &InGameMenu::ActivateNextLevelButton);
        zone->OnNextLevelZoneDeactivateEvent.Subscribe(this,
                                                       &InGameMenu::DeactivateNextLevelButton);
    }
    ShowLevelNumber();
    ShowIsland();
    ShowVibration(Settings::VibrationOn());
    ShowAudio(Settings::SoundOn());
}

void InGameMenu::ShowLevelNumber() {
    if (_levelNumText) _levelNumText->SetText("Level " + std::to_string(_levelCounter));
}

void InGameMenu::ShowIsland() {
    const GameManager* gm = GameManager::Instance.Get();
    if (!gm) return;
    const int count = static_cast<int>(gm->Islands.size());
    const int current = gm->CurrentIslandNumber;
    if (_islandNumText && count > 0)
        _islandNumText->SetText("Island " + std::to_string(std::clamp(current + 1, 1, count)) +
                                "/" + std::to_string(count));
    const Island* island =
        current >= 0 && current < count ? gm->Islands[static_cast<size_t>(current)].Get() : nullptr;
    engine::SceneObject* mark = _completionMark.Get();
    if (!mark || !_progressBarFillImage) return;
    const float share = island ? island->PercentToComplete : -1.0f;
    mark->SetActive(share > 0.0f && share < 1.0f);
    const engine::Rect bar = _progressBarFillImage->WorldRect();
    engine::Vec3 at = mark->transform().position();
    at.x = bar.min.x + bar.size().x * engine::Clamp01(share);
    mark->transform().SetPosition(at);
}

void InGameMenu::ChangeCashAmountText(int amount) {
    if (_cashAmountText) _cashAmountText->SetText(std::to_string(amount));
}

void InGameMenu::ShowVibration(bool on) {
    if (on)
        ShowPair(_vibrationButtonOff, _vibrationButtonOn);
    else
        ShowPair(_vibrationButtonOn, _vibrationButtonOff);
}

void InGameMenu::ShowAudio(bool on) {
    if (on)
        ShowPair(_audioButtonOff, _audioButtonOn);
    else
        ShowPair(_audioButtonOn, _audioButtonOff);
}

void InGameMenu::VibrationStatusSwitcher(bool isActive) {
    ShowVibration(isActive);
    Settings::SetVibrationOn(isActive);
    if (GameManager* gm = GameManager::Instance.Get()) gm->IsVibrationActive = isActive;
}

void InGameMenu::AudioStatusSwitcher(bool isActive) {
    ShowAudio(isActive);
    Settings::SetSoundOn(isActive);
    if (GameManager* gm = GameManager::Instance.Get()) gm->IsAudioActive = isActive;
}

bool InGameMenu::AudioShownOn() const {
    const engine::SceneObject* on = _audioButtonOn.Get();
    return !on || !on->activeSelf();
}

void InGameMenu::MaxStackTextSwitcher(bool isActive) {
    if (!_maxStackText) return;
    // A label still scaling the other way stops first: it would otherwise finish after this
    // one and leave the label at the wrong size.
    _maxStackTween.Kill();
    _maxStackTween = isActive ? engine::Tween::Scale(_maxStackText->transform(), 1.0f, 1.0f)
                              : engine::Tween::Scale(_maxStackText->transform(), 0.0f, 0.5f);
}

void InGameMenu::SetBrokenBuildPartsCount(int count) {
    _brokernPartsCount = count;
    // Both counts are converted before dividing, since integer division would give 0 until the
    // last part broke: 30 broken of 40 gives 0.75.
    const float pct = _buildPartsCount == 0 ? 0.0f
                                            : static_cast<float>(_brokernPartsCount) /
                                                  static_cast<float>(_buildPartsCount);
    StartRoutine(ChangingProgressBar(pct));
}

engine::Routine InGameMenu::ChangingProgressBar(float pct) {
    // The starting fill is read once and each step blends from it: going from 0.4 to 0.8, at 0.05
    // s t is 0.25 and the fill is 0.5.
    const float pre = _progressBarFillImage ? _progressBarFillImage->fillAmount() : 0.0f;
    float elapsed = 0.0f;
    // At least one step runs, and the clamp holds t at 1 when a long frame passes the end, for
    // instance 0.3 s against 0.2 s.
    do {
        elapsed += engine::Time::deltaTime();
        const float t = engine::Clamp01(elapsed / ProgressAnimationSeconds);
        if (_progressBarFillImage) _progressBarFillImage->SetFillAmount(pre + (pct - pre) * t);
        co_await engine::NextFrame();
    } while (elapsed < ProgressAnimationSeconds);

    // The tests below use the fill the image reports after the write. Without an image they use
    // the clamped fraction, so completion does not depend on a bar being set.
    float fill = engine::Clamp01(pct);
    if (_progressBarFillImage) {
        _progressBarFillImage->SetFillAmount(pct);
        fill = _progressBarFillImage->fillAmount();
    }

    // Without a game manager or with the island number off the list, there is no threshold to
    // reach: the stars still follow the fill.
    GameManager* gm = GameManager::Instance.Get();
    const int current = gm ? gm->CurrentIslandNumber : -1;
    const Island* island = gm && current >= 0 && current < static_cast<int>(gm->Islands.size())
                               ? gm->Islands[static_cast<size_t>(current)].Get()
                               : nullptr;
    if (island && fill >= island->PercentToComplete) {
        SetActive(_activeFirstStar, true);
        // Later breaks can bring the fill past the threshold again; the flag keeps the analytics
        // event, the screen and its delay to one run per completion.
        if (!_isWinScreenActivate) {
            ActivateCongratulations();
            _isWinScreenActivate = true;
        }
    }
    // These two do not depend on the island's own threshold, and this routine only switches them
    // on: at 0.8 the second star lights and the third does not. NextIsland switches them off.
    if (fill >= SecondStarFill) SetActive(_activeSecondStar, true);
    if (fill >= ThirdStarFill) SetActive(_activeThirdStar, true);
}

void InGameMenu::ActivateCongratulations() {
    SendLevelEvent("LEVEL_COMPLETE", _levelCounter);
    SetActive(_congratulationScreen, true);
    StartRoutine(CongratsFinishDelay());
    SetNextLevelZoneActive(true);
    OnIslandCompleteEvent.Raise();
}

// CongratulationScreen subscribes to the event raised here and answers by shrinking its title and
// hiding itself.
engine::Routine InGameMenu::CongratsFinishDelay() {
    co_await engine::WaitRealSeconds(CongratsSeconds);
    OnCongratsFinishEvent.Raise();
}

void InGameMenu::SetNextLevelZoneActive(bool active) {
    if (NextLevelTriggerZone* zone = NextLevelZone()) zone->sceneObject().SetActive(active);
}

void InGameMenu::ActivateNextLevelButton() {
    MoveNextLevelButton(NextLevelButtonShownY);
}

void InGameMenu::DeactivateNextLevelButton() {
    MoveNextLevelButton(NextLevelButtonHiddenY);
}

void InGameMenu::MoveNextLevelButton(float y) {
    if (!_nextLevelButton) return;
    // Both moves take as long, so the later one always ends last; the earlier is stopped only
    // to spare its work.
    _nextLevelButtonTween.Kill();
    _nextLevelButtonTween =
        engine::Tween::MoveY(_nextLevelButton->transform(), y, NextLevelButtonSeconds, false);
}

void InGameMenu::NextIsland() {
    // Only a completed island moves on. The button is still under the finger while it slides
    // out, and a second press would skip an island and start a second slide mid-slide, leaving
    // every island off its place.
    if (!_isWinScreenActivate) return;
    _buildPartsCount = 0;
    _brokernPartsCount = 0;
    if (_progressBarFillImage) _progressBarFillImage->SetFillAmount(0.0f);

    GameManager* gm = GameManager::Instance.Get();
    if (gm) {
        gm->ClearUnReceiveItems();
        if (gm->BaseController && gm->BaseController->BaseFrontWall())
            gm->BaseController->BaseFrontWall()->SetActive(true);
        ++gm->CurrentIslandNumber;
    }

    _levelCounter = SaturatingAdd(_levelCounter, 1);
    ShowLevelNumber();
    ShowIsland();
    engine::SaveStore().SetInt(StoreKeys::LevelCounter, _levelCounter);

    SetNextLevelZoneActive(false);
    DeactivateNextLevelButton();
    OnNextIslandEvent.Raise();
    SetActive(_activeFirstStar, false);
    SetActive(_activeSecondStar, false);
    SetActive(_activeThirdStar, false);

    if (!gm) return;
    gm->SaveData();
    if (gm->CurrentIslandNumber > static_cast<int>(gm->Islands.size()) - 1)
        LoadNextScene();
    else
        MoveIslands();
}

// Called only from NextIsland after its null test, hence no test of gm here. The level counter has
// already been advanced, so the event reports the level being entered.
void InGameMenu::MoveIslands() {
    GameManager* gm = GameManager::Instance.Get();
    SendLevelEvent("LEVEL_STARTED", _levelCounter);
    for (size_t i = 0; i < gm->Islands.size(); ++i) {
        if (Island* island = gm->Islands[i].Get())
            island->MoveIsland(static_cast<int>(i) == gm->CurrentIslandNumber);
    }
    _isWinScreenActivate = false;
}

void InGameMenu::LoadNextScene() {
    GameManager* gm = GameManager::Instance.Get();
    _isWinScreenActivate = false;
    gm->CurrentIslandNumber = 0;
    OnNextSceneActivate.Raise();  // the cargo still on board is paid now
    // Saved after the event, so that cash paid out by its listeners is already in place.
    gm->SaveData();

    SceneCycle::LoadNextLevelScene(world());
}

}  // namespace game
