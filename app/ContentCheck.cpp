#include "app/ContentCheck.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Core.h"
#include "engine/data/Content.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/SceneManager.h"
#include "engine/render/Texture.h"
#include "game/buildings/BuildPart.h"
#include "game/core/DataStorage.h"
#include "game/core/GameManager.h"

namespace rubble {
namespace {

// Frames each scene runs after its load: enough for every start step and a few updates.
constexpr int FramesPerScene = 30;

struct Checker {
    std::FILE* err;
    int problems = 0;

    void Report(const std::string& message) {
        std::fprintf(err, "rubble: content: %s\n", message.c_str());
        ++problems;
    }

    // Runs `what`, turning whatever it throws into a reported problem.
    template <class F>
    void Guard(const std::string& file, F&& what) {
        try {
            what();
        } catch (const engine::ContentError& e) {
            Report(e.what());
        } catch (const std::exception& e) {
            Report(file + ": " + e.what());
        }
    }

    void Scene(const engine::BuildList& buildList, const std::string& file) {
        engine::World world;
        engine::InstallEngineSystems(world);
        auto& scenes = world.AddSystem<engine::SceneManager>(engine::SceneManager::SystemOrder,
                                                             world, buildList);
        Guard(file, [&] {
            const auto it =
                std::find_if(buildList.scenes.begin(), buildList.scenes.end(),
                             [&](const engine::BuildList::Scene& s) { return s.file == file; });
            if (it != buildList.scenes.end())
                scenes.LoadSceneNow(static_cast<int>(it - buildList.scenes.begin()));
            else
                engine::LoadSceneFile(world, file);
            world.RunFrames(FramesPerScene);
            if (!scenes.lastError().empty()) Report(scenes.lastError());
            Game(world, file);
        });
    }

    // What loads but would play wrong: a part whose building level the tuning table lacks gets
    // no hit points and falls at once; a level's island list with a hole in it.
    void Game(const engine::World& world, const std::string& file) {
        std::vector<game::DataStorage*> storages;
        world.FindObjectsOfType(storages, true);
        const size_t levels = storages.empty() ? 0 : storages.front()->BuildingParams.size();
        std::vector<game::BuildPart*> parts;
        world.FindObjectsOfType(parts, true);
        for (const game::BuildPart* part : parts)
            if (part->BuildPartLevel < 0 || static_cast<size_t>(part->BuildPartLevel) >= levels) {
                const engine::Transform* holder = part->transform().parent();
                Report(file + ": part '" +
                       (holder ? holder->sceneObject().name() : part->sceneObject().name()) +
                       "' of building level " + std::to_string(part->BuildPartLevel) +
                       ", but the tuning table has " + std::to_string(levels) + " levels");
                break;
            }
        std::vector<game::GameManager*> managers;
        world.FindObjectsOfType(managers, true);
        for (const game::GameManager* gm : managers)
            for (size_t i = 0; i < gm->Islands.size(); ++i)
                if (!gm->Islands[i])
                    Report(file + ": island " + std::to_string(i + 1) + " is none");
    }
};

std::string Relative(const std::filesystem::path& file, const std::filesystem::path& root) {
    return std::filesystem::relative(file, root).generic_string();
}

}  // namespace

int CheckContent(std::FILE* err) {
    namespace fs = std::filesystem;
    Checker check{err};
    const fs::path root = engine::ContentRoot();

    engine::BuildList buildList;
    check.Guard("build.json", [&] { buildList = engine::BuildList::Load(); });
    // A scene that asks for another one asks the list, which is then named in what goes wrong.
    buildList.file = "build.json";
    std::set<std::string> sceneFiles;
    for (const auto& scene : buildList.scenes) {
        sceneFiles.insert(scene.file);
        check.Scene(buildList, scene.file);
    }

    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    if (ec) check.Report(root.string() + ": " + ec.message());
    std::sort(files.begin(), files.end());

    engine::World prefabWorld;
    engine::InstallEngineSystems(prefabWorld);
    for (const fs::path& file : files) {
        const std::string path = Relative(file, root);
        const std::string ext = file.extension().string();
        if (ext == ".png") {
            std::string problem;
            if (!engine::CheckImageFile(file.string(), &problem))
                check.Report(path + ": " + problem);
            continue;
        }
        if (ext != ".json" || path == "build.json" || sceneFiles.count(path)) continue;
        std::shared_ptr<const nlohmann::json> doc;
        check.Guard(path, [&] { doc = engine::ReadContentDocument(path); });
        if (!doc) continue;
        if (!doc->is_object()) {
            check.Report(path + ": neither a scene, a prefab nor an asset");
        } else if (doc->contains("objects")) {
            // A scene if it lies with the scenes, otherwise a prefab.
            if (path.rfind("scenes/", 0) == 0)
                check.Scene(buildList, path);
            else
                check.Guard(path, [&] { engine::PrefabTemplate(prefabWorld, path); });
        } else if (doc->contains("type") || doc->contains("fields")) {
            check.Guard(path,
                        [&] { engine::AssetLibrary::Instance().Load(path, nullptr, nullptr); });
        } else {
            check.Report(path + ": neither a scene, a prefab nor an asset");
        }
    }
    return check.problems;
}

}  // namespace rubble
