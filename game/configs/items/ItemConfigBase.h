#pragma once

#include <string>
#include <vector>

#include "engine/data/Fields.h"
#include "engine/view/Mesh.h"
#include "engine/view/Rendering.h"

namespace game {

// The renderer of a model template, as content describes it: the mesh its filter holds and the
// materials it draws with.
struct VisualTemplate {
    engine::PrimitiveType primitive = engine::PrimitiveType::Box;
    std::vector<engine::Material> sharedMaterials{engine::Material{}};

    void Fields(engine::FieldVisitor& f) {
        f("_primitive", primitive);
        f("_materials", sharedMaterials);
    }
};

// One visual variant of an item.
struct Visual {
    VisualTemplate templateRenderer;  // its materials are the variant's materials
    engine::MeshHandle sharedMesh;    // derived from templateRenderer
    engine::Vec3 meshSize{0.0f};      // size of the mesh's bounds; y is the item height

    // Derives the mesh and its size from the template.
    void OnMeshRendererChanged();

    void Fields(engine::FieldVisitor& f);
};

// What an item is: an icon and its visual variants (at least one). A data asset, loaded from
// content and shared by every item that shows it.
class ItemConfigBase : public engine::Asset {
public:
    const std::string& Icon() const { return icon; }
    const std::vector<Visual>& Visuals() const { return visuals; }
    std::vector<Visual>& Visuals() { return visuals; }

    // A variant picked uniformly at random: its mesh, its materials (shared, owned by the
    // config) and its height. False, with the outputs untouched, for a config without variants.
    bool GetMeshData(engine::MeshHandle& mesh, const std::vector<engine::Material>*& materials,
                     float& height) const;

    void Fields(engine::FieldVisitor& f) {
        f("icon", icon);
        f("visuals", visuals);
    }

private:
    std::string icon;  // texture name; nothing in the game shows it
    std::vector<Visual> visuals;
};

}  // namespace game
