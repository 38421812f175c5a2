#include "game/buildings/SuperBuilding.h"

#include "game/buildings/BuildingBreak.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/UIManager.h"

namespace game {

void SuperBuilding::Create() {
    _meshRenderer = GetComponent<engine::MeshRenderer>();
    _boxCollider = GetComponent<engine::BoxCollider>();
    // Without a pieces parent the list stays empty and the break shows no fragments.
    _pieces.clear();
    if (const engine::Transform* parent = _piecesParent.Get()) {
        _pieces.reserve(static_cast<size_t>(parent->childCount()));
        for (int i = 0; i < parent->childCount(); ++i)
            _pieces.emplace_back(&parent->GetChild(i)->sceneObject());
    }
}

void SuperBuilding::Start() {
    UIManager* ui = UIManager::Instance.Get();
    if (InGameMenu* menu = ui ? ui->InGameMenu.Get() : nullptr)
        menu->SetBuildPartsCount(menu->BuildPartsCount() + 1);
    _isDestroyed = false;
}

void SuperBuilding::Update() {
    if (_isDestroyed || HP > 0.0f) return;

    DestroyEvent();
    if (engine::MeshRenderer* renderer = _meshRenderer.Get()) renderer->SetEnabled(false);
    if (engine::BoxCollider* collider = _boxCollider.Get()) collider->SetEnabled(false);
    for (const auto& piece : _pieces)
        if (engine::SceneObject* object = piece.Get()) object->SetActive(true);
    HideDetails();
    if (engine::ParticleSystem* vfx = _hitVFX.Get()) vfx->Play();
    if (engine::ParticleSystem* vfx = _hitVFX2.Get()) vfx->Play();
    if (_isDestroyed) OnBreakEvent.Raise();
}

void SuperBuilding::HideDetails() {
    // A child that holds the pieces or an effect is what the break shows, not a detail.
    auto holds = [](const engine::Transform& child, const engine::Transform* inside) {
        for (const engine::Transform* t = inside; t; t = t->parent())
            if (t == &child) return true;
        return false;
    };
    const engine::ParticleSystem* vfx = _hitVFX.Get();
    const engine::ParticleSystem* vfx2 = _hitVFX2.Get();
    for (int i = 0; i < transform().childCount(); ++i) {
        engine::Transform& child = *transform().GetChild(i);
        if (holds(child, _piecesParent.Get()) || (vfx && holds(child, &vfx->transform())) ||
            (vfx2 && holds(child, &vfx2->transform())))
            continue;
        child.sceneObject().SetActive(false);
    }
}

void SuperBuilding::DestroyEvent() {
    // Single-piece buildings always drop the first table entry's kind of loot.
    const BuildParams* first = BuildingParamsAt(0);
    // The count is the building's own ItemCount; the table supplies only the kind, and an empty
    // table passes an empty config.
    if (!CountBreakAndDropLoot(transform().position(), ItemCount,
                               first ? first->ItemConfig : ItemConfigRef{}))
        return;
    _isDestroyed = true;
}

void SuperBuilding::ShakeBuild() {
    // The running shake is completed before a new one begins, so two shakes never move the
    // transform at once.
    _shake.Kill(/*complete=*/true);
    engine::ShakeSettings shake;
    shake.duration = ShakeDuration;
    shake.strength = ShakeStrength;
    shake.vibrato = ShakeVibrato;
    shake.randomness = ShakeRandomness;
    shake.snapping = false;
    shake.fadeOut = true;
    _shake = engine::Tween::ShakePosition(transform(), shake);
}

}  // namespace game
