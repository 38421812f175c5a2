#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace engine {

// Loads one scene of the build list as soon as its own scene starts: a boot scene holds one to
// go on to the first real scene. The load happens at the end of that frame, through the world's
// SceneManager.
class SceneStarter final : public Component {
public:
    void Fields(FieldVisitor& f) { f("_sceneIndex", _sceneIndex); }

    int sceneIndex() const { return _sceneIndex; }
    void SetSceneIndex(int index) { _sceneIndex = index; }

protected:
    void Start() override;

private:
    int _sceneIndex = 1;
};

}  // namespace engine
