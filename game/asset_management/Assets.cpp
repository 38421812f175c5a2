#include "game/asset_management/Assets.h"

#include "engine/core/ProcessState.h"

namespace game {

namespace {
struct AssetsState {
    std::array<std::string, 1> pathBuffer{};
};
}  // namespace

std::array<std::string, 1>& Assets::PathBuffer() {
    return engine::ProcessWide<AssetsState>().pathBuffer;
}

std::vector<std::string> Assets::FindAssetsGuids(const std::string& path, const std::type_info&) {
    // The asset database belongs to the authoring tools; the running game has none.
    PathBuffer()[0] = path;
    return {};
}

std::shared_ptr<engine::Asset> Assets::LoadAsset(const std::string&) {
    return nullptr;
}

engine::SceneObject* Assets::Template(const std::string&) {
    return nullptr;
}

}  // namespace game
