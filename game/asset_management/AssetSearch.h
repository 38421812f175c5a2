#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace game {

// The searches both asset sources offer, written once over what a source provides:
//   Source::DefaultPath                          the folder searched when none is given
//   Source::template AssetFiles<T>(path)         the identifiers that may hold a T, in order
//   Source::template LoadAs<T>(id)               the T an identifier names, or empty
//   Source::Templates(path, out)                 the template scene objects under path
// Results are sets: each object at most once, no order.
template <class Source>
class AssetSearch {
public:
    enum ObjFlags : int { SceneObjects = 1, DataAssets = 2 };

    // Adds every asset of type T under `path` to `output`.
    template <class T>
    static std::unordered_set<std::shared_ptr<T>>& Find(
        std::unordered_set<std::shared_ptr<T>>& output,
        const std::string& path = Source::DefaultPath) {
        for (const std::string& id : Source::template AssetFiles<T>(path))
            if (std::shared_ptr<T> asset = Source::template LoadAs<T>(id)) output.insert(asset);
        return output;
    }
    template <class T>
    static std::unordered_set<std::shared_ptr<T>> Find(
        const std::string& path = Source::DefaultPath) {
        std::unordered_set<std::shared_ptr<T>> output;
        Find(output, path);
        return output;
    }
    // The first asset of type T under `path`, or empty.
    template <class T>
    static std::shared_ptr<T> FindSingleObject(const std::string& path = Source::DefaultPath) {
        for (const std::string& id : Source::template AssetFiles<T>(path))
            if (std::shared_ptr<T> asset = Source::template LoadAs<T>(id)) return asset;
        return nullptr;
    }

    // Find spread over frames: a routine (start it on a component) that loads `yieldEvery`
    // identifiers per frame (at least one), reports the share done after each and waits once
    // more at the end. `output` must outlive the routine.
    template <class T>
    static engine::Routine FindRoutine(std::unordered_set<std::shared_ptr<T>>& output,
                                       std::function<void(float)> onProgressUpdated,
                                       std::string path = Source::DefaultPath, int yieldEvery = 1) {
        const std::vector<std::string> ids = Source::template AssetFiles<T>(path);
        const size_t every = yieldEvery < 1 ? 1 : static_cast<size_t>(yieldEvery);
        for (size_t i = 0; i < ids.size(); ++i) {
            if (std::shared_ptr<T> asset = Source::template LoadAs<T>(ids[i])) output.insert(asset);
            if (onProgressUpdated)
                onProgressUpdated(static_cast<float>(i + 1) / static_cast<float>(ids.size()));
            if ((i + 1) % every == 0) co_await engine::NextFrame();
        }
        co_await engine::NextFrame();
    }

    // Every T on the template scene objects under `path` and their descendants, inactive ones
    // included.
    template <class T>
    static std::unordered_set<T*>& FindInSceneObjects(
        std::unordered_set<T*>& assetsFound, const std::string& path = Source::DefaultPath) {
        std::vector<engine::SceneObject*> roots;
        Source::Templates(path, roots);
        std::vector<T*> found;
        for (engine::SceneObject* root : roots) {
            root->GetComponentsInChildren(found, true);
            assetsFound.insert(found.begin(), found.end());
        }
        return assetsFound;
    }
    template <class T>
    static std::unordered_set<T*> FindInSceneObjects(
        const std::string& path = Source::DefaultPath) {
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
        const std::string& path = Source::DefaultPath) {
        Find(assetsBase, path);
        for (const std::shared_ptr<TBase>& asset : assetsBase)
            if (auto* target = dynamic_cast<TTarget*>(asset.get())) assetsFound.insert(target);
        return assetsFound;
    }
    template <class TTarget, class TBase>
    static std::unordered_set<TTarget*> FindObjects(const std::string& path = Source::DefaultPath) {
        std::unordered_set<TTarget*> found;
        std::unordered_set<std::shared_ptr<TBase>> base;
        FindObjects(found, base, path);
        return found;
    }

    // Everything under `path` that implements T: components of template scene objects
    // (SceneObjects) and data assets (DataAssets).
    template <class T>
    static std::unordered_set<T*> FindInterface(int flags,
                                                const std::string& path = Source::DefaultPath) {
        std::unordered_set<T*> found;
        if (flags & SceneObjects) FindInSceneObjects(found, path);
        if (flags & DataAssets) {
            std::unordered_set<std::shared_ptr<engine::Asset>> assets;
            FindObjects(found, assets, path);
        }
        return found;
    }
};

}  // namespace game
