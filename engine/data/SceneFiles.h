#pragma once

// What the scene loader (SceneLoader.cpp) and the scene builder (SceneBuilder.cpp) share. Only
// engine/data includes it.

#include <initializer_list>
#include <string>

#include "engine/data/FieldLoader.h"
#include "engine/data/SceneLoader.h"

namespace engine::detail {

// A content path in one spelling, the key of documents and templates.
std::string NormalPath(const std::string& path);
[[noreturn]] void Fail(const std::string& file, const std::string& objectPath,
                       const std::string& problem);
// Fails on a key of `j` that is not in `allowed`, naming what `j` is.
void CheckKeys(const Json& j, std::initializer_list<const char*> allowed, const std::string& file,
               const std::string& objectPath, const std::string& what);
// Ids may be numbers or strings; both name the same slot.
bool IdKey(const Json& v, std::string& out);
// The world's template of a prefab, built on first use from `docs` (read documents) or the file.
SceneObject& TemplateFor(World& world, const std::string& path, const SceneSource* docs);

}  // namespace engine::detail
