#pragma once

// Loads the scenes of the build list: at the end of the frame, or in the background with
// progress. A load replaces the loaded scene: every root object not marked to survive scene
// loads is destroyed before the new scene wakes. A load that fails leaves the loaded scene as it
// was and says why on stderr.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/core/Core.h"
#include "engine/data/SceneLoader.h"

namespace engine {

// A background load, polled each frame: progress rises from 0 to 1, then isDone turns true.
class SceneLoadOperation {
public:
    float progress() const { return _progress.load(); }
    bool isDone() const { return _done.load(); }
    bool failed() const { return _failed.load(); }
    // Why it failed (read once isDone is true).
    std::string error() const {
        std::lock_guard lock(_mutex);
        return _error;
    }
    int buildIndex() const { return _buildIndex; }

private:
    friend class SceneManager;
    std::atomic<float> _progress{0.0f};
    std::atomic<bool> _done{false};
    std::atomic<bool> _failed{false};
    std::atomic<bool> _cancel{false};
    std::atomic<bool> _readDone{false};
    mutable std::mutex _mutex;
    std::string _error;
    std::optional<SceneSource> _source;  // the thread's result
    int _buildIndex = -1;
};

class SceneManager final : public WorldSystem {
public:
    // Ticks last at the end of the frame, after every other system.
    static constexpr int SystemOrder = 10000;

    explicit SceneManager(World& world, BuildList buildList = {});
    ~SceneManager() override;
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    const BuildList& buildList() const { return _buildList; }

    // Loads at the end of this frame. False (and a line on stderr) for a scene not in the list.
    bool LoadScene(int buildIndex);
    bool LoadScene(std::string_view name);
    // Reads the files on a background thread; the objects are built on the main thread over the
    // following frames (SetObjectsPerFrame entries a frame), then the scene replaces the loaded
    // one. Never null: an unknown scene gives an operation that is done and failed. The build
    // starts at the earliest the frame after the load was asked for, however fast the read
    // was, so a fixed-step run that waits for reads between frames builds on the same frames.
    std::shared_ptr<const SceneLoadOperation> LoadSceneAsync(int buildIndex);
    std::shared_ptr<const SceneLoadOperation> LoadSceneAsync(std::string_view name);
    // Loads at once, outside the frame loop (start-up, tests). Throws ContentError.
    void LoadSceneNow(int buildIndex);

    void SetObjectsPerFrame(int entries) { _objectsPerFrame = entries < 1 ? 1 : entries; }

    // The scene loaded last (-1 and "" before the first load).
    int activeSceneIndex() const { return _activeIndex; }
    const std::string& activeSceneName() const;
    // The last failure's message ("" when none).
    const std::string& lastError() const { return _lastError; }
    bool loading() const { return _pendingIndex >= 0 || _async != nullptr; }
    // True while a background load's files are still being read on its thread.
    bool readingInBackground() const { return _async && !_async->_readDone; }
    // Waits until a background load's files are read. Headless runs and tests call it between
    // frames: the build that follows is on the main thread, so N frames end in the same scene
    // on any machine.
    void FinishBackgroundRead();

    void EndOfFrame() override;

private:
    int ResolveIndex(std::string_view name);
    bool CheckIndex(int buildIndex);
    void Report(const std::string& message);
    // A scene the build list does not have: the list's fault, so its file is named.
    void ReportNotListed(const std::string& message);
    void CancelAsync(const std::string& why);
    void StepAsync();
    // Destroys the old scene and wakes the built one.
    void Replace(SceneBuilder& builder, int buildIndex, int handle);

    World& _world;
    BuildList _buildList;
    int _pendingIndex = -1;
    int _activeIndex = -1;
    int _nextHandle = 1;
    int _objectsPerFrame = 64;
    std::string _lastError;

    std::shared_ptr<SceneLoadOperation> _async;
    std::thread _reader;
    std::unique_ptr<SceneBuilder> _asyncBuilder;
    ObjPtr<SceneObject> _asyncStaging;
    int _asyncHandle = 0;
    uint64_t _asyncAskedFrame = 0;
};

}  // namespace engine
