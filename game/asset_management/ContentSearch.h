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

namespace game {

// Gathers content by type under a content folder: data assets (files {"type", "fields"} of a
// registered asset type) and the components inside prefab templates (files with exactly one root
// object). Identifiers are content paths. Results are sets: each object at most once, no order.
// Meant for tools and diagnostics; nothing in play calls it. Files that cannot be read are
// passed over (and logged when LogEnabled).
class ContentSearch {
public:
    // The content root itself.
    static constexpr const char* DefaultPath = ".";
    static constexpr bool LogEnabled = false;

    enum ObjFlags : int { SceneObjects = 1, DataAssets = 2 };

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

    // Adds every data asset of type T under `path` to `output`.
    template <class T>
    static std::unordered_set<std::shared_ptr<T>>& Find(
        std::unordered_set<std::shared_ptr<T>>& output, const std::string& path = DefaultPath) {
        for (const std::string& file : FindAssetsGuids(path, typeid(engine::Asset)))
            if (std::shared_ptr<T> asset = LoadAs<T>(file)) output.insert(asset);
        return output;
    }
    template <class T>
    static std::unordered_set<std::shared_ptr<T>> Find(const std::string& path = DefaultPath) {
        std::unordered_set<std::shared_ptr<T>> output;
        Find(output, path);
        return output;
    }
    // The first data asset of type T under `path` (by content path), or empty.
    template <class T>
    static std::shared_ptr<T> FindSingleObject(const std::string& path = DefaultPath) {
        for (const std::string& file : FindAssetsGuids(path, typeid(engine::Asset)))
            if (std::shared_ptr<T> asset = LoadAs<T>(file)) return asset;
        return nullptr;
    }

    // Find spread over frames: a routine (start it on a component) that loads `yieldEvery`
    // files per frame (at least one) and reports the share done after each file. `output`
    // must outlive the routine.
    template <class T>
    static engine::Routine FindRoutine(std::unordered_set<std::shared_ptr<T>>& output,
                                       std::function<void(float)> onProgressUpdated,
                                       std::string path = DefaultPath, int yieldEvery = 1) {
        const std::vector<std::string> files = FindAssetsGuids(path, typeid(engine::Asset));
        const int every = yieldEvery < 1 ? 1 : yieldEvery;
        for (size_t i = 0; i < files.size(); ++i) {
            if (std::shared_ptr<T> asset = LoadAs<T>(files[i])) output.insert(asset);
            if (onProgressUpdated)
                onProgressUpdated(static_cast<float>(i + 1) / static_cast<float>(files.size()));
            if ((i + 1) % static_cast<size_t>(every) == 0) co_await engine::NextFrame();
        }
        co_await engine::NextFrame();
    }

    // For each prefab template under `path`: every T on it and its descendants, inactive ones
    // included. The templates are built once per world (engine::PrefabTemplate) and never run.
    template <class T>
    static std::unordered_set<T*>& FindInSceneObjects(std::unordered_set<T*>& assetsFound,
                                                      const std::string& path = DefaultPath) {
        engine::World* world = engine::World::CurrentOrNull();
        if (!world) return assetsFound;
        std::vector<T*> found;
        for (const std::string& file : FindTemplateGuids(path)) {
            engine::SceneObject* root = TemplateOf(*world, file);
            if (!root) continue;
            root->GetComponentsInChildren(found, true);
            assetsFound.insert(found.begin(), found.end());
        }
        return assetsFound;
    }
    template <class T>
    static std::unordered_set<T*> FindInSceneObjects(const std::string& path = DefaultPath) {
        std::unordered_set<T*> found;
        FindInSceneObjects(found, path);
        return found;
    }

    // Fills `assetsBase` with the TBase assets under `path`, then adds those that are also
    // TTarget to `assetsFound`.
    template <class TTarget, class TBase>
    static std::unordered_set<TTarget*>& FindObjects(
        std::unordered_set<TTarget*>& assetsFound,
        std::unordered_set<std::shared_ptr<TBase>>& assetsBase,
        const std::string& path = DefaultPath) {
        Find(assetsBase, path);
        for (const std::shared_ptr<TBase>& asset : assetsBase)
            if (auto* target = dynamic_cast<TTarget*>(asset.get())) assetsFound.insert(target);
        return assetsFound;
    }
    template <class TTarget, class TBase>
    static std::unordered_set<TTarget*> FindObjects(const std::string& path = DefaultPath) {
        std::unordered_set<TTarget*> found;
        std::unordered_set<std::shared_ptr<TBase>> base;
        FindObjects(found, base, path);
        return found;
    }

    // Everything under `path` that implements T: components of prefab templates (SceneObjects)
    // and data assets (DataAssets). Data assets stay loaded in the asset library, so the
    // pointers stay valid until it is cleared.
    template <class T>
    static std::unordered_set<T*> FindInterface(int flags, const std::string& path = DefaultPath) {
        std::unordered_set<T*> found;
        if (flags & SceneObjects) FindInSceneObjects(found, path);
        if (flags & DataAssets) {
            std::unordered_set<std::shared_ptr<engine::Asset>> assets;
            FindObjects(found, assets, path);
        }
        return found;
    }

private:
    template <class T>
    static std::shared_ptr<T> LoadAs(const std::string& file) {
        return std::dynamic_pointer_cast<T>(LoadAsset(file));
    }
    static std::shared_ptr<engine::Asset> LoadAsset(const std::string& file);
    static engine::SceneObject* TemplateOf(engine::World& world, const std::string& file);
};

}  // namespace game
