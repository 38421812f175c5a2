#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Content.h"
#include "engine/data/SceneLoader.h"
#include "game/asset_management/AssetSearch.h"

namespace game {

// Gathers content by type under a content folder: data assets (files {"type", "fields"} of a
// registered asset type) and the components inside prefab templates (files with exactly one root
// object). Identifiers are content paths. Results are sets: each object at most once, no order.
// Meant for tools and diagnostics; nothing in play calls it. Files that cannot be read are
// passed over (and logged when LogEnabled).
class ContentSearch : public AssetSearch<ContentSearch> {
public:
    // The content root itself.
    static constexpr const char* DefaultPath = ".";
    static constexpr bool LogEnabled = false;

    // Content paths of the data assets of `type` (or a type derived from it) under `path`,
    // sorted. `typeid(engine::Asset)` matches every data asset.
    static std::vector<std::string> FindAssetsGuids(const std::string& path,
                                                    const std::type_info& type);
    template <class T>
    static std::vector<std::string> FindAssetsGuids(const std::string& path = DefaultPath) {
        std::vector<std::string> guids;
        for (const std::string& file : FindAssetsGuids(path, typeid(engine::Asset)))
            if (LoadAs<T>(file)) guids.push_back(file);
        return guids;
    }
    // Content paths of the prefab files under `path`, sorted.
    static std::vector<std::string> FindTemplateGuids(const std::string& path = DefaultPath);

private:
    friend class AssetSearch<ContentSearch>;
    // Every data asset file: which hold a T shows once each is loaded.
    template <class T>
    static std::vector<std::string> AssetFiles(const std::string& path) {
        return FindAssetsGuids(path, typeid(engine::Asset));
    }
    // The prefab templates are built once per world (engine::PrefabTemplate) and never run;
    // without a world there are none.
    static void Templates(const std::string& path, std::vector<engine::SceneObject*>& out) {
        engine::World* world = engine::World::CurrentOrNull();
        if (!world) return;
        for (const std::string& file : FindTemplateGuids(path))
            if (engine::SceneObject* root = TemplateOf(*world, file)) out.push_back(root);
    }
    template <class T>
    static std::shared_ptr<T> LoadAs(const std::string& file) {
        return std::dynamic_pointer_cast<T>(LoadAsset(file));
    }
    static std::shared_ptr<engine::Asset> LoadAsset(const std::string& file);
    static engine::SceneObject* TemplateOf(engine::World& world, const std::string& file);
};

}  // namespace game
