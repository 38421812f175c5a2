#include "engine/data/FieldLoader.h"

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "engine/data/ComponentRegistry.h"
#include "engine/data/Content.h"

namespace engine::detail {

// Empty parts are left out. An asset has no object path, so its message reads like "a.json: asset
// 'T': field 'f[0].g'".
std::string ContentContext::Describe(const std::string& field) const {
    std::string out = file;
    if (!objectPath.empty()) out += ": object '" + objectPath + "'";
    if (!owner.empty()) out += ": " + owner;
    if (!field.empty()) out += ": field '" + field + "'";
    return out;
}

// Always throws. Callers rely on that and use the value they tested straight after the call.
void ContentContext::Fail(const std::string& field, const std::string& problem) const {
    std::string message = Describe(field) + ": " + problem;
    if (!referencedFrom.empty()) message += " (referenced from " + referencedFrom + ")";
    throw ContentError(message);
}

bool IsOverflowMark(const Json& v) {
    return v.is_object() && v.size() == 1 && v.begin().key() == OverflowMark &&
           v.begin()->is_string();
}

namespace {
std::string OverflowText(const Json& mark) {
    return mark.begin()->get<std::string>();
}
}  // namespace

std::string MarkOverflowingNumbers(std::string text) {
    std::string out;
    size_t copied = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (c != '-' && !(c >= '0' && c <= '9')) continue;
        size_t end = i + 1;
        while (end < text.size() && text[end] != '\0' &&
               (std::isdigit(static_cast<unsigned char>(text[end])) ||
                std::strchr("+-.eE", text[end])))
            ++end;
        const std::string token = text.substr(i, end - i);
        const double value = std::strtod(token.c_str(), nullptr);
        if (std::isinf(value)) {
            out.append(text, copied, i - copied);
            out += "{\"\\u0001number\": \"" + token + "\"}";
            copied = end;
        }
        i = end - 1;
    }
    if (copied == 0) return text;
    out.append(text, copied, std::string::npos);
    return out;
}

std::string KindOf(const Json& v) {
    if (IsOverflowMark(v)) return "the number " + OverflowText(v) + ", which is out of range";
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a bool";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        default:
            return "an unusable value";
    }
}

// A double beyond single precision has no float: converting it is undefined.
bool FitsFloat(const Json& v) {
    return !v.is_number_float() || std::fabs(v.get<double>()) <= static_cast<double>(FLT_MAX);
}

std::string ReadFloats(const Json& v, float* out, int count) {
    static const char* const shapes[] = {"", "[x]", "[x, y]", "[x, y, z]", "[x, y, z, w]"};
    if (!v.is_array() || v.size() != static_cast<size_t>(count)) {
        return std::string("wrong kind: expected a list of ") + std::to_string(count) +
               " numbers " + shapes[count] + ", got " + KindOf(v) +
               (v.is_array() ? " of " + std::to_string(v.size()) : "");
    }
    for (int i = 0; i < count; ++i) {
        if (!v[i].is_number())
            return "wrong kind: element " + std::to_string(i) + " is " + KindOf(v[i]);
        if (!FitsFloat(v[i]))
            return "element " + std::to_string(i) + ": number " + v[i].dump() + " is out of range";
        out[i] = v[i].get<float>();
    }
    return "";
}

std::string ReadEuler(const Json& v, Quat& out) {
    // Read into a local first, so out is untouched on failure. The floats are written through a
    // pointer to x, which needs x, y and z to be adjacent in memory.
    Vec3 e;
    std::string p = ReadFloats(v, &e.x, 3);
    if (!p.empty()) return p + " (Euler angles in degrees)";
    out = EulerToQuat(e);
    return "";
}

std::string ReadScale(const Json& v, Vec3& out) {
    if (v.is_number()) {
        if (!FitsFloat(v)) return "number " + v.dump() + " is out of range";
        out = Vec3(v.get<float>());
        return "";
    }
    return ReadFloats(v, &out.x, 3);
}

namespace {

// Accepts a hex string or a list of three or four numbers, and writes out only once the whole
// value has been read.
std::string ReadColor(const Json& v, Color& out) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        // Both lengths are odd, "#" plus whole pairs, so s[i + 1] below stays inside the string.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            return "wrong kind: expected \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"";
        // Alpha stays 1 when only three channels are given.
        float channels[4] = {1, 1, 1, 1};
        // Each pair of digits becomes one channel: "#FF8000" gives 255/255 = 1, 128/255 = about
        // 0.502 and 0.
        for (size_t i = 1, c = 0; i < s.size(); i += 2, ++c) {
            int hi = hex(s[i]), lo = hex(s[i + 1]);
            if (hi < 0 || lo < 0) return "wrong kind: \"" + s + "\" is not a hex colour";
            channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {channels[0], channels[1], channels[2], channels[3]};
        return "";
    }
    // List channels are stored unscaled, so 1 here equals FF in the hex form. Lists of other
    // lengths fall through to the last message.
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        std::string p = ReadFloats(v, c, static_cast<int>(v.size()));
        if (!p.empty()) return p;
        out = {c[0], c[1], c[2], c[3]};
        return "";
    }
    return "wrong kind: expected a colour [r, g, b], [r, g, b, a] or \"#RRGGBB\", got " + KindOf(v);
}

// Prefers the registered name, which is what content files use, and falls back to the C++ name for
// an unregistered type.
std::string TypeName(const std::type_info& type) {
    if (const auto* e = ComponentRegistry::Instance().FindComponentType(type)) return e->name;
    if (const auto* e = ComponentRegistry::Instance().FindAssetType(type)) return e->name;
    return DemangledName(type);
}

class LoadVisitor final : public FieldVisitor {
public:
    LoadVisitor(const Json& fields, const ContentContext& context, ReferenceResolver* resolver)
        : _context(context), _resolver(resolver) {
        if (!fields.is_object())
            _context.Fail(
                "", "wrong kind: fields are an object {\"name\": value}, got " + KindOf(fields));
        // The root frame has an empty path, so top-level fields appear under their bare name.
        _frames.push_back({&fields, true, {}, {}, {}});
    }

    // Expects the root frame on top, which holds only if each BeginGroup had its EndGroup.
    void Finish() { CheckUnknown(_frames.back()); }

    void Bool(std::string_view name, bool& v) override {
        if (const Json* j = Value(name)) {
            if (!j->is_boolean()) Wrong(name, "a bool", *j);
            v = j->get<bool>();
        }
    }
    void Int(std::string_view name, int& v) override {
        if (const Json* j = Value(name)) {
            if (!j->is_number_integer()) Wrong(name, "an integer", *j);
            long long x = j->is_number_unsigned()
                              ? static_cast<long long>(std::min<uint64_t>(
                                    j->get<uint64_t>(), std::numeric_limits<long long>::max()))
                              : j->get<long long>();
            if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
                Fail(name, "integer " + j->dump() + " is out of range");
            v = static_cast<int>(x);
        }
    }
    void Float(std::string_view name, float& v) override {
        if (const Json* j = Value(name)) {
            if (!j->is_number()) Wrong(name, "a number", *j);
            if (!FitsFloat(*j)) Fail(name, "number " + j->dump() + " is out of range");
            v = j->get<float>();
        }
    }
    void String(std::string_view name, std::string& v) override {
        if (const Json* j = Value(name)) {
            if (!j->is_string()) Wrong(name, "a string", *j);
            v = j->get<std::string>();
        }
    }
    void Vector2(std::string_view name, Vec2& v) override { Floats(name, &v.x, 2); }
    void Vector3(std::string_view name, Vec3& v) override { Floats(name, &v.x, 3); }
    void Vector4(std::string_view name, Vec4& v) override { Floats(name, &v.x, 4); }
    void Rotation(std::string_view name, Quat& v) override {
        if (const Json* j = Value(name)) {
            Check(name, ReadEuler(*j, v));
        }
    }
    void ColorValue(std::string_view name, Color& v) override {
        if (const Json* j = Value(name)) {
            Check(name, ReadColor(*j, v));
        }
    }
    void Enum(std::string_view name, int& v,
              std::span<const std::pair<const char*, int>> names) override {
        const Json* j = Value(name);
        if (!j) return;
        std::string choices;
        for (const auto& [n, value] : names)
            choices += (choices.empty() ? "" : ", ") + std::string(n);
        if (!j->is_string()) Wrong(name, "one of the names " + choices, *j);
        const std::string& s = j->get_ref<const std::string&>();
        for (const auto& [n, value] : names) {
            if (s == n) {
                v = value;
                return;
            }
        }
        Fail(name, "wrong kind: \"" + s + "\" is not one of " + choices);
    }
    void ObjectRef(std::string_view name, ObjPtr<SceneObject>& v) override {
        if (const Json* j = Value(name)) {
            v.Reset(Resolve(name, *j));
        }
    }
    void ComponentRef(std::string_view name, ObjPtr<Component>& v, const std::type_info& type,
                      Component* (*find)(const SceneObject&)) override {
        const Json* j = Value(name);
        if (!j) return;
        SceneObject* o = Resolve(name, *j);
        Component* c = o ? find(*o) : nullptr;
        if (o && !c)
            Fail(name, "dangling reference: object '" + o->name() + "' has no " + TypeName(type) +
                           " component");
        v.Reset(c);
    }
    void AssetRefField(std::string_view name, std::shared_ptr<Asset>& v, const std::type_info& type,
                       bool (*isA)(const Asset&)) override {
        const Json* j = Value(name);
        if (!j) return;
        if (j->is_null()) {
            v.reset();
        } else {
            if (!j->is_string()) Wrong(name, "an asset path", *j);
            const std::string& path = j->get_ref<const std::string&>();
            std::string where = _context.Describe(Path(name));
            if (std::string p = ContentPathProblem(path); !p.empty()) Fail(name, p);
            if (!ContentFileExists(path)) Fail(name, "missing file '" + path + "'");
            v = AssetLibrary::Instance().Load(path, &type, isA, where);
        }
    }
    void Button(std::string_view name, ButtonBinding& v) override {
        const Json* j = Value(name);
        if (!j) return;
        if (j->is_null()) {
            v = ButtonBinding{};
            return;
        }
        if (!j->is_object())
            Wrong(name, "a binding {\"object\", \"component\", \"operation\"}", *j);
        for (const auto& [key, value] : j->items()) {
            if (key != "object" && key != "component" && key != "operation" && key != "argument")
                Fail(name, "unknown key '" + key +
                               "' (a binding has object, component, operation, argument)");
        }
        ButtonBinding b;
        for (const char* key : {"object", "component", "operation"})
            if (!j->contains(key)) Fail(name, std::string("binding without \"") + key + "\"");
        const Json& comp = (*j)["component"];
        const Json& op = (*j)["operation"];
        if (!comp.is_string() || !op.is_string())
            Fail(name, "wrong kind: component and operation are names");
        b.componentType = comp.get<std::string>();
        b.operation = op.get<std::string>();
        SceneObject* target = Resolve(name, (*j)["object"]);
        if (!target) Fail(name, "a binding needs an object");
        b.target = target;
        const auto* type = ComponentRegistry::Instance().FindComponentType(b.componentType);
        if (!type) Fail(name, "unknown component type '" + b.componentType + "'");
        Component* c = type->find(*target);
        if (!c)
            Fail(name, "dangling reference: object '" + target->name() + "' has no " +
                           b.componentType + " component");
        const OperationInfo* info = ComponentRegistry::Instance().FindOperation(*c, b.operation);
        if (!info) Fail(name, b.componentType + " has no bindable operation '" + b.operation + "'");
        using Kind = ButtonBinding::ArgKind;
        const Json* arg = j->contains("argument") ? &(*j)["argument"] : nullptr;
        if (arg && arg->is_null()) arg = nullptr;
        static const char* const kindNames[] = {"no argument", "a bool", "an integer", "a number",
                                                "a string"};
        bool fits = false;
        switch (info->argKind) {
            case Kind::None:
                fits = !arg;
                break;
            case Kind::Bool:
                fits = arg && arg->is_boolean();
                break;
            case Kind::Int:
                fits = arg && arg->is_number_integer();
                break;
            case Kind::Float:
                fits = arg && arg->is_number();
                break;
            case Kind::String:
                fits = arg && arg->is_string();
                break;
        }
        if (!fits)
            Fail(name, "wrong kind: operation '" + b.operation + "' takes " +
                           kindNames[static_cast<int>(info->argKind)] + ", got " +
                           (arg ? KindOf(*arg) : std::string("none")));
        b.argKind = info->argKind;
        switch (info->argKind) {
            case Kind::None:
                break;
            case Kind::Bool:
                b.boolArg = arg->get<bool>();
                break;
            case Kind::Int: {
                const long long value = arg->is_number_unsigned() && arg->get<uint64_t>() > INT_MAX
                                            ? static_cast<long long>(INT_MAX) + 1
                                            : arg->get<long long>();
                if (value < INT_MIN || value > INT_MAX)
                    Fail(name, "argument " + arg->dump() + " is out of range");
                b.intArg = static_cast<int>(value);
                break;
            }
            case Kind::Float:
                if (!FitsFloat(*arg)) Fail(name, "argument " + arg->dump() + " is out of range");
                b.floatArg = arg->get<float>();
                break;
            case Kind::String:
                b.stringArg = arg->get<std::string>();
                break;
        }
        v = std::move(b);
    }
    void List(std::string_view name, ListAccess& list) override {
        const Json* j = Value(name);
        if (!j) return;
        if (!j->is_array()) Wrong(name, "a list", *j);
        std::string path = Path(name);
        list.resize(j->size());
        for (size_t i = 0; i < j->size(); ++i) {
            _frames.push_back({&(*j)[i], false, path + "[" + std::to_string(i) + "]", {}, {}});
            list.visitElement(*this, i);
            _frames.pop_back();
        }
    }
    void BeginGroup(std::string_view name) override {
        const Json* j = Value(name);
        if (j && !j->is_object()) Wrong(name, "an object of fields", *j);
        // An absent group keeps its defaults: its frame has no values.
        _frames.push_back({j, true, Path(name), {}, {}});
    }
    void Limit(std::string_view name, double min, double max) override {
        const Frame& f = _frames.back();
        if (!f.json) return;
        const Json* j = f.json;
        if (f.named && !name.empty()) {
            auto it = f.json->find(std::string(name));
            if (it == f.json->end()) return;  // the default stands
            j = &*it;
        }
        if (!j->is_number()) return;
        const double value = j->get<double>();
        if (value >= min && value <= max) return;
        auto shown = [](double v) {
            char text[32];
            std::snprintf(text, sizeof text, "%.9g", v);
            return std::string(text);
        };
        Fail(name,
             "number " + j->dump() + " is out of range (" + shown(min) + " .. " + shown(max) + ")");
    }
    void EndGroup() override {
        Frame done = std::move(_frames.back());
        _frames.pop_back();
        CheckUnknown(done);
    }

private:
    struct Frame {
        const Json* json;  // object of named fields, or one list element; nullptr when absent
        // True when names are keys of json; false for a list element, where json itself is the
        // value.
        bool named;
        std::string path;  // field path of this frame, for messages
        // Names asked for so far, in order, listed in the unknown field message.
        std::vector<std::string> declared;
        // Keys that were asked for and found; what is left over in json is unknown.
        std::set<std::string> used;
    };

    // In group "a", field "b" gives "a.b". In a list element or for an empty name the result is
    // the frame's own path, such as "points[2]".
    std::string Path(std::string_view name) const {
        const Frame& f = _frames.back();
        if (!f.named || name.empty()) return f.path;
        return f.path.empty() ? std::string(name) : f.path + "." + std::string(name);
    }

    // The JSON value of a declared field, or nullptr when the file leaves it at its default.
    // A value that is present counts as used at once: a bad one throws before anything else.
    const Json* Value(std::string_view name) {
        Frame& f = _frames.back();
        if (!f.json) return nullptr;
        if (!f.named || name.empty()) return f.json;
        std::string key(name);
        f.declared.push_back(key);
        auto it = f.json->find(key);
        if (it == f.json->end()) return nullptr;
        f.used.insert(key);
        if (IsOverflowMark(*it)) Fail(name, "number " + OverflowText(*it) + " is out of range");
        return &*it;
    }

    // Reports the first key that no field asked for. With fields speed and mass, a misspelt "sped"
    // gives "field 'sped': unknown field (known fields: speed, mass)". Absent groups and list
    // elements have no keys to check.
    void CheckUnknown(const Frame& f) {
        if (!f.json || !f.named) return;
        for (const auto& [key, value] : f.json->items()) {
            if (f.used.count(key)) continue;
            std::string known;
            for (const auto& d : f.declared)
                known += (known.empty() ? "" : ", ") + d;
            std::string field = f.path.empty() ? key : f.path + "." + key;
            // Goes to the context directly, as field is already the full path; the visitor's Fail
            // would add the path of the frame now on top.
            _context.Fail(field, "unknown field (known fields: " +
                                     (known.empty() ? std::string("none") : known) + ")");
        }
    }

    SceneObject* Resolve(std::string_view name, const Json& j) {
        // Comes before the resolver test, so an asset may hold a null reference even though it
        // cannot name a scene object.
        if (j.is_null()) return nullptr;
        if (!_resolver) Fail(name, "an asset cannot refer to scene objects");
        std::string problem;
        SceneObject* o = nullptr;
        try {
            o = _resolver->Resolve(j, problem);
        } catch (const ContentError& e) {
            // A prefab template that failed to build: say where it was referenced from.
            throw ContentError(std::string(e.what()) + " (referenced from " +
                               _context.Describe(Path(name)) + ")");
        }
        // A null result is an error here, with the text the resolver put in problem.
        if (!o) Fail(name, problem);
        return o;
    }

    void Floats(std::string_view name, float* out, int n) {
        if (const Json* j = Value(name)) {
            Check(name, ReadFloats(*j, out, n));
        }
    }
    // Turns the returned text of the read helpers into an exception that names the field.
    void Check(std::string_view name, const std::string& problem) {
        if (!problem.empty()) Fail(name, problem);
    }
    [[noreturn]] void Wrong(std::string_view name, const std::string& expected, const Json& got) {
        Fail(name, "wrong kind: expected " + expected + ", got " + KindOf(got));
    }
    [[noreturn]] void Fail(std::string_view name, const std::string& problem) {
        _context.Fail(Path(name), problem);
    }

    const ContentContext& _context;
    // Null while an asset is loaded; Resolve tests it before use.
    ReferenceResolver* _resolver;
    std::vector<Frame> _frames;
};

}  // namespace

void LoadFields(const Json& fields, const ContentContext& context, ReferenceResolver* resolver,
                const std::function<void(FieldVisitor&)>& visit) {
    LoadVisitor v(fields, context, resolver);
    try {
        visit(v);
        v.Finish();
    } catch (const nlohmann::json::exception& e) {
        // Every kind is checked before a value is read; this keeps any miss located.
        context.Fail("", e.what());
    }
}

}  // namespace engine::detail
