#pragma once

// Content files: where they live, how a bad one is reported, and the data assets they hold.
//
// Every content path in a file or in code is relative to the content root (the executable's
// --content DIR; "content" by default) and may not leave it. A file that cannot be used stops the
// load with one ContentError whose message names the file, the object path, the component and
// the field.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include "engine/data/Fields.h"

namespace engine {

class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The folder content paths are relative to. A new root forgets the loaded assets (they were
// another root's files); assets already handed out stay valid.
void SetContentRoot(std::string directory);
std::string ContentRoot();
// Why a content path cannot be used (absolute, climbing out of the root, empty), or "".
std::string ContentPathProblem(const std::string& contentPath);
// The file system path of a content path; throws ContentError when the path cannot be used.
std::string ContentFilePath(const std::string& contentPath);
bool ContentFileExists(const std::string& contentPath);  // false for unusable paths too
// Reads and parses one JSON file (any thread). Throws ContentError: "<path>: missing file",
// "<path>: not valid JSON: ...".
std::shared_ptr<const nlohmann::json> ReadContentDocument(const std::string& contentPath);

// Data assets, loaded once per process and shared by every reference, keyed by content path.
// An asset file is {"type": "<registered asset type>", "fields": {...}}; "type" may be left out
// where the code asks for a registered type. Main thread only.
class AssetLibrary {
public:
    static AssetLibrary& Instance();

    template <class T>
    std::shared_ptr<T> Load(const std::string& path) {
        static_assert(std::is_base_of_v<Asset, T>);
        return std::dynamic_pointer_cast<T>(Load(path, &typeid(T), [](const Asset& a) {
            return dynamic_cast<const T*>(&a) != nullptr;
        }));
    }
    // Loads the asset at path (or returns the one loaded before). `expected` names the type wanted
    // when the file does not say; isA refuses an asset of another type. `referencedFrom` is added
    // to error messages ("scenes/a.json: object 'X': component 'Y': field 'z'").
    std::shared_ptr<Asset> Load(const std::string& path, const std::type_info* expected,
                                bool (*isA)(const Asset&), const std::string& referencedFrom = "");
    bool IsLoaded(const std::string& path) const;
    // Forgets every asset (references held elsewhere stay valid).
    void Clear();

private:
    std::unordered_map<std::string, std::shared_ptr<Asset>> _assets;
    std::set<std::string> _loading;  // assets being loaded: a reference back is a cycle
};

}  // namespace engine
