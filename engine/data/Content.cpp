#include "engine/data/Content.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "engine/core/ProcessState.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/FieldLoader.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::mutex g_rootMutex;  // the root is read by background loads
struct Root {
    std::string directory = "content";
};

// Content nested deeper than this is refused before any of it is built, so every walk over a
// document (field loading, the prefab search, the scene builder) stays within a fixed depth
// whatever the file holds. The game's own files nest less than 20 levels.
constexpr int MaxNesting = 256;

// Where `text` first opens an array or object deeper than MaxNesting, as "line L, column C"; ""
// when it never does. Brackets inside strings do not count.
std::string TooDeep(std::string_view text) {
    int depth = 0;
    int line = 1;
    size_t lineStart = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '\n') {
            ++line;
            lineStart = i + 1;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxNesting)
                return "line " + std::to_string(line) + ", column " +
                       std::to_string(i - lineStart + 1);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return "";
}

}  // namespace

void SetContentRoot(std::string directory) {
    {
        std::lock_guard lock(g_rootMutex);
        std::string& root = ProcessWide<Root>().directory;
        if (root == directory) return;
        root = std::move(directory);
    }
    // Assets are cached by content path, which names another file under another root.
    AssetLibrary::Instance().Clear();
}

std::string ContentRoot() {
    std::lock_guard lock(g_rootMutex);
    return ProcessWide<Root>().directory;
}

std::string ContentPathProblem(const std::string& contentPath) {
    if (contentPath.empty()) return "empty content path";
    fs::path p(contentPath);
    if (p.is_absolute()) return "content path '" + contentPath + "' is absolute";
    // Refuses ".." anywhere, even where the path would stay inside: "a/../b.json" is a problem
    // too.
    for (const auto& part : p)
        if (part == "..") return "content path '" + contentPath + "' leaves the content folder";
    return "";
}

std::string ContentFilePath(const std::string& contentPath) {
    std::string problem = ContentPathProblem(contentPath);
    if (!problem.empty()) throw ContentError(contentPath + ": " + problem);
    return (fs::path(ContentRoot()) / contentPath).string();
}

bool ContentFileExists(const std::string& contentPath) {
    if (!ContentPathProblem(contentPath).empty()) return false;
    std::error_code ec;
    // The error_code overload makes a file system error count as "not there" instead of throwing.
    return fs::is_regular_file(fs::path(ContentRoot()) / contentPath, ec);
}

std::shared_ptr<const nlohmann::json> ReadContentDocument(const std::string& contentPath) {
    std::string file = ContentFilePath(contentPath);
    std::ifstream in(file, std::ios::binary);
    if (!in || !ContentFileExists(contentPath))
        throw ContentError(contentPath + ": missing file (looked for '" + file + "')");
    std::ostringstream text;
    text << in.rdbuf();
    std::string body = text.str();
    if (const std::string at = TooDeep(body); !at.empty())
        throw ContentError(contentPath + ": " + at + ": nested deeper than " +
                           std::to_string(MaxNesting) + " levels");
    // A key given twice would otherwise keep only its last value without a word.
    std::vector<std::set<std::string>> keys;
    std::string duplicate;
    auto check = [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (event == Event::object_start) {
            keys.emplace_back();
        } else if (event == Event::object_end) {
            keys.pop_back();
        } else if (event == Event::key && !keys.empty() && duplicate.empty()) {
            if (!keys.back().insert(parsed.get<std::string>()).second)
                duplicate = parsed.get<std::string>();
        }
        return true;
    };
    try {
        auto doc = std::make_shared<const nlohmann::json>(
            nlohmann::json::parse(detail::MarkOverflowingNumbers(std::move(body)), check));
        if (!duplicate.empty())
            throw ContentError(contentPath + ": the key '" + duplicate +
                               "' appears twice in one object");
        return doc;
    } catch (const nlohmann::json::parse_error& e) {
        throw ContentError(contentPath + ": not valid JSON: " + e.what());
    } catch (const nlohmann::json::exception& e) {
        throw ContentError(contentPath + ": " + e.what());
    }
}

AssetLibrary& AssetLibrary::Instance() {
    return ProcessWide<AssetLibrary>();
}

bool AssetLibrary::IsLoaded(const std::string& path) const {
    // Must build the key just as Load does: "a/./b.json" and "a/b.json" are one asset.
    return _assets.count(fs::path(path).lexically_normal().string()) != 0;
}

void AssetLibrary::Clear() {
    // A later Load of the same path builds a new object, distinct from any still held elsewhere.
    _assets.clear();
}

std::shared_ptr<Asset> AssetLibrary::Load(const std::string& path, const std::type_info* expected,
                                          bool (*isA)(const Asset&),
                                          const std::string& referencedFrom) {
    std::string key = fs::path(path).lexically_normal().string();
    const ComponentRegistry& registry = ComponentRegistry::Instance();
    // An asset of another type than asked for is an error of the asking side.
    auto checked = [&](std::shared_ptr<Asset> a) {
        if (!isA || isA(*a)) return a;
        auto nameOf = [&](const std::type_info& t) {
            const AssetTypeEntry* e = registry.FindAssetType(t);
            return e ? e->name : DemangledName(t);
        };
        const Asset& asset = *a;
        std::string held = nameOf(typeid(asset));
        std::string wanted = expected ? nameOf(*expected) : std::string("another type");
        if (referencedFrom.empty())
            throw ContentError(key + ": wrong kind: the file holds " + held + ", not " + wanted);
        throw ContentError(referencedFrom + ": wrong kind: '" + key + "' holds " + held +
                           ", the field takes " + wanted);
    };
    if (auto it = _assets.find(key); it != _assets.end()) return checked(it->second);

    detail::ContentContext context{key, "", "", referencedFrom};
    if (_loading.count(key)) context.Fail("", "the asset refers back to itself");
    std::shared_ptr<const nlohmann::json> doc;
    try {
        doc = ReadContentDocument(key);
    } catch (const ContentError& e) {
        if (referencedFrom.empty()) throw;
        throw ContentError(std::string(e.what()) + " (referenced from " + referencedFrom + ")");
    }
    if (!doc->is_object())
        context.Fail("", "an asset file is an object {\"type\": ..., \"fields\": {...}}");
    for (const auto& [k, v] : doc->items())
        if (k != "type" && k != "fields")
            context.Fail("", "unknown key '" + k + "' (an asset file has type and fields)");

    const AssetTypeEntry* type = nullptr;
    if (auto t = doc->find("type"); t != doc->end()) {
        if (!t->is_string()) context.Fail("", "wrong kind: \"type\" is a registered asset name");
        type = registry.FindAssetType(t->get<std::string>());
        if (!type) context.Fail("", "unknown asset type '" + t->get<std::string>() + "'");
    } else if (expected) {
        type = registry.FindAssetType(*expected);
        if (!type)
            context.Fail("", "no \"type\", and " + DemangledName(*expected) +
                                 " is not a registered asset type");
    } else {
        context.Fail("", "no \"type\"");
    }
    context.owner = "asset '" + type->name + "'";
    if (!type->make) context.Fail("", "the type cannot be made from content");

    std::shared_ptr<Asset> asset = checked(type->make());
    asset->_assetPath = key;
    static const nlohmann::json noFields = nlohmann::json::object();
    auto fields = doc->find("fields");
    _loading.insert(key);
    try {
        detail::LoadFields(fields == doc->end() ? noFields : *fields, context, nullptr,
                           [&](FieldVisitor& f) { type->fields(*asset, f); });
    } catch (...) {
        _loading.erase(key);
        throw;
    }
    _loading.erase(key);
    _assets.emplace(key, asset);
    return asset;
}

}  // namespace engine
