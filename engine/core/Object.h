#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace engine {

class Object;

namespace detail {
// Process-wide table of live objects: a handle is a (slot, generation) pair, so a handle to a
// destroyed object reads as empty even after its slot has been reused.
bool HandleAlive(uint32_t index, uint32_t generation);
Object* HandleTarget(uint32_t index, uint32_t generation);
}  // namespace detail

// Base of scene objects and components: gives each one an identity that weak handles check.
class Object {
public:
    Object();
    virtual ~Object();
    // A copy is a new object: identity is never copied.
    Object(const Object&);
    Object& operator=(const Object&) { return *this; }

    // What a leak report calls it: its type, and its object's name where it has one.
    virtual std::string Describe() const;

    uint32_t handleIndex() const { return _handleIndex; }
    uint32_t handleGeneration() const { return _handleGeneration; }
    // True once Destroy was called; the object still exists until the end of the frame.
    bool destroyPending() const { return _destroyPending; }

protected:
    friend class World;
    bool _destroyPending = false;

private:
    uint32_t _handleIndex = 0;
    uint32_t _handleGeneration = 0;
};

// A weak handle: reads as empty once its target has been destroyed.
template <class T>
class ObjPtr {
public:
    ObjPtr() = default;
    ObjPtr(std::nullptr_t) {}
    ObjPtr(T* p) { Reset(p); }
    ObjPtr(T& p) { Reset(&p); }
    template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
        ObjPtr(const ObjPtr<U>& other) {
        Reset(other.Get());
    }

    T* Get() const { return _ptr && detail::HandleAlive(_index, _generation) ? _ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset(T* p = nullptr) {
        _ptr = p;
        if (p) {
            _index = p->handleIndex();
            _generation = p->handleGeneration();
        } else {
            _index = _generation = 0;
        }
    }

    friend bool operator==(const ObjPtr& a, const ObjPtr& b) { return a.Get() == b.Get(); }
    friend bool operator==(const ObjPtr& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const ObjPtr& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    T* _ptr = nullptr;
    uint32_t _index = 0;
    uint32_t _generation = 0;
};

// True when the handle's target exists: the engine's existence test.
template <class T>
bool Alive(const ObjPtr<T>& p) {
    return p.Get() != nullptr;
}

}  // namespace engine
