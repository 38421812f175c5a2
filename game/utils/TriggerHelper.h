#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/core/Core.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"

namespace game {

template <class T = void>
class TriggerHelper;

// Fed by a component with its trigger volume's contacts; remembers, per collider, what it found
// there and calls back with it. TriggerHelper<> is the base every helper shares.
template <>
class TriggerHelper<void> {
public:
    explicit TriggerHelper(std::string tag) : Tag(std::move(tag)) {}
    virtual ~TriggerHelper() = default;
    TriggerHelper(const TriggerHelper&) = delete;
    TriggerHelper& operator=(const TriggerHelper&) = delete;

    bool Enabled = true;    // callbacks are made only while true
    const std::string Tag;  // the tag an owner may test with CompareTag

    // Whether the collider's tag is Tag. Entry, stay and exit do not test it: the owner calls
    // this first where it wants the test.
    virtual bool CompareTag(const engine::Collider& collider) const = 0;
    virtual void TriggerStay(engine::Collider& collider) = 0;
    virtual void TriggerEnter(engine::Collider& collider) = 0;
    virtual void TriggerExit(engine::Collider& collider) = 0;
    // Forgets every collider.
    virtual void Clear() = 0;
};

// Remembers the T (a component type, or an interface components implement) found on each
// collider that entered, and raises OnTrigger with it on entry and on every stay contact. The
// owner passes each entry and exit once.
template <class T>
class TriggerHelper : public TriggerHelper<> {
public:
    using TriggerEvent = engine::Event<T*>;

    explicit TriggerHelper(std::string tag, std::function<void(T*)> onTrigger = {})
        : TriggerHelper<>(std::move(tag)) {
        if (onTrigger) OnTrigger.Subscribe(std::move(onTrigger));
    }

    TriggerEvent OnTrigger;

    bool CompareTag(const engine::Collider& collider) const override {
        return collider.sceneObject().tag() == Tag;
    }
    void TriggerEnter(engine::Collider& collider) override {
        T* found = Find(collider.sceneObject());
        if (!found) return;
        Add(collider, found);
        if (Enabled) Trigger(collider, found);
    }
    void TriggerStay(engine::Collider& collider) override {
        auto it = values.find(&collider);
        if (it != values.end() && Enabled) Trigger(collider, it->second);
    }
    void TriggerExit(engine::Collider& collider) override { Remove(collider); }
    void Clear() override { values.clear(); }

    // The colliders inside, each with what was found on it.
    const std::unordered_map<engine::Collider*, T*>& Values() const { return values; }

protected:
    virtual void Add(engine::Collider& collider, T* value) { values.emplace(&collider, value); }
    virtual bool Remove(engine::Collider& collider) { return values.erase(&collider) > 0; }
    virtual void Trigger(engine::Collider&, T* value) { OnTrigger.Raise(value); }

private:
    static T* Find(const engine::SceneObject& object) {
        for (int i = 0; i < object.componentCount(); ++i)
            if (T* found = dynamic_cast<T*>(&object.GetComponentAt(i))) return found;
        return nullptr;
    }

    std::unordered_map<engine::Collider*, T*> values;
};

// A TriggerHelper that calls back for one collider at most once per Interval seconds of game
// time: at its entry, then on the first stay contact after each interval.
template <class T>
class TriggerHelperInterval : public TriggerHelper<T> {
public:
    TriggerHelperInterval(std::string tag, float interval, std::function<void(T*)> onTrigger = {})
        : TriggerHelper<T>(std::move(tag), std::move(onTrigger)), Interval(interval) {}

    const float Interval;

    void Clear() override {
        TriggerHelper<T>::Clear();
        timing.clear();
    }

protected:
    void Add(engine::Collider& collider, T* value) override {
        TriggerHelper<T>::Add(collider, value);
        timing[&collider] = 0.0;
    }
    bool Remove(engine::Collider& collider) override {
        if (!TriggerHelper<T>::Remove(collider)) return false;
        return timing.erase(&collider) > 0;
    }
    void Trigger(engine::Collider& collider, T* value) override {
        const double now = engine::Time::time();
        double& next = timing[&collider];
        if (now < next) return;
        TriggerHelper<T>::Trigger(collider, value);
        next = now + Interval;
    }

private:
    std::unordered_map<engine::Collider*, double> timing;  // next allowed callback per collider
};

}  // namespace game
