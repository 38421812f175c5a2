#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/view/UI.h"

namespace game {

// The loading scene's bar: loads the level scene stored under "CurrentSceneNumber" in the
// background and fills the bar with the load's progress, never below 0.05 so that it shows from
// the first frame. The level scene replaces the loading scene when it is built.
class LoadingScreen final : public engine::Component {
public:
    void Fields(engine::FieldVisitor& f) { f("fillSlider", fillSlider); }

    // The build index of the level scene being loaded.
    int SceneToLoad() const { return sceneToLoad; }

protected:
    void Create() override;
    void Start() override;

private:
    engine::Routine LoadSceneRoutine();

    engine::ObjPtr<engine::Image> fillSlider;
    int sceneToLoad = 1;
};

}  // namespace game
