#include "engine/data/SceneLoader.h"

#include <deque>
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/ProcessState.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/FieldLoader.h"
#include "engine/data/SceneFiles.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using detail::CheckKeys;
using detail::ContentContext;
using detail::Fail;
using detail::Json;
using detail::NormalPath;
using detail::TemplateFor;

void FindPrefabPaths(const Json& document, std::vector<std::string>& out) {
    std::vector<const Json*> open{&document};
    while (!open.empty()) {
        const Json& j = *open.back();
        open.pop_back();
        if (j.is_object()) {
            for (const auto& [key, value] : j.items()) {
                if (key == "prefab" && value.is_string())
                    out.push_back(value.get<std::string>());
                else if (value.is_structured())
                    open.push_back(&value);
            }
        } else if (j.is_array()) {
            for (const auto& v : j)
                if (v.is_structured()) open.push_back(&v);
        }
    }
}

// Templates live per world under one inactive root that survives scene loads.
struct TemplateStore {
    // Parent of this world's templates; TemplateFor makes it on first need.
    ObjPtr<SceneObject> holder;
    // Keyed by normalised path. An entry is added before the template's fields are loaded.
    std::unordered_map<std::string, ObjPtr<SceneObject>> templates;
};
struct Templates {
    std::unordered_map<World*, TemplateStore> byWorld;
};

}  // namespace

std::string detail::NormalPath(const std::string& path) {
    return fs::path(path).lexically_normal().string();
}

void detail::Fail(const std::string& file, const std::string& objectPath,
                  const std::string& problem) {
    ContentContext{file, objectPath, "", ""}.Fail("", problem);
}

void detail::CheckKeys(const Json& j, std::initializer_list<const char*> allowed,
                       const std::string& file, const std::string& objectPath,
                       const std::string& what) {
    for (const auto& [key, value] : j.items()) {
        bool ok = false;
        for (const char* a : allowed)
            ok = ok || key == a;
        if (ok) continue;
        std::string list;
        for (const char* a : allowed)
            list += (list.empty() ? "" : ", ") + std::string(a);
        Fail(file, objectPath,
             "unknown key '" + key + "' in " + what + " (known keys: " + list + ")");
    }
}

bool detail::IdKey(const Json& v, std::string& out) {
    if (v.is_number_integer()) {
        out = v.dump();
        return true;
    }
    if (v.is_string()) {
        out = v.get<std::string>();
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ build list

BuildList BuildList::Load(const std::string& contentPath) {
    auto doc = ReadContentDocument(contentPath);
    if (!doc->is_object() || !doc->contains("scenes") || !(*doc)["scenes"].is_array())
        Fail(contentPath, "", "a build list is {\"scenes\": [...]}");
    CheckKeys(*doc, {"scenes"}, contentPath, "", "the build list");
    BuildList list;
    list.file = contentPath;
    const Json& scenes = (*doc)["scenes"];
    for (size_t i = 0; i < scenes.size(); ++i) {
        const Json& s = scenes[i];
        std::string where = "scene " + std::to_string(i);
        Scene scene;
        if (s.is_string()) {
            scene.file = s.get<std::string>();
        } else if (s.is_object()) {
            CheckKeys(s, {"name", "file"}, contentPath, "", where);
            if (!s.contains("file") || !s["file"].is_string())
                Fail(contentPath, "", where + ": \"file\" is a content path");
            scene.file = s["file"].get<std::string>();
            if (s.contains("name")) {
                if (!s["name"].is_string()) Fail(contentPath, "", where + ": \"name\" is a string");
                scene.name = s["name"].get<std::string>();
            }
        } else {
            Fail(contentPath, "", where + ": expected a path or {\"name\", \"file\"}");
        }
        if (std::string p = ContentPathProblem(scene.file); !p.empty())
            Fail(contentPath, "", where + ": " + p);
        if (scene.name.empty()) scene.name = fs::path(scene.file).stem().string();
        if (list.IndexOf(scene.name) >= 0)
            Fail(contentPath, "", where + ": a second scene named '" + scene.name + "'");
        list.scenes.push_back(std::move(scene));
    }
    return list;
}

// Returns -1 for an unknown name; Load uses that to detect duplicates.
int BuildList::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].name == name) return static_cast<int>(i);
    return -1;
}

// ------------------------------------------------------------------ reading

SceneSource SceneSource::Read(const std::string& path,
                              const std::function<void(int, int)>& progress,
                              const std::atomic<bool>* cancel) {
    // An unreadable scene file throws from here, while an unreadable prefab is left out of the
    // result and reported only when the builder needs it.
    SceneSource src;
    src.path = NormalPath(path);
    src.scene = ReadContentDocument(src.path);
    std::vector<std::string> queue;
    FindPrefabPaths(*src.scene, queue);
    std::set<std::string> seen;
    int read = 1;
    // The total grows as prefabs mention more prefabs. A scene with three mentions reports 1 of 4;
    // if the first of them mentions two others, the next call reports 2 of 6.
    if (progress) progress(read, read + static_cast<int>(queue.size()));
    while (!queue.empty()) {
        // Cancelling returns what has been read so far without marking it as partial. The caller
        // has to check its own flag before building from it.
        if (cancel && cancel->load()) break;
        std::string p = NormalPath(queue.back());
        queue.pop_back();
        // Reading a path once also ends the walk when prefabs mention each other in a circle.
        // Skipped repeats do not count as read.
        if (!seen.insert(p).second) continue;
        try {
            auto doc = ReadContentDocument(p);
            FindPrefabPaths(*doc, queue);
            src.prefabs.emplace(p, std::move(doc));
        } catch (const ContentError&) {
            // Reported by the builder, where the prefab is placed.
        }
        ++read;
        if (progress) progress(read, read + static_cast<int>(queue.size()));
    }
    return src;
}

// ------------------------------------------------------------------ templates and loading

SceneObject& detail::TemplateFor(World& world, const std::string& rawPath,
                                 const SceneSource* docs) {
    std::string path = NormalPath(rawPath);
    TemplateStore& store = ProcessWide<Templates>().byWorld[&world];
    if (!store.holder) {
        SceneObject& holder = world.CreateObject("Prefab Templates");
        holder.SetActive(false);
        holder.SetHideFlags(HideFlags::HideAndDontSave);
        holder.MarkSurviveSceneLoads();
        store.holder = &holder;
        store.templates.clear();
    }
    if (auto it = store.templates.find(path); it != store.templates.end() && it->second)
        return *it->second;

    SceneSource src;
    src.path = path;
    if (docs) {
        src.prefabs = docs->prefabs;
        if (auto it = docs->prefabs.find(path); it != docs->prefabs.end()) src.scene = it->second;
    }
    if (!src.scene) src.scene = ReadContentDocument(path);
    SceneBuilder builder(world, std::move(src), store.holder->transform());
    try {
        builder.Step(1 << 30);
        if (builder.roots().size() != 1)
            Fail(path, "",
                 "a prefab file holds exactly one root object, found " +
                     std::to_string(builder.roots().size()));
        // Known before its fields load, so the prefab may refer to itself.
        store.templates[path] = builder.roots()[0];
        builder.Finish();
    } catch (...) {
        store.templates.erase(path);
        for (SceneObject* root : builder.roots())
            world.Destroy(*root);
        throw;
    }
    return *builder.roots()[0];
}

// Returns the shared original, so a change to it shows in instances made from then on. Use
// InstantiatePrefab for an object of one's own.
SceneObject& PrefabTemplate(World& world, const std::string& path) {
    return TemplateFor(world, path, nullptr);
}

SceneObject& InstantiatePrefab(World& world, const std::string& path, Transform* parent) {
    return world.Instantiate(PrefabTemplate(world, path), parent);
}

// Gives a load an inactive place to build in. The caller destroys it, after ActivateBuilt on
// success or with the half-built objects on failure.
SceneObject& detail::CreateStaging(World& world, const std::string& name) {
    SceneObject& staging = world.CreateObject(name);
    staging.SetActive(false);
    staging.SetHideFlags(HideFlags::HideAndDontSave);
    staging.MarkSurviveSceneLoads();  // not swept away by the load it stages
    return staging;
}

// Call it after Finish, so that no object leaves the inactive parent before its fields are loaded.
// The batch spans the whole function, so the roots are all moved and the surviving objects marked
// before it closes.
void detail::ActivateBuilt(World& world, SceneBuilder& builder) {
    World::ActivationBatch batch(world);
    for (SceneObject* root : builder.roots())
        root->transform().SetParent(nullptr, false);
    for (SceneObject* o : builder.surviving())
        o->MarkSurviveSceneLoads();
}

void CheckSceneFile(World& world, const std::string& path, const std::function<void()>& inspect) {
    SceneObject& staging = detail::CreateStaging(world, "Checking " + path);
    try {
        SceneBuilder builder(world, SceneSource::Read(path), staging.transform());
        builder.Finish();
        if (inspect) inspect();
    } catch (...) {
        world.Destroy(staging);
        throw;
    }
    world.Destroy(staging);
}

// Reads, builds and activates in one call. It adds to what the world holds and removes nothing but
// its own staging object.
std::vector<SceneObject*> LoadSceneFile(World& world, const std::string& path) {
    SceneObject& staging = detail::CreateStaging(world, "Loading " + path);
    try {
        SceneBuilder builder(world, SceneSource::Read(path), staging.transform());
        builder.Finish();
        // The roots must leave staging before it is destroyed, or they would go with it.
        detail::ActivateBuilt(world, builder);
        world.Destroy(staging);
        return builder.roots();
    } catch (...) {
        // Removes the partly built objects together with their parent. Templates completed on the
        // way stay cached for later loads.
        world.Destroy(staging);
        throw;
    }
}

}  // namespace engine
