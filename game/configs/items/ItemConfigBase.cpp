/*
 * Derives each visual's mesh and size from its template, and picks one variant at random when an
 * item asks for something to draw.
 */
#include "game/configs/items/ItemConfigBase.h"

#include "game/collections/CollectionExtensions.h"

namespace game {

void Visual::OnMeshRendererChanged() {
    sharedMesh = engine::Mesh::Primitive(templateRenderer.primitive);
    meshSize = sharedMesh ? sharedMesh->bounds.size() : engine::Vec3(0.0f);
}

void Visual::Fields(engine::FieldVisitor& f) {
    f("templateRenderer", templateRenderer);
    f("meshSize", meshSize);
    // The mesh follows the template; a size left out of content is the mesh's own.
    const engine::Vec3 given = meshSize;
    // This overwrites meshSize too, hence the copy taken before it; a non-zero size such as (1, 2,
    // 1) then wins over the mesh's bounds.
    OnMeshRendererChanged();
    if (given != engine::Vec3(0.0f)) meshSize = given;
}

bool ItemConfigBase::GetMeshData(engine::MeshHandle& mesh,
                                 const std::vector<engine::Material>*& materials,
                                 float& height) const {
    if (visuals.empty()) return false;
    const Visual& visual = CollectionExtensions::GetRandom(visuals);
    // Without a derived mesh the primitive supplies one, but height still comes from meshSize, 0
    // by default.
    mesh = visual.sharedMesh ? visual.sharedMesh
                             : engine::Mesh::Primitive(visual.templateRenderer.primitive);
    materials = &visual.templateRenderer.sharedMaterials;
    height = visual.meshSize.y;
    return true;
}

}  // namespace game
