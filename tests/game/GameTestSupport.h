#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Scratch.h"
#include "engine/data/KeyValueStore.h"

namespace game::test {

// The real save store on a fresh file in the test's scratch folder, installed as the process-wide
// store for one test and removed with it.
class TempSave {
public:
    TempSave() {
        _path = testenv::ScratchPath("save.db");
        Remove();
        engine::SetSaveStore(engine::KeyValueStore::Open(_path));
    }
    ~TempSave() {
        engine::SetSaveStore(nullptr);
        Remove();
    }
    TempSave(const TempSave&) = delete;
    TempSave& operator=(const TempSave&) = delete;

    engine::KeyValueStore& store() { return engine::SaveStore(); }

private:
    void Remove() {
        std::error_code ec;
        // The empty suffix is the database itself; the other two are the side files SQLite keeps
        // next to it. The error_code overload does not throw on a file system failure, which
        // matters because the destructor runs this too.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(_path + suffix, ec);
    }
    std::string _path;
};

}  // namespace game::test

#include <memory>
#include <variant>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace game::test {

// Sets one declared field of a component, as a scene file would: references to scene objects
// or to the component of the wanted type on them, numbers, flags, assets and object lists.
// A field of a nested group is named by its path, "group.field".
class FieldSetter final : public engine::FieldVisitor {
public:
    using Value = std::variant<bool, int, float, engine::SceneObject*,
                               std::shared_ptr<engine::Asset>, std::vector<engine::SceneObject*>>;
    FieldSetter(std::string name, Value value) : _name(std::move(name)), _value(std::move(value)) {}
    bool found = false;

    void Bool(std::string_view n, bool& v) override { Take(n, v); }
    void Int(std::string_view n, int& v) override { Take(n, v); }
    void Float(std::string_view n, float& v) override { Take(n, v); }
    void ObjectRef(std::string_view n, engine::ObjPtr<engine::SceneObject>& v) override {
        engine::SceneObject* o = nullptr;
        if (Take(n, o)) v = o;
    }
    void ComponentRef(std::string_view n, engine::ObjPtr<engine::Component>& v,
                      const std::type_info&,
                      engine::Component* (*find)(const engine::SceneObject&)) override {
        engine::SceneObject* o = nullptr;
        if (Take(n, o)) v = o ? find(*o) : nullptr;
    }
    void AssetRefField(std::string_view n, std::shared_ptr<engine::Asset>& v, const std::type_info&,
                       bool (*)(const engine::Asset&)) override {
        Take(n, v);
    }
    void List(std::string_view n, engine::ListAccess& list) override {
        std::vector<engine::SceneObject*> objects;
        if (!Take(n, objects)) return;
        list.resize(objects.size());
        for (size_t i = 0; i < objects.size(); ++i) {
            FieldSetter element("", objects[i]);
            list.visitElement(element, i);
        }
    }
    void BeginGroup(std::string_view n) override {
        _groups.push_back(_path.size());
        _path.append(n).append(".");
    }
    void EndGroup() override {
        _path.resize(_groups.back());
        _groups.pop_back();
    }

private:
    // Matches on the full path and on the exact type held, without conversion: an int offered to a
    // float field is refused, so callers must write 10.0f and not 10.
    template <class T>
    bool Take(std::string_view n, T& out) {
        if (_name != _path + std::string(n) || !std::holds_alternative<T>(_value)) return false;
        out = std::get<T>(_value);
        found = true;
        return true;
    }

    std::string _name;
    Value _value;
    std::string _path;            // the enclosing groups, "a.b."
    std::vector<size_t> _groups;  // _path's length outside each open group
};

template <class C>
void SetField(C& component, const std::string& name, FieldSetter::Value value) {
    FieldSetter setter(name, std::move(value));
    component.Fields(setter);
    // A fatal assertion leaves only this helper; the calling test carries on after it.
    ASSERT_TRUE(setter.found) << "no field " << name;
}

}  // namespace game::test
