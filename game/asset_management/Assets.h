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
#include "game/asset_management/AssetSearch.h"

namespace game {

// Gathers project assets by type under a folder of the authoring tools' asset database. That
// database is not part of the running game, so while the game runs the base search yields
// nothing and so does every search built on it. Tools that want to search the content folder
// use ContentSearch, which play never calls.
class Assets : public AssetSearch<Assets> {
public:
    static constexpr const char* DefaultPath = "Assets";
    static constexpr bool LogEnabled = false;

    // The folder to search.
    static std::array<std::string, 1>& PathBuffer();

    // The identifiers of the assets of `type` under `path`: none while the game runs.
    static std::vector<std::string> FindAssetsGuids(const std::string& path,
                                                    const std::type_info& type);
    template <class T>
    static std::vector<std::string> FindAssetsGuids(const std::string& path = DefaultPath) {
        return FindAssetsGuids(path, typeid(T));
    }

private:
    friend class AssetSearch<Assets>;
    template <class T>
    static std::vector<std::string> AssetFiles(const std::string& path) {
        return FindAssetsGuids<T>(path);
    }
    // What an identifier names; nothing while the game runs, as no identifier exists.
    template <class T>
    static std::shared_ptr<T> LoadAs(const std::string& guid) {
        return std::dynamic_pointer_cast<T>(LoadAsset(guid));
    }
    static void Templates(const std::string& path, std::vector<engine::SceneObject*>& out) {
        for (const std::string& guid : FindAssetsGuids(path, typeid(engine::SceneObject)))
            if (engine::SceneObject* root = Template(guid)) out.push_back(root);
    }
    static std::shared_ptr<engine::Asset> LoadAsset(const std::string& guid);
    static engine::SceneObject* Template(const std::string& guid);
};

}  // namespace game
