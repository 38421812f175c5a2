#include "game/buildings/BuildPart.h"

#include "game/buildings/BuildingBreak.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/UIManager.h"

namespace game {

void BuildPart::Start() {
    // A level with no table entry leaves HP at the value loaded from the scene data.
    if (const BuildParams* params = BuildingParamsAt(BuildPartLevel)) HP = params->BuildPartHP;

    const engine::Transform* parent = transform().parent();
    if (parent && parent->childCount() > 1) {
        engine::SceneObject& sliced = parent->GetChild(1)->sceneObject();
        // The fragment version is a sibling; a part listed as its own fragment stays itself.
        if (&sliced != &sceneObject()) {
            _slicedObject = &sliced;
            sliced.SetActive(false);
        }
    }
    _isDestroyed = false;

    UIManager* ui = UIManager::Instance.Get();
    if (InGameMenu* menu = ui ? ui->InGameMenu.Get() : nullptr)
        menu->SetBuildPartsCount(menu->BuildPartsCount() + 1);
}

void BuildPart::Update() {
    if (_isDestroyed) return;
    if (_isCollone && _connettedWalls.size() >= 2) {
        const BuildPart* first = _connettedWalls[0].Get();
        const BuildPart* second = _connettedWalls[1].Get();
        if (first && second && first->_isDestroyed && second->_isDestroyed) HP = 0.0f;
    }
    if (HP > 0.0f) return;

    DestroyEvent();
    if (engine::SceneObject* off = _objectToOff.Get()) off->SetActive(false);
    sceneObject().SetActive(false);
    if (engine::SceneObject* sliced = _slicedObject.Get()) sliced->SetActive(true);
    if (_isDestroyed) OnBreakEvent.Raise();
}

void BuildPart::DestroyEvent() {
    const BuildParams* params = BuildingParamsAt(BuildPartLevel);
    const int count = params ? params->ItemsCount : 0;
    if (!CountBreakAndDropLoot(transform().position(), count,
                               params ? params->ItemConfig : ItemConfigRef{}))
        return;
    _isDestroyed = true;
}

}  // namespace game
