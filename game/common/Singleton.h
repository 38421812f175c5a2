#pragma once

#include <string>

#include "engine/core/Core.h"

namespace game {

// One process-wide instance per concrete component type T (which derives from SingletonBase<T>
// through Singleton<T> or SingletonAuto<T>). A second live component of the type removes itself
// with a warning; the registered one keeps working. Init runs once per object.
template <class T>
class SingletonBase : public engine::Component {
public:
    SingletonBase() = default;
    // A clone starts uninitialised: Init runs for it when it registers.
    SingletonBase(const SingletonBase& other) : engine::Component(other) {}

protected:
    void Create() override {
        T* self = static_cast<T*>(this);
        if (instance.Get() == self) return;  // registered by a lookup before its creation step
        if (instance) {
            engine::Destroy(*this);
            engine::Log::Warning("Trying to instantiate second instance of {}",
                                 engine::DemangledName(typeid(T)));
            return;
        }
        SetInstance(self);
    }

    void OnDestroy() override {
        if (instance.Get() == static_cast<T*>(this)) SetInstance(nullptr);
    }

    // Sets this object up; overrides call the base first.
    virtual void Init() { initialized = true; }

    static void SetInstance(T* value) {
        instance.Reset(value);
        Initialized = value != nullptr;
        if (!Initialized) return;
        SingletonBase& base = *value;
        if (!base.initialized) base.Init();
    }

    // The registered instance; empty once it is destroyed.
    static inline engine::ObjPtr<T> instance;
    // True while the registered instance exists.
    static inline bool Initialized = false;

private:
    bool initialized = false;
};

// Finds its instance among the loaded scene objects when first asked.
template <class T>
class Singleton : public SingletonBase<T> {
public:
    // Searches again while nothing is registered; absent when no active T exists.
    static T* Instance() {
        using Base = SingletonBase<T>;
        if (!Base::Initialized || !Base::instance) {
            engine::World* world = engine::World::CurrentOrNull();
            Base::SetInstance(world ? world->FindObjectOfType<T>() : nullptr);
        }
        return Base::instance.Get();
    }
};

// Creates its instance, on a scene object of its own that survives scene loads, when first
// asked.
template <class T>
class SingletonAuto : public SingletonBase<T> {
public:
    // Never absent while a world exists.
    static T* Instance() {
        TryInit();
        return SingletonBase<T>::instance.Get();
    }

    static void TryInit() {
        using Base = SingletonBase<T>;
        if (Base::Initialized && Base::instance) return;
        engine::World* world = engine::World::CurrentOrNull();
        if (!world) {
            engine::Log::Error("{}: no world to create the instance in",
                               engine::DemangledName(typeid(T)));
            return;
        }
        std::string name = engine::DemangledName(typeid(T));
        if (auto colons = name.rfind("::"); colons != std::string::npos)
            name = name.substr(colons + 2);
        engine::SceneObject& object = world->CreateObject(name);
        object.MarkSurviveSceneLoads();
        Base::SetInstance(&object.AddComponent<T>());
    }
};

}  // namespace game
