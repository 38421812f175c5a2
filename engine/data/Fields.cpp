#include "engine/data/Fields.h"

#include <variant>
#include <vector>

namespace engine::detail {

// Every declared field's value in visiting order; list sizes go before their elements.
using FieldValue =
    std::variant<bool, int, float, std::string, Vec2, Vec3, Vec4, Quat, Color, ObjPtr<SceneObject>,
                 ObjPtr<Component>, std::shared_ptr<Asset>, ButtonBinding, size_t>;

struct FieldTape::Impl {
    std::vector<FieldValue> values;
    size_t next = 0;

    class Recorder final : public FieldVisitor {
    public:
        explicit Recorder(std::vector<FieldValue>& out) : _out(out) {}
        void Bool(std::string_view, bool& v) override { _out.emplace_back(v); }
        void Int(std::string_view, int& v) override { _out.emplace_back(v); }
        void Float(std::string_view, float& v) override { _out.emplace_back(v); }
        void String(std::string_view, std::string& v) override { _out.emplace_back(v); }
        void Vector2(std::string_view, Vec2& v) override { _out.emplace_back(v); }
        void Vector3(std::string_view, Vec3& v) override { _out.emplace_back(v); }
        void Vector4(std::string_view, Vec4& v) override { _out.emplace_back(v); }
        void Rotation(std::string_view, Quat& v) override { _out.emplace_back(v); }
        void ColorValue(std::string_view, Color& v) override { _out.emplace_back(v); }
        void Enum(std::string_view, int& v, std::span<const std::pair<const char*, int>>) override {
            _out.emplace_back(v);
        }
        void ObjectRef(std::string_view, ObjPtr<SceneObject>& v) override { _out.emplace_back(v); }
        void ComponentRef(std::string_view, ObjPtr<Component>& v, const std::type_info&,
                          Component* (*)(const SceneObject&)) override {
            _out.emplace_back(v);
        }
        void AssetRefField(std::string_view, std::shared_ptr<Asset>& v, const std::type_info&,
                           bool (*)(const Asset&)) override {
            _out.emplace_back(v);
        }
        void Button(std::string_view, ButtonBinding& v) override { _out.emplace_back(v); }
        void List(std::string_view, ListAccess& list) override {
            const size_t n = list.size();
            _out.emplace_back(n);
            for (size_t i = 0; i < n; ++i)
                list.visitElement(*this, i);
        }

    private:
        std::vector<FieldValue>& _out;
    };

    class Player final : public FieldVisitor {
    public:
        explicit Player(Impl& tape) : _tape(tape) {}
        void Bool(std::string_view, bool& v) override { Take(v); }
        void Int(std::string_view, int& v) override { Take(v); }
        void Float(std::string_view, float& v) override { Take(v); }
        void String(std::string_view, std::string& v) override { Take(v); }
        void Vector2(std::string_view, Vec2& v) override { Take(v); }
        void Vector3(std::string_view, Vec3& v) override { Take(v); }
        void Vector4(std::string_view, Vec4& v) override { Take(v); }
        void Rotation(std::string_view, Quat& v) override { Take(v); }
        void ColorValue(std::string_view, Color& v) override { Take(v); }
        void Enum(std::string_view, int& v, std::span<const std::pair<const char*, int>>) override {
            Take(v);
        }
        void ObjectRef(std::string_view, ObjPtr<SceneObject>& v) override { Take(v); }
        void ComponentRef(std::string_view, ObjPtr<Component>& v, const std::type_info&,
                          Component* (*)(const SceneObject&)) override {
            Take(v);
        }
        void AssetRefField(std::string_view, std::shared_ptr<Asset>& v, const std::type_info&,
                           bool (*)(const Asset&)) override {
            Take(v);
        }
        void Button(std::string_view, ButtonBinding& v) override { Take(v); }
        void List(std::string_view, ListAccess& list) override {
            size_t n = 0;
            Take(n);
            list.resize(n);
            for (size_t i = 0; i < n; ++i)
                list.visitElement(*this, i);
        }

    private:
        // One type's fields are visited in the same order every time, so the values line up.
        template <class T>
        void Take(T& v) {
            v = std::get<T>(_tape.values.at(_tape.next++));
        }
        Impl& _tape;
    };

    Recorder recorder{values};
    Player player{*this};
};

FieldTape::FieldTape() : _impl(std::make_unique<Impl>()) {}
FieldTape::~FieldTape() = default;
FieldVisitor& FieldTape::recorder() {
    return _impl->recorder;
}
FieldVisitor& FieldTape::player() {
    return _impl->player;
}

}  // namespace engine::detail
