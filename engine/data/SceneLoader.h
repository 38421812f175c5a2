#pragma once

// Scene and prefab files, and the build list that numbers the scenes.
//
// A scene file is {"objects": [entry, ...]}. An object entry:
//     {"id": 7, "name": "Crate", "tag": "Item", "layer": 6, "active": true, "parent": 3,
//      "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z] or s,
//      "surviveSceneLoads": false,
//      "components": [{"type": "Health", "enabled": true, "fields": {"_hp": 10}}],
//      "children": [entry, ...]}
// Every key is optional; ids (numbers or strings) are unique within one file and are what
// "parent" and references name. A prefab file has the same form with exactly one root object. A
// prefab placed in a scene is an entry with "prefab": "prefabs/Crate.json": its own keys
// override the prefab root's name, tag, layer, activity and placement, and
//     "overrides": [{"path": "Lid", "active": false, "position": [...],
//                    "components": [{"type": "Health", "fields": {"_hp": 3}}]}]
// change objects inside it ("path" is a child path from the prefab root; absent means the root).
//
// Field values by kind: numbers, bools, strings; vectors as lists; rotations as Euler degrees;
// colours as [r, g, b(, a)] or "#RRGGBB(AA)"; enums by value name; lists as lists; nested
// structs as objects; references to objects and components as an id, {"object": id,
// "path": "child/path"} or {"prefab": "prefabs/X.json"} (the prefab's template, see
// PrefabTemplate), null for none; assets as a content path; button bindings as
// {"object": ref, "component": "Type", "operation": "Name", "argument": value}. A number beyond
// what its field holds, or outside the bounds a field declares (counts of loot and particles),
// is an error naming the file, object, component and field.

#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Content.h"

namespace engine {

// Scene index -> scene file. The file: {"scenes": ["scenes/Boot.json",
// {"name": "Level1", "file": "scenes/Level1.json"}, ...]}; a plain path is named after its file.
struct BuildList {
    struct Scene {
        std::string name;
        std::string file;
    };
    std::vector<Scene> scenes;
    std::string file;  // the content path it was read from; "" when made in code

    static BuildList Load(const std::string& contentPath = "build.json");  // throws ContentError
    int IndexOf(std::string_view name) const;                              // -1 when absent
};

// The documents of one scene load: the scene file and every prefab file it names, parsed.
// Reading touches no world, so it may run on any thread.
struct SceneSource {
    std::string path;
    std::shared_ptr<const nlohmann::json> scene;
    std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>> prefabs;

    // Throws ContentError when the scene file is missing or not JSON. Prefab files that cannot
    // be read are left for the builder, which reports them where they are placed. `progress`
    // hears (files read, files known so far) after each file.
    static SceneSource Read(const std::string& path,
                            const std::function<void(int, int)>& progress = {},
                            const std::atomic<bool>* cancel = nullptr);
};

// Builds a scene's objects under an inactive parent, a few entries at a time if wanted; Finish
// fills every field once all objects exist. Nothing wakes until the caller moves the roots out.
// Main thread; throws ContentError.
class SceneBuilder {
public:
    SceneBuilder(World& world, SceneSource source, Transform& stagingParent);
    ~SceneBuilder();
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    // Creates up to `budget` more object entries of the file; true when all exist.
    bool Step(int budget);
    void Finish();
    float fraction() const;  // share of the file's entries created
    const std::vector<SceneObject*>& roots() const;
    // Objects whose entries ask to survive scene loads (marked once they are out of staging).
    const std::vector<SceneObject*>& surviving() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// A prefab's template: its tree built once per world, parked under the inactive root object
// "Prefab Templates" that survives scene loads, so nothing of it runs. Instantiate clones it
// awake. Throws ContentError.
SceneObject& PrefabTemplate(World& world, const std::string& path);
SceneObject& InstantiatePrefab(World& world, const std::string& path, Transform* parent = nullptr);

// Builds a whole scene file into the world at once, woken in one activation batch, next to what
// is already there (the scene manager replaces scenes). Returns its root objects.
std::vector<SceneObject*> LoadSceneFile(World& world, const std::string& path);

// Builds a scene file as a load would, without waking anything, and throws it away: throws the
// ContentError the load would throw. `inspect` runs once the scene is built in the world, with
// the prefab templates it uses, before it goes.
void CheckSceneFile(World& world, const std::string& path,
                    const std::function<void()>& inspect = {});

namespace detail {
// Moves built roots out of staging in one activation batch and marks the surviving ones.
void ActivateBuilt(World& world, SceneBuilder& builder);
// A new inactive staging root for a build.
SceneObject& CreateStaging(World& world, const std::string& name);
}  // namespace detail

}  // namespace engine
