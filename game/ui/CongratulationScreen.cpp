#include "game/ui/CongratulationScreen.h"

#include "game/ui/InGameMenu.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {
constexpr float GrowSeconds = 1.0f;
constexpr float ShrinkSeconds = 0.5f;
}  // namespace

void CongratulationScreen::Start() {
    // An overlay that is inactive in the scene starts at its first showing, 2 s before the
    // event it waits for.
    UIManager* ui = UIManager::Instance.Get();
    if (InGameMenu* menu = ui ? ui->InGameMenu.Get() : nullptr)
        menu->OnCongratsFinishEvent.Subscribe(this, &CongratulationScreen::OffCongratulationScreen);
}

void CongratulationScreen::OnEnable() {
    if (CompleteText) {
        _titleTween.Kill();
        _titleTween = engine::Tween::Scale(CompleteText->transform(), 1.0f, GrowSeconds);
    }
    static const int play = engine::Animator::StringToHash("Play");
    for (const auto& confetti : Confetties)
        if (confetti) confetti->SetTrigger(play);
}

void CongratulationScreen::OffCongratulationScreen() {
    if (!CompleteText) {
        sceneObject().SetActive(false);
        return;
    }
    // At a slow time scale the grow can outlast the 2 s of real time; stopped here, it cannot
    // finish on a hidden overlay and leave the next showing growing from full size.
    _titleTween.Kill();
    engine::ObjPtr<CongratulationScreen> self(this);
    _titleTween =
        engine::Tween::Scale(CompleteText->transform(), 0.0f, ShrinkSeconds).OnComplete([self] {
            if (self) self->sceneObject().SetActive(false);
        });
}

}  // namespace game
