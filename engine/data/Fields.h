#pragma once

// Component and asset fields, declared once per type:
//
//     void Fields(engine::FieldVisitor& f) {
//         f("_speed", _speed);
//         f("_target", _target);      // ObjPtr<SceneObject>, ObjPtr<SomeComponent>
//         f("_params", _params);      // AssetRef<SomeAsset>
//     }
//
// One visitor walks them for loading from content, for remapping references after a clone and
// for diagnostics. A type's fields are found by the component registry (ComponentRegistry.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace engine {

// Linear RGBA, each channel 0..1. In content: [r, g, b], [r, g, b, a] or "#RRGGBB[AA]".
struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    friend bool operator==(const Color&, const Color&) = default;
};

// Base of data assets: tuning files loaded once per process and shared by every reference.
class Asset {
public:
    virtual ~Asset() = default;
    // The content path the asset was loaded from ("" for assets made in code).
    const std::string& assetPath() const { return _assetPath; }

private:
    friend class AssetLibrary;
    std::string _assetPath;
};

template <class T>
using AssetRef = std::shared_ptr<T>;

// A button's binding: a public operation of a component, with an optional argument.
struct ButtonBinding {
    ObjPtr<SceneObject> target;
    std::string componentType;  // registered type name
    std::string operation;      // registered operation name
    enum class ArgKind : uint8_t { None, Bool, Int, Float, String } argKind = ArgKind::None;
    bool boolArg = false;
    int intArg = 0;
    float floatArg = 0.0f;
    std::string stringArg;
};

// Names of an enumeration's values, for content and diagnostics. Specialise per enum:
//     template <> struct EnumNames<Anim> { static constexpr std::pair<const char*, int> values[] =
//         {{"None", 0}, {"Bounce", 1}, {"Disappear", 2}}; };
template <class E>
struct EnumNames;

class FieldVisitor;

// The values content may give a number field, both ends included: a count that sizes loops or
// buffers needs them, or a typo of a few zeros stalls or exhausts the game.
//     f("_count", count, engine::Within{0, 10000});
template <class T>
struct Within {
    T min, max;
};
// Spelled out for compilers without deduction for aggregates (the web toolchain's clang).
template <class T>
Within(T, T) -> Within<T>;

// Type-erased access to a list field.
struct ListAccess {
    std::function<size_t()> size;
    std::function<void(size_t)> resize;
    std::function<void(FieldVisitor&, size_t index)> visitElement;  // visits field "" of element
};

// Each kind of field has its call; a visitor overrides the kinds it cares about.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    template <class T>
    void operator()(std::string_view name, T& value);
    template <class T>
    void operator()(std::string_view name, T& value, Within<T> bounds) {
        static_assert(std::is_arithmetic_v<T>, "bounds are for number fields");
        (*this)(name, value);
        Limit(name, static_cast<double>(bounds.min), static_cast<double>(bounds.max));
    }

    virtual void Bool(std::string_view, bool&) {}
    virtual void Int(std::string_view, int&) {}
    virtual void Float(std::string_view, float&) {}
    virtual void String(std::string_view, std::string&) {}
    virtual void Vector2(std::string_view, Vec2&) {}
    virtual void Vector3(std::string_view, Vec3&) {}
    virtual void Vector4(std::string_view, Vec4&) {}
    // Content: Euler degrees [x, y, z].
    virtual void Rotation(std::string_view, Quat&) {}
    virtual void ColorValue(std::string_view, Color&) {}
    virtual void Enum(std::string_view, int&, std::span<const std::pair<const char*, int>>) {}
    virtual void ObjectRef(std::string_view, ObjPtr<SceneObject>&) {}
    // A component of the given type on the referenced object; the function finds it there (or
    // gives nullptr).
    virtual void ComponentRef(std::string_view, ObjPtr<Component>&, const std::type_info&,
                              Component* (*)(const SceneObject&)) {}
    // An asset of the given type or derived from it; the test says whether an asset is one, so
    // a loader can refuse a file of another type instead of leaving the field empty.
    virtual void AssetRefField(std::string_view, std::shared_ptr<Asset>&, const std::type_info&,
                               bool (*)(const Asset&)) {}
    virtual void Button(std::string_view, ButtonBinding&) {}
    // Visiting the elements is up to the visitor (ListAccess::visitElement).
    virtual void List(std::string_view, ListAccess&) {}
    // A plain struct with its own Fields(FieldVisitor&): visited as a nested group.
    virtual void BeginGroup(std::string_view) {}
    virtual void EndGroup() {}
    // After a bounded number field: the loader refuses a value content gave outside min .. max.
    virtual void Limit(std::string_view, double /*min*/, double /*max*/) {}
};

namespace detail {
template <class T>
concept HasFields = requires(T& t, FieldVisitor& f) {
    t.Fields(f);
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsObjPtr : std::false_type {};
template <class T>
struct IsObjPtr<ObjPtr<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsAssetRef : std::false_type {};
template <class T>
struct IsAssetRef<std::shared_ptr<T>> : std::true_type {
    using Target = T;
};
}  // namespace detail

template <class T>
void FieldVisitor::operator()(std::string_view name, T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        Bool(name, value);
    } else if constexpr (std::is_enum_v<T>) {
        int v = static_cast<int>(value);
        Enum(name, v, EnumNames<T>::values);
        value = static_cast<T>(v);
    } else if constexpr (std::is_integral_v<T>) {
        int v = static_cast<int>(value);
        Int(name, v);
        value = static_cast<T>(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        float v = static_cast<float>(value);
        Float(name, v);
        value = static_cast<T>(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        String(name, value);
    } else if constexpr (std::is_same_v<T, Vec2>) {
        Vector2(name, value);
    } else if constexpr (std::is_same_v<T, Vec3>) {
        Vector3(name, value);
    } else if constexpr (std::is_same_v<T, Vec4>) {
        Vector4(name, value);
    } else if constexpr (std::is_same_v<T, Quat>) {
        Rotation(name, value);
    } else if constexpr (std::is_same_v<T, Color>) {
        ColorValue(name, value);
    } else if constexpr (std::is_same_v<T, ButtonBinding>) {
        Button(name, value);
    } else if constexpr (std::is_same_v<T, ObjPtr<SceneObject>>) {
        ObjectRef(name, value);
    } else if constexpr (detail::IsObjPtr<T>::value) {
        using Target = typename detail::IsObjPtr<T>::Target;
        static_assert(std::is_base_of_v<Component, Target>,
                      "references are to objects or components");
        ObjPtr<Component> ref(static_cast<Component*>(value.Get()));
        ComponentRef(name, ref, typeid(Target),
                     [](const SceneObject& o) -> Component* { return o.GetComponent<Target>(); });
        value.Reset(dynamic_cast<Target*>(ref.Get()));
    } else if constexpr (detail::IsAssetRef<T>::value) {
        using Target = typename detail::IsAssetRef<T>::Target;
        static_assert(std::is_base_of_v<Asset, Target>, "asset references are to Asset types");
        std::shared_ptr<Asset> ref = value;
        AssetRefField(name, ref, typeid(Target),
                      [](const Asset& a) { return dynamic_cast<const Target*>(&a) != nullptr; });
        value = std::dynamic_pointer_cast<Target>(ref);
    } else if constexpr (detail::IsVector<T>::value) {
        ListAccess access{
            [&value] { return value.size(); },
            [&value](size_t n) { value.resize(n); },
            [&value](FieldVisitor& f, size_t i) {
                if constexpr (std::is_same_v<typename T::value_type, bool>) {
                    bool b = value[i];
                    f("", b);
                    value[i] = b;
                } else {
                    f("", value[i]);
                }
            },
        };
        List(name, access);
    } else if constexpr (detail::HasFields<T>) {
        BeginGroup(name);
        value.Fields(*this);
        EndGroup();
    } else {
        static_assert(sizeof(T) == 0, "unsupported field type");
    }
}

namespace detail {
// Records a walk over one object's fields and plays it back onto another of the same type.
class FieldTape {
public:
    FieldTape();
    ~FieldTape();
    FieldTape(const FieldTape&) = delete;
    FieldTape& operator=(const FieldTape&) = delete;
    FieldVisitor& recorder();
    FieldVisitor& player();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};
}  // namespace detail

// Copies every declared field of `from` into `to`: what a clone takes over of its original,
// for types whose copy constructor leaves out their runtime state.
template <class T>
void CopyFields(const T& from, T& to) {
    detail::FieldTape tape;
    const_cast<T&>(from).Fields(tape.recorder());  // reads only
    to.Fields(tape.player());
}

}  // namespace engine
