#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

using EventToken = uint64_t;

// A multicast event raised synchronously in subscription order. Handlers may subscribe or
// unsubscribe during a raise: an unsubscribed handler is not called again, a new one is called
// from the next raise on. Handlers owned by an object are dropped once it is destroyed. Copying
// an event (as when its owner is cloned) gives an event without subscribers.
template <class... Args>
class Event {
public:
    Event() = default;
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }

    EventToken Subscribe(std::function<void(Args...)> fn) { return Add(std::move(fn), nullptr); }

    // Dropped once owner is destroyed.
    EventToken Subscribe(const Object& owner, std::function<void(Args...)> fn) {
        return Add(std::move(fn), &owner);
    }

    template <class T>
    EventToken Subscribe(T* obj, void (T::*method)(Args...)) {
        const Object* owner = nullptr;
        if constexpr (std::is_base_of_v<Object, T>) owner = obj;
        EventToken t = Add([obj, method](Args... args) { (obj->*method)(args...); }, owner);
        Sub& s = *_subs.back();
        s.key = obj;
        StoreMethod(s, method);
        return t;
    }

    void Unsubscribe(EventToken token) {
        for (auto& s : _subs) {
            if (!s->removed && s->token == token) {
                Remove(*s);
                return;
            }
        }
    }

    template <class T>
    void Unsubscribe(T* obj, void (T::*method)(Args...)) {
        Sub probe;
        StoreMethod(probe, method);
        for (auto& s : _subs) {
            if (!s->removed && s->key == obj && s->hasMethod && s->method == probe.method) {
                Remove(*s);
                return;
            }
        }
    }

    void Raise(Args... args) {
        ++_raising;
        // Handlers added during this raise sit past `count` and wait for the next one.
        const size_t count = _subs.size();
        for (size_t i = 0; i < count; ++i) {
            // Subscriptions live behind stable pointers, so handlers may grow the list.
            Sub& s = *_subs[i];
            if (s.removed) continue;
            if (s.hasOwner && !s.owner) {
                Remove(s);
                continue;
            }
            s.fn(args...);
        }
        if (--_raising == 0 && _needsCompact) Compact();
    }

    int SubscriberCount() const {
        int n = 0;
        for (const auto& s : _subs)
            if (!s->removed && (!s->hasOwner || s->owner)) ++n;
        return n;
    }

    void Clear() {
        for (auto& s : _subs)
            s->removed = true;
        _needsCompact = true;
        if (_raising == 0) Compact();
    }

private:
    struct Sub {
        std::function<void(Args...)> fn;
        ObjPtr<const Object> owner;
        bool hasOwner = false;
        const void* key = nullptr;
        std::array<std::byte, 2 * sizeof(void*)> method{};
        bool hasMethod = false;
        EventToken token = 0;
        bool removed = false;
    };

    template <class M>
    static void StoreMethod(Sub& s, M method) {
        static_assert(sizeof(M) <= sizeof(s.method));
        std::memcpy(s.method.data(), &method, sizeof(M));
        s.hasMethod = true;
    }

    EventToken Add(std::function<void(Args...)> fn, const Object* owner) {
        auto s = std::make_unique<Sub>();
        s->fn = std::move(fn);
        if (owner) {
            s->owner = ObjPtr<const Object>(owner);
            s->hasOwner = true;
        }
        s->token = _nextToken++;
        _subs.push_back(std::move(s));
        return _subs.back()->token;
    }

    void Remove(Sub& s) {
        s.removed = true;
        _needsCompact = true;
        if (_raising == 0) Compact();
    }

    void Compact() {
        std::erase_if(_subs, [](const std::unique_ptr<Sub>& s) { return s->removed; });
        _needsCompact = false;
    }

    std::vector<std::unique_ptr<Sub>> _subs;
    int _raising = 0;
    bool _needsCompact = false;
    EventToken _nextToken = 1;
};

}  // namespace engine
