#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/motion/Animator.h"
#include "engine/motion/Tween.h"
#include "engine/view/UI.h"

namespace game {

// The overlay shown when an island is completed, on the overlay's root object. The in-game menu
// switches it on; each showing grows the title in and plays every confetti's "Play" trigger.
// When the menu's OnCongratsFinishEvent fires the title shrinks away and the overlay switches
// itself off.
class CongratulationScreen final : public engine::Component {
public:
    void Fields(engine::FieldVisitor& f) {
        f("CompleteText", CompleteText);
        f("Confetties", Confetties);
    }

protected:
    void Start() override;
    void OnEnable() override;

private:
    void OffCongratulationScreen();

    engine::ObjPtr<engine::Image> CompleteText;  // the title whose scale is animated
    std::vector<engine::ObjPtr<engine::Animator>> Confetties;
    engine::TweenHandle _titleTween;
};

}  // namespace game
