#include "game/ui/BaseSign.h"

#include "engine/view/Rendering.h"
#include "engine/view/UI.h"
#include "game/core/BaseController.h"
#include "game/core/GameManager.h"
#include "game/trigger_zones/Factory.h"
#include "game/trigger_zones/NextLevelTriggerZone.h"
#include "game/trigger_zones/Shop.h"

namespace game {

namespace {
constexpr float Margin = 100.0f;  // canvas units a sign may stand off the screen's edge
}  // namespace

engine::SceneObject* BaseSign::Place() const {
    const GameManager* gm = GameManager::Instance.Get();
    const BaseController* base = gm ? gm->BaseController.Get() : nullptr;
    if (!base) return nullptr;
    engine::Component* place = nullptr;
    switch (_place) {
        case BasePlace::Factory:
            place = base->Factory();
            break;
        case BasePlace::Shop:
            place = base->Shop();
            break;
        case BasePlace::NextLevelZone:
            place = base->NextLevelTriggerZone();
            break;
    }
    return place ? &place->sceneObject() : nullptr;
}

void BaseSign::LateUpdate() {
    engine::SceneObject* sign = _sign.Get();
    if (!sign) return;
    const engine::SceneObject* place = Place();
    const engine::Camera* camera = engine::Camera::Main();
    bool shown = place && camera && place->activeInHierarchy();
    if (shown) {
        const engine::Vec3 at =
            camera->WorldToCanvas(place->transform().position() + engine::Vec3(0, _height, 0));
        const engine::Vec2 size = engine::CanvasReferenceSize;
        shown = at.z > 0.0f && at.x > -Margin && at.x < size.x + Margin && at.y > -Margin &&
                at.y < size.y + Margin;
        if (shown) {
            engine::Vec3 p = transform().position();
            p.x = at.x;
            p.y = at.y;
            transform().SetPosition(p);
        }
    }
    if (sign->activeSelf() != shown) sign->SetActive(shown);
}

}  // namespace game
