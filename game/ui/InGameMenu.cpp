#include "game/ui/InGameMenu.h"

#include <string>

#include "engine/data/KeyValueStore.h"
#include "game/core/GameManager.h"
#include "game/core/StoreKeys.h"

namespace game {

namespace {
constexpr float ProgressAnimationSeconds = 0.2f;
}  // namespace

void InGameMenu::Create() {
    _levelCounter = engine::SaveStore().GetInt(StoreKeys::LevelCounter, 1);
}

void InGameMenu::Start() {
    if (GameManager* gm = GameManager::Instance.Get())
        gm->OnCashAmountChangedEvent.Subscribe(this, &InGameMenu::ChangeCashAmountText);
    if (_levelNumText) _levelNumText->SetText("Level " + std::to_string(_levelCounter));
}

void InGameMenu::ChangeCashAmountText(int amount) {
    if (_cashAmountText) _cashAmountText->SetText(std::to_string(amount));
}

namespace {
void ShowPair(const engine::ObjPtr<engine::SceneObject>& shown,
              const engine::ObjPtr<engine::SceneObject>& hidden) {
    if (shown) shown->SetActive(true);
    if (hidden) hidden->SetActive(false);
}
}  // namespace

void InGameMenu::VibrationStatusSwitcher(bool isActive) {
    if (isActive)
        ShowPair(_vibrationButtonOff, _vibrationButtonOn);
    else
        ShowPair(_vibrationButtonOn, _vibrationButtonOff);
    if (GameManager* gm = GameManager::Instance.Get()) gm->IsVibrationActive = isActive;
}

void InGameMenu::AudioStatusSwitcher(bool isActive) {
    if (isActive)
        ShowPair(_audioButtonOff, _audioButtonOn);
    else
        ShowPair(_audioButtonOn, _audioButtonOff);
    if (GameManager* gm = GameManager::Instance.Get()) gm->IsAudioActive = isActive;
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
    const float pct = _buildPartsCount == 0 ? 0.0f
                                            : static_cast<float>(_brokernPartsCount) /
                                                  static_cast<float>(_buildPartsCount);
    StartRoutine(ChangingProgressBar(pct));
}

engine::Routine InGameMenu::ChangingProgressBar(float pct) {
    const float pre = _progressBarFillImage ? _progressBarFillImage->fillAmount() : 0.0f;
    float elapsed = 0.0f;
    do {
        elapsed += engine::Time::deltaTime();
        const float t = engine::Clamp01(elapsed / ProgressAnimationSeconds);
        if (_progressBarFillImage) _progressBarFillImage->SetFillAmount(pre + (pct - pre) * t);
        co_await engine::NextFrame();
    } while (elapsed < ProgressAnimationSeconds);
    if (_progressBarFillImage) _progressBarFillImage->SetFillAmount(pct);
    // To be completed: stars and the island completion at the current island's threshold.
}

}  // namespace game
