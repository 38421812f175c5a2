#pragma once

#include "engine/core/Core.h"

// The analytics components' own single-instance base, apart from the game's singleton family
// (game/common/Singleton.h): a second instance logs an error and stays, unregistered.
namespace game::analytics {

template <class T>
class Singleton : public engine::Component {
public:
    // The registered instance, or none; empty once it is destroyed.
    static T* Instance() { return instance.Get(); }
    // True while the registered instance exists.
    static bool IsInitialized() { return static_cast<bool>(instance); }

protected:
    static void SetInstance(T* value) { instance = value; }

    void Create() override {
        if (instance) {
            engine::Log::Error(
                "[Singleton] trying to instantiate a second instance of singleton "
                "class.");
            return;
        }
        instance = static_cast<T*>(this);
    }

    void Start() override { sceneObject().MarkSurviveSceneLoads(); }

    void OnDestroy() override {
        if (instance.Get() == static_cast<T*>(this)) instance.Reset();
    }

private:
    static inline engine::ObjPtr<T> instance;
};

}  // namespace game::analytics
