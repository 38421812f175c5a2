#pragma once

// Internal to engine/data: filling declared fields from JSON, with the error context of the file.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/data/Fields.h"

namespace engine::detail {

using Json = nlohmann::json;

// The JSON library refuses a number beyond double (1e309) with a message that names no place.
// Such a number is read as an object {OverflowMark: "its text"}, which no reader takes for a
// value of its own, so the reader of the value, which knows the object, component and field,
// reports it.
inline constexpr std::string_view OverflowMark = "\x01number";
bool IsOverflowMark(const Json& v);
// The text with every number beyond double turned into such a string.
std::string MarkOverflowingNumbers(std::string text);

// Where values come from, for the one message a bad file gives.
struct ContentContext {
    std::string file;
    std::string objectPath;  // "" when the values are not on a scene object
    std::string owner;       // "component 'Health'", "asset 'BuildParams'"
    std::string referencedFrom;

    // "file: object 'a/b': component 'X': field 'f'".
    std::string Describe(const std::string& field = "") const;
    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const;
};

// Turns a reference value of a file into a scene object.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    // The object, or nullptr with `problem` set.
    virtual SceneObject* Resolve(const Json& value, std::string& problem) = 0;
};

// Fills the fields `visit` declares from a JSON object; unknown keys, wrong kinds and dangling
// references throw ContentError. Without a resolver, references to scene objects are refused.
void LoadFields(const Json& fields, const ContentContext& context, ReferenceResolver* resolver,
                const std::function<void(FieldVisitor&)>& visit);

// Value readers shared with the object entries of scene files. Each returns "" or the problem.
std::string KindOf(const Json& v);
std::string ReadFloats(const Json& v, float* out, int count);
std::string ReadEuler(const Json& v, Quat& out);
std::string ReadScale(const Json& v, Vec3& out);

}  // namespace engine::detail
