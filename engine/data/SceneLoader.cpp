#include "engine/data/SceneLoader.h"

#include <deque>
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/ProcessState.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/FieldLoader.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using detail::ContentContext;
using detail::Json;

std::string NormalPath(const std::string& path) {
    return fs::path(path).lexically_normal().string();
}

[[noreturn]] void Fail(const std::string& file, const std::string& objectPath,
                       const std::string& problem) {
    ContentContext{file, objectPath, "", ""}.Fail("", problem);
}

void CheckKeys(const Json& j, std::initializer_list<const char*> allowed, const std::string& file,
               const std::string& objectPath, const std::string& what) {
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

// Ids may be numbers or strings; both name the same slot.
bool IdKey(const Json& v, std::string& out) {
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

void FindPrefabPaths(const Json& j, std::vector<std::string>& out) {
    if (j.is_object()) {
        for (const auto& [key, value] : j.items()) {
            if (key == "prefab" && value.is_string())
                out.push_back(value.get<std::string>());
            else
                FindPrefabPaths(value, out);
        }
    } else if (j.is_array()) {
        for (const auto& v : j)
            FindPrefabPaths(v, out);
    }
}

// Templates live per world under one inactive root that survives scene loads.
struct TemplateStore {
    ObjPtr<SceneObject> holder;
    std::unordered_map<std::string, ObjPtr<SceneObject>> templates;
};
struct Templates {
    std::unordered_map<World*, TemplateStore> byWorld;
};

SceneObject& TemplateFor(World& world, const std::string& path, const SceneSource* docs);

}  // namespace

// ------------------------------------------------------------------ build list

BuildList BuildList::Load(const std::string& contentPath) {
    auto doc = ReadContentDocument(contentPath);
    if (!doc->is_object() || !doc->contains("scenes") || !(*doc)["scenes"].is_array())
        Fail(contentPath, "", "a build list is {\"scenes\": [...]}");
    CheckKeys(*doc, {"scenes"}, contentPath, "", "the build list");
    BuildList list;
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

int BuildList::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].name == name) return static_cast<int>(i);
    return -1;
}

// ------------------------------------------------------------------ reading

SceneSource SceneSource::Read(const std::string& path,
                              const std::function<void(int, int)>& progress,
                              const std::atomic<bool>* cancel) {
    SceneSource src;
    src.path = NormalPath(path);
    src.scene = ReadContentDocument(src.path);
    std::vector<std::string> queue;
    FindPrefabPaths(*src.scene, queue);
    std::set<std::string> seen;
    int read = 1;
    if (progress) progress(read, read + static_cast<int>(queue.size()));
    while (!queue.empty()) {
        if (cancel && cancel->load()) break;
        std::string p = NormalPath(queue.back());
        queue.pop_back();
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

// ------------------------------------------------------------------ building

struct SceneBuilder::Impl {
    struct Scope {
        std::string file;
        std::unordered_map<std::string, SceneObject*> ids;
    };
    struct Entry {
        const Json* json;
        int nestParent;
        SceneObject* made = nullptr;
        bool building = false;
    };
    struct FileBuild {
        std::string file;
        Scope* scope = nullptr;
        Transform* parent = nullptr;
        std::vector<Entry> entries;
        std::unordered_map<std::string, int> idToEntry;
        std::vector<SceneObject*> roots;
    };
    struct FieldJob {
        Component* component;
        const ComponentTypeEntry* type;
        const Json* fields;
        Scope* scope;
        std::string file;
    };

    // References of one file: ids of that file, child paths, prefab templates.
    class Resolver final : public detail::ReferenceResolver {
    public:
        Resolver(Impl& impl, Scope& scope) : _impl(impl), _scope(scope) {}
        SceneObject* Resolve(const Json& v, std::string& problem) override {
            std::string id;
            if (IdKey(v, id)) return ById(id, problem);
            if (!v.is_object()) {
                problem =
                    "wrong kind: expected an object id, {\"object\": id, \"path\": ...} or "
                    "{\"prefab\": path}, got " +
                    detail::KindOf(v);
                return nullptr;
            }
            for (const auto& [key, value] : v.items()) {
                if (key != "object" && key != "path" && key != "prefab") {
                    problem = "unknown key '" + key + "' in a reference (object, path, prefab)";
                    return nullptr;
                }
            }
            SceneObject* base = nullptr;
            if (v.contains("object") == v.contains("prefab")) {
                problem = "a reference names either \"object\" or \"prefab\"";
                return nullptr;
            }
            if (v.contains("object")) {
                if (!IdKey(v["object"], id)) {
                    problem = "wrong kind: \"object\" is an id, got " + detail::KindOf(v["object"]);
                    return nullptr;
                }
                base = ById(id, problem);
            } else {
                if (!v["prefab"].is_string()) {
                    problem = "wrong kind: \"prefab\" is a content path";
                    return nullptr;
                }
                std::string path = v["prefab"].get<std::string>();
                if (std::string p = ContentPathProblem(path); !p.empty()) {
                    problem = p;
                    return nullptr;
                }
                if (!_impl.source.prefabs.count(NormalPath(path)) && !ContentFileExists(path)) {
                    problem = "missing file '" + path + "'";
                    return nullptr;
                }
                base = &TemplateFor(_impl.world, path, &_impl.source);
            }
            if (!base || !v.contains("path")) return base;
            if (!v["path"].is_string()) {
                problem = "wrong kind: \"path\" is a child path \"a/b\"";
                return nullptr;
            }
            std::string childPath = v["path"].get<std::string>();
            Transform* t = base->transform().Find(childPath);
            if (!t) {
                problem = "dangling reference: object '" + base->name() + "' has no child '" +
                          childPath + "'";
                return nullptr;
            }
            return &t->sceneObject();
        }

    private:
        SceneObject* ById(const std::string& id, std::string& problem) {
            auto it = _scope.ids.find(id);
            if (it != _scope.ids.end()) return it->second;
            problem = "dangling reference: no object with id '" + id + "' in " + _scope.file;
            return nullptr;
        }
        Impl& _impl;
        Scope& _scope;
    };

    Impl(World& w, SceneSource s, Transform& staging)
        : world(w), source(std::move(s)), stagingParent(&staging) {
        Scope& scope = scopes.emplace_back();
        scope.file = source.path;
        top = Flatten(source.path, *source.scene, scope, staging);
    }

    FileBuild Flatten(const std::string& file, const Json& doc, Scope& scope, Transform& parent) {
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
            Fail(file, "", "a scene or prefab file is {\"objects\": [...]}");
        CheckKeys(doc, {"objects"}, file, "", "the file");
        FileBuild fb;
        fb.file = file;
        fb.scope = &scope;
        fb.parent = &parent;
        AddEntries(fb, doc["objects"], -1);
        return fb;
    }

    void AddEntries(FileBuild& fb, const Json& list, int nestParent) {
        for (const Json& e : list) {
            if (!e.is_object())
                Fail(fb.file, "", "an object entry is {...}, got " + detail::KindOf(e));
            int index = static_cast<int>(fb.entries.size());
            fb.entries.push_back({&e, nestParent});
            if (auto id = e.find("id"); id != e.end()) {
                std::string key;
                if (!IdKey(*id, key))
                    Fail(fb.file, EntryName(e), "wrong kind: \"id\" is a number or a string");
                if (!fb.idToEntry.emplace(key, index).second)
                    Fail(fb.file, EntryName(e), "a second object with id '" + key + "'");
            }
            if (auto children = e.find("children"); children != e.end()) {
                if (!children->is_array())
                    Fail(fb.file, EntryName(e), "wrong kind: \"children\" is a list of entries");
                AddEntries(fb, *children, index);
            }
        }
    }

    static std::string EntryName(const Json& e) {
        if (auto n = e.find("name"); n != e.end() && n->is_string()) return n->get<std::string>();
        if (auto p = e.find("prefab"); p != e.end() && p->is_string())
            return fs::path(p->get<std::string>()).stem().string();
        if (auto id = e.find("id"); id != e.end()) return "#" + id->dump();
        return "SceneObject";
    }

    // The object's path among what this load built ("Island/House/Roof").
    std::string PathOf(const SceneObject& o) const {
        std::string path = o.name();
        for (const Transform* t = o.transform().parent(); t && t != stagingParent; t = t->parent())
            path = t->sceneObject().name() + "/" + path;
        return path;
    }
    std::string PathUnder(Transform* parent, const std::string& name) const {
        return parent && parent != stagingParent ? PathOf(parent->sceneObject()) + "/" + name
                                                 : name;
    }

    SceneObject* CreateEntry(FileBuild& fb, int index) {
        Entry& e = fb.entries[index];
        if (e.made) return e.made;
        const Json& j = *e.json;
        if (e.building) Fail(fb.file, EntryName(j), "the object is its own ancestor (\"parent\")");
        e.building = true;
        bool isPrefab = j.contains("prefab");
        Transform* parent = fb.parent;
        if (e.nestParent >= 0) {
            parent = &CreateEntry(fb, e.nestParent)->transform();
        } else if (auto p = j.find("parent"); p != j.end() && !p->is_null()) {
            std::string key;
            if (!IdKey(*p, key))
                Fail(fb.file, EntryName(j), "wrong kind: \"parent\" is an object id");
            auto it = fb.idToEntry.find(key);
            if (it == fb.idToEntry.end())
                Fail(fb.file, EntryName(j),
                     "dangling reference: \"parent\" names no object with id '" + key + "'");
            parent = &CreateEntry(fb, it->second)->transform();
        }
        std::string where = PathUnder(parent, EntryName(j));
        if (isPrefab) {
            CheckKeys(j,
                      {"id", "prefab", "name", "tag", "layer", "active", "parent", "position",
                       "rotation", "scale", "surviveSceneLoads", "overrides", "children"},
                      fb.file, where, "a prefab entry");
        } else {
            CheckKeys(j,
                      {"id", "name", "tag", "layer", "active", "parent", "position", "rotation",
                       "scale", "surviveSceneLoads", "components", "children"},
                      fb.file, where, "an object entry");
        }

        SceneObject* o;
        if (isPrefab) {
            o = BuildPrefab(fb, j, parent, where);
        } else {
            o = &world.CreateObject(EntryName(j), parent);
            if (auto comps = j.find("components"); comps != j.end()) {
                if (!comps->is_array())
                    Fail(fb.file, where, "wrong kind: \"components\" is a list");
                for (const Json& c : *comps)
                    AddComponent(fb, *o, c);
            }
        }
        ApplyProperties(fb.file, j, *o);
        if (isPrefab) ApplyOverrides(fb, j, *o);
        e.made = o;
        if (parent == fb.parent) fb.roots.push_back(o);
        if (auto id = j.find("id"); id != j.end()) {
            std::string key;
            IdKey(*id, key);
            fb.scope->ids[key] = o;
        }
        return o;
    }

    const ComponentTypeEntry& ComponentType(const std::string& file, const SceneObject& o,
                                            const Json& c) {
        std::string where = PathOf(o);
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
            Fail(file, where, "a component is {\"type\": \"Name\", \"fields\": {...}}");
        std::string name = c["type"].get<std::string>();
        CheckKeys(c, {"type", "enabled", "fields"}, file, where, "component '" + name + "'");
        const ComponentTypeEntry* type = ComponentRegistry::Instance().FindComponentType(name);
        if (!type)
            ContentContext{file, where, "component '" + name + "'", ""}.Fail(
                "", "unknown component type");
        return *type;
    }

    void Configure(const std::string& file, Scope& scope, Component& comp,
                   const ComponentTypeEntry& type, const Json& c) {
        if (auto en = c.find("enabled"); en != c.end()) {
            if (!en->is_boolean())
                ContentContext{file, PathOf(comp.sceneObject()), "component '" + type.name + "'",
                               ""}
                    .Fail("enabled", "wrong kind: expected a bool, got " + detail::KindOf(*en));
            comp.SetEnabled(en->get<bool>());
        }
        if (auto f = c.find("fields"); f != c.end())
            jobs.push_back({&comp, &type, &*f, &scope, file});
    }

    void AddComponent(FileBuild& fb, SceneObject& o, const Json& c) {
        const ComponentTypeEntry& type = ComponentType(fb.file, o, c);
        if (!type.add)
            ContentContext{fb.file, PathOf(o), "component '" + type.name + "'", ""}.Fail(
                "", "this type cannot be made from content");
        Configure(fb.file, *fb.scope, *type.add(o), type, c);
    }

    void ApplyProperties(const std::string& file, const Json& j, SceneObject& o) {
        auto field = [&](const char* key) -> const Json* {
            auto it = j.find(key);
            return it == j.end() ? nullptr : &*it;
        };
        auto fail = [&](const char* key, const std::string& problem) {
            ContentContext{file, PathOf(o), "", ""}.Fail(key, problem);
        };
        auto wrong = [&](const char* key, const char* expected, const Json& v) {
            fail(key,
                 std::string("wrong kind: expected ") + expected + ", got " + detail::KindOf(v));
        };
        if (const Json* v = field("name")) {
            if (!v->is_string()) wrong("name", "a string", *v);
            o.SetName(v->get<std::string>());
        }
        if (const Json* v = field("tag")) {
            if (!v->is_string()) wrong("tag", "a string", *v);
            o.SetTag(v->get<std::string>());
        }
        if (const Json* v = field("layer")) {
            if (!v->is_number_integer()) wrong("layer", "an integer", *v);
            long long layer = v->get<long long>();
            if (layer < 0 || layer > 31) fail("layer", "layer " + v->dump() + " is outside 0..31");
            o.SetLayer(static_cast<int>(layer));
        }
        if (const Json* v = field("active")) {
            if (!v->is_boolean()) wrong("active", "a bool", *v);
            o.SetActive(v->get<bool>());
        }
        if (const Json* v = field("position")) {
            Vec3 p;
            if (std::string problem = detail::ReadFloats(*v, &p.x, 3); !problem.empty())
                fail("position", problem);
            o.transform().SetLocalPosition(p);
        }
        if (const Json* v = field("rotation")) {
            Quat q;
            if (std::string problem = detail::ReadEuler(*v, q); !problem.empty())
                fail("rotation", problem);
            o.transform().SetLocalRotation(q);
        }
        if (const Json* v = field("scale")) {
            Vec3 s;
            if (std::string problem = detail::ReadScale(*v, s); !problem.empty())
                fail("scale", problem);
            o.transform().SetLocalScale(s);
        }
        if (const Json* v = field("surviveSceneLoads")) {
            if (!v->is_boolean()) wrong("surviveSceneLoads", "a bool", *v);
            if (v->get<bool>()) surviving.push_back(&o);
        }
    }

    SceneObject* BuildPrefab(FileBuild& fb, const Json& j, Transform* parent,
                             const std::string& where) {
        if (!j["prefab"].is_string())
            Fail(fb.file, where, "wrong kind: \"prefab\" is a content path");
        std::string path = j["prefab"].get<std::string>();
        if (std::string p = ContentPathProblem(path); !p.empty()) Fail(fb.file, where, p);
        path = NormalPath(path);
        for (const auto& p : prefabStack)
            if (p == path) Fail(fb.file, where, "prefab '" + path + "' places itself");
        std::shared_ptr<const Json> doc;
        if (auto it = source.prefabs.find(path); it != source.prefabs.end()) {
            doc = it->second;
        } else if (!ContentFileExists(path)) {
            Fail(fb.file, where, "missing file '" + path + "'");
        } else {
            try {
                doc = ReadContentDocument(path);
            } catch (const ContentError& e) {
                Fail(fb.file, where, std::string("prefab: ") + e.what());
            }
            source.prefabs.emplace(path, doc);
        }
        Scope& scope = scopes.emplace_back();
        scope.file = path;
        FileBuild inner = Flatten(path, *doc, scope, *parent);
        prefabStack.push_back(path);
        for (int i = 0; i < static_cast<int>(inner.entries.size()); ++i)
            CreateEntry(inner, i);
        prefabStack.pop_back();
        if (inner.roots.size() != 1)
            ContentContext{path, "", "", ContentContext{fb.file, where, "", ""}.Describe()}.Fail(
                "", "a prefab file holds exactly one root object, found " +
                        std::to_string(inner.roots.size()));
        return inner.roots[0];
    }

    void ApplyOverrides(FileBuild& fb, const Json& j, SceneObject& root) {
        auto list = j.find("overrides");
        if (list == j.end()) return;
        if (!list->is_array()) Fail(fb.file, PathOf(root), "wrong kind: \"overrides\" is a list");
        for (const Json& ov : *list) {
            if (!ov.is_object()) Fail(fb.file, PathOf(root), "an override is {\"path\": ..., ...}");
            CheckKeys(ov,
                      {"path", "name", "tag", "layer", "active", "position", "rotation", "scale",
                       "components"},
                      fb.file, PathOf(root), "an override");
            SceneObject* target = &root;
            if (auto p = ov.find("path"); p != ov.end()) {
                if (!p->is_string())
                    Fail(fb.file, PathOf(root), "wrong kind: an override's \"path\" is \"a/b\"");
                Transform* t = root.transform().Find(p->get<std::string>());
                if (!t)
                    Fail(fb.file, PathOf(root),
                         "override of a missing object: the prefab has no child '" +
                             p->get<std::string>() + "'");
                target = &t->sceneObject();
            }
            ApplyProperties(fb.file, ov, *target);
            auto comps = ov.find("components");
            if (comps == ov.end()) continue;
            if (!comps->is_array())
                Fail(fb.file, PathOf(*target), "wrong kind: \"components\" is a list");
            for (const Json& c : *comps) {
                const ComponentTypeEntry& type = ComponentType(fb.file, *target, c);
                Component* comp = type.find(*target);
                if (!comp)
                    ContentContext{fb.file, PathOf(*target), "component '" + type.name + "'", ""}
                        .Fail("", "override of a missing component: the object has none");
                Configure(fb.file, *fb.scope, *comp, type, c);
            }
        }
    }

    void RunJobs() {
        for (const FieldJob& job : jobs) {
            ContentContext context{job.file, PathOf(job.component->sceneObject()),
                                   "component '" + job.type->name + "'", ""};
            Resolver resolver(*this, *job.scope);
            auto visit = job.type->fields;
            Component* c = job.component;
            detail::LoadFields(*job.fields, context, &resolver, [&](FieldVisitor& f) {
                if (visit) visit(*c, f);
            });
        }
        jobs.clear();
    }

    World& world;
    SceneSource source;
    Transform* stagingParent;
    std::deque<Scope> scopes;  // deque: jobs hold pointers to scopes
    FileBuild top;
    size_t next = 0;
    std::vector<FieldJob> jobs;
    std::vector<std::string> prefabStack;
    std::vector<SceneObject*> surviving;
};

SceneBuilder::SceneBuilder(World& world, SceneSource source, Transform& stagingParent)
    : _impl(std::make_unique<Impl>(world, std::move(source), stagingParent)) {}

SceneBuilder::~SceneBuilder() = default;

bool SceneBuilder::Step(int budget) {
    auto& top = _impl->top;
    for (int made = 0; made < budget && _impl->next < top.entries.size(); ++made)
        _impl->CreateEntry(top, static_cast<int>(_impl->next++));
    return _impl->next >= top.entries.size();
}

void SceneBuilder::Finish() {
    Step(1 << 30);
    _impl->RunJobs();
}

float SceneBuilder::fraction() const {
    size_t n = _impl->top.entries.size();
    return n == 0 ? 1.0f : static_cast<float>(_impl->next) / static_cast<float>(n);
}

const std::vector<SceneObject*>& SceneBuilder::roots() const {
    return _impl->top.roots;
}

const std::vector<SceneObject*>& SceneBuilder::surviving() const {
    return _impl->surviving;
}

// ------------------------------------------------------------------ templates and loading

namespace {

SceneObject& TemplateFor(World& world, const std::string& rawPath, const SceneSource* docs) {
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

}  // namespace

SceneObject& PrefabTemplate(World& world, const std::string& path) {
    return TemplateFor(world, path, nullptr);
}

SceneObject& InstantiatePrefab(World& world, const std::string& path, Transform* parent) {
    return world.Instantiate(PrefabTemplate(world, path), parent);
}

SceneObject& detail::CreateStaging(World& world, const std::string& name) {
    SceneObject& staging = world.CreateObject(name);
    staging.SetActive(false);
    staging.SetHideFlags(HideFlags::HideAndDontSave);
    staging.MarkSurviveSceneLoads();  // not swept away by the load it stages
    return staging;
}

void detail::ActivateBuilt(World& world, SceneBuilder& builder) {
    World::ActivationBatch batch(world);
    for (SceneObject* root : builder.roots())
        root->transform().SetParent(nullptr, false);
    for (SceneObject* o : builder.surviving())
        o->MarkSurviveSceneLoads();
}

void CheckSceneFile(World& world, const std::string& path) {
    SceneObject& staging = detail::CreateStaging(world, "Checking " + path);
    try {
        SceneBuilder builder(world, SceneSource::Read(path), staging.transform());
        builder.Finish();
    } catch (...) {
        world.Destroy(staging);
        throw;
    }
    world.Destroy(staging);
}

std::vector<SceneObject*> LoadSceneFile(World& world, const std::string& path) {
    SceneObject& staging = detail::CreateStaging(world, "Loading " + path);
    try {
        SceneBuilder builder(world, SceneSource::Read(path), staging.transform());
        builder.Finish();
        detail::ActivateBuilt(world, builder);
        world.Destroy(staging);
        return builder.roots();
    } catch (...) {
        world.Destroy(staging);
        throw;
    }
}

}  // namespace engine
