#include "game/asset_management/ContentSearch.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/data/ComponentRegistry.h"

namespace game {

namespace fs = std::filesystem;

namespace {

enum class FileKind { Other, DataAsset, Template };

// The content paths of the JSON files under `path`, sorted; none when the folder cannot be used.
std::vector<std::string> JsonFilesUnder(const std::string& path) {
    std::vector<std::string> files;
    if (!engine::ContentPathProblem(path).empty()) return files;
    const fs::path root(engine::ContentRoot());
    std::error_code ec;
    const fs::path folder = root / path;
    if (!fs::is_directory(folder, ec)) return files;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        files.push_back(fs::relative(it->path(), root, ec).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

FileKind KindOf(const std::string& file, const std::string** typeName,
                std::shared_ptr<const nlohmann::json>& document) {
    try {
        document = engine::ReadContentDocument(file);
    } catch (const engine::ContentError& e) {
        if (ContentSearch::LogEnabled) engine::Log::Warning("ContentSearch: {}", e.what());
        return FileKind::Other;
    }
    const nlohmann::json& doc = *document;
    if (!doc.is_object()) return FileKind::Other;
    if (auto type = doc.find("type"); type != doc.end() && type->is_string()) {
        *typeName = type->get_ptr<const std::string*>();
        return FileKind::DataAsset;
    }
    if (auto objects = doc.find("objects");
        objects != doc.end() && objects->is_array() && objects->size() == 1)
        return FileKind::Template;
    return FileKind::Other;
}

}  // namespace

std::vector<std::string> ContentSearch::FindAssetsGuids(const std::string& path,
                                                        const std::type_info& type) {
    std::vector<std::string> guids;
    const bool any = type == typeid(engine::Asset);
    for (const std::string& file : JsonFilesUnder(path)) {
        const std::string* typeName = nullptr;
        std::shared_ptr<const nlohmann::json> document;
        if (KindOf(file, &typeName, document) != FileKind::DataAsset) continue;
        const engine::AssetTypeEntry* entry =
            engine::ComponentRegistry::Instance().FindAssetType(*typeName);
        if (!entry) continue;
        if (any || *entry->type == type) guids.push_back(file);
    }
    return guids;
}

std::vector<std::string> ContentSearch::FindTemplateGuids(const std::string& path) {
    std::vector<std::string> guids;
    for (const std::string& file : JsonFilesUnder(path)) {
        const std::string* typeName = nullptr;
        std::shared_ptr<const nlohmann::json> document;
        if (KindOf(file, &typeName, document) == FileKind::Template) guids.push_back(file);
    }
    return guids;
}

std::shared_ptr<engine::Asset> ContentSearch::LoadAsset(const std::string& file) {
    try {
        return engine::AssetLibrary::Instance().Load(file, nullptr,
                                                     [](const engine::Asset&) { return true; });
    } catch (const engine::ContentError& e) {
        if (LogEnabled) engine::Log::Warning("ContentSearch: {}", e.what());
        return nullptr;
    }
}

engine::SceneObject* ContentSearch::TemplateOf(engine::World& world, const std::string& file) {
    try {
        return &engine::PrefabTemplate(world, file);
    } catch (const engine::ContentError& e) {
        if (LogEnabled) engine::Log::Warning("ContentSearch: {}", e.what());
        return nullptr;
    }
}

}  // namespace game
