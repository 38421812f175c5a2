#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace game {

// Gathers project assets by type under a folder of the authoring tools' asset database. That
// database is not part of the running game, so while the game runs the base search yields
// nothing and so does every search built on it. Tools that want to search the content folder
// use ContentSearch, which play never calls.
class Assets {
public:
    static constexpr const char* DefaultPath = "Assets";
    static constexpr bool LogEnabled = false;

    enum ObjFlags : int { SceneObjects = 1, DataAssets = 2 };

    // The folder to search.
    static std::array<std::string, 1>& PathBuffer();

    // The identifiers of the assets of `type` under `path`: none while the game runs.
    static std::vector<std::string> FindAssetsGuids(const std::string& path,
                                                    const std::type_info& type);
    template <class T>
    static std::vector<std::string> FindAssetsGuids(const std::string& path = DefaultPath) {
        return FindAssetsGuids(path, typeid(T));
    }

    // Adds every asset of type T under `path` to `output`.
    template <class T>
    static std::unordered_set<std::shared_ptr<T>>& Find(
        std::unordered_set<std::shared_ptr<T>>& output, const std::string& path = DefaultPath) {
        for (const std::string& guid : FindAssetsGuids<T>(path))
            if (std::shared_ptr<T> asset = Load<T>(guid)) output.insert(asset);
        return output;
    }
    template <class T>
    static std::unordered_set<std::shared_ptr<T>> Find(const std::string& path = DefaultPath) {
        std::unordered_set<std::shared_ptr<T>> output;
        Find(output, path);
        return output;
    }
    template <class T>
    static std::shared_ptr<T> FindSingleObject(const std::string& path = DefaultPath) {
        for (const std::string& guid : FindAssetsGuids<T>(path))
            if (std::shared_ptr<T> asset = Load<T>(guid)) return asset;
        return nullptr;
    }

    // Find spread over frames (start it on a component); reports the share done after each
    // asset, waits a frame every `yieldEvery` and once at the end.
    template <class T>
    static engine::Routine FindRoutine(std::unordered_set<std::shared_ptr<T>>& output,
                                       std::function<void(float)> onProgressUpdated,
                                       std::string path = DefaultPath, int yieldEvery = 1) {
        const std::vector<std::string> guids = FindAssetsGuids<T>(path);
        const size_t every = yieldEvery < 1 ? 1 : static_cast<size_t>(yieldEvery);
        for (size_t i = 0; i < guids.size(); ++i) {
            if (std::shared_ptr<T> asset = Load<T>(guids[i])) output.insert(asset);
            if (onProgressUpdated)
                onProgressUpdated(static_cast<float>(i + 1) / static_cast<float>(guids.size()));
            if ((i + 1) % every == 0) co_await engine::NextFrame();
        }
        co_await engine::NextFrame();
    }

    // Every T on the template scene objects under `path` and their descendants, inactive ones
    // included.
    template <class T>
    static std::unordered_set<T*>& FindInSceneObjects(std::unordered_set<T*>& assetsFound,
                                                      const std::string& path = DefaultPath) {
        std::vector<T*> found;
        for (const std::string& guid : FindAssetsGuids(path, typeid(engine::SceneObject))) {
            if (engine::SceneObject* root = Template(guid)) {
                root->GetComponentsInChildren(found, true);
                assetsFound.insert(found.begin(), found.end());
            }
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

    // Everything under `path` that implements T: components of template scene objects
    // (SceneObjects) and data assets (DataAssets).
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
    // What an identifier names; nothing while the game runs, as no identifier exists.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& guid) {
        return std::dynamic_pointer_cast<T>(LoadAsset(guid));
    }
    static std::shared_ptr<engine::Asset> LoadAsset(const std::string& guid);
    static engine::SceneObject* Template(const std::string& guid);
};

}  // namespace game
