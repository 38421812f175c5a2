#include "engine/data/SceneManager.h"

#include "engine/core/Log.h"
namespace engine {

SceneManager::SceneManager(World& world, BuildList buildList)
    : _world(world), _buildList(std::move(buildList)) {}

SceneManager::~SceneManager() {
    // The flag lets the reader stop early; the join must follow, because destroying a joinable
    // std::thread terminates the program.
    if (_async) _async->_cancel = true;
    if (_reader.joinable()) _reader.join();
}

const std::string& SceneManager::activeSceneName() const {
    // Static because the function returns a reference, which must outlive the call when no valid
    // scene is active.
    static const std::string none;
    return _activeIndex >= 0 && _activeIndex < static_cast<int>(_buildList.scenes.size())
               ? _buildList.scenes[_activeIndex].name
               : none;
}

void SceneManager::Report(const std::string& message) {
    _lastError = message;
    Log::Problem("{}", message);
}

void SceneManager::ReportNotListed(const std::string& message) {
    Report(_buildList.file.empty() ? message : _buildList.file + ": " + message);
}

bool SceneManager::CheckIndex(int buildIndex) {
    if (buildIndex >= 0 && buildIndex < static_cast<int>(_buildList.scenes.size())) return true;
    ReportNotListed("scene load: no scene with build index " + std::to_string(buildIndex) + " (" +
                    std::to_string(_buildList.scenes.size()) + " in the build list)");
    return false;
}

int SceneManager::ResolveIndex(std::string_view name) {
    int index = _buildList.IndexOf(name);
    if (index < 0)
        ReportNotListed("scene load: no scene named '" + std::string(name) + "' in the build list");
    return index;
}

bool SceneManager::LoadScene(int buildIndex) {
    // Checked before anything is cancelled, so a bad index leaves a load already under way
    // untouched.
    if (!CheckIndex(buildIndex)) return false;
    CancelAsync("replaced by a later scene load");
    _pendingIndex = buildIndex;
    return true;
}

bool SceneManager::LoadScene(std::string_view name) {
    int index = ResolveIndex(name);
    return index >= 0 && LoadScene(index);
}

std::shared_ptr<const SceneLoadOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->_buildIndex = buildIndex;
    if (!CheckIndex(buildIndex)) {
        op->_error = _lastError;
        op->_failed = true;
        op->_done = true;
        return op;
    }
    CancelAsync("replaced by a later scene load");
    _pendingIndex = -1;
    _async = op;
    _asyncAskedFrame = _world.clock().frameCount;
    std::string path = _buildList.scenes[buildIndex].file;
    if (_reader.joinable()) _reader.join();
    // Reading and parsing only: the thread touches no world.
    auto read = [op, path] {
        try {
            SceneSource src = SceneSource::Read(
                path,
                [&op](int read, int known) {
                    // Files found later add to the total; the bar never moves back.
                    float p = 0.5f * static_cast<float>(read) / static_cast<float>(known);
                    if (p > op->_progress) op->_progress = p;
                },
                &op->_cancel);
            std::lock_guard lock(op->_mutex);
            op->_source = std::move(src);
        } catch (const std::exception& e) {
            std::lock_guard lock(op->_mutex);
            op->_error = e.what();
        }
        op->_readDone = true;
    };
#ifdef __EMSCRIPTEN__
    // A page without cross-origin isolation has no threads: the files are read at once (from
    // memory there), and the build still spreads over the following frames.
    read();
#else
    _reader = std::thread(read);
#endif
    return op;
}

std::shared_ptr<const SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    int index = _buildList.IndexOf(name);
    if (index >= 0) return LoadSceneAsync(index);
    auto op = std::make_shared<SceneLoadOperation>();
    ReportNotListed("scene load: no scene named '" + std::string(name) + "' in the build list");
    op->_error = _lastError;
    op->_failed = true;
    op->_done = true;
    return op;
}

void SceneManager::FinishBackgroundRead() {
    // The reader ends once its files are read.
    if (readingInBackground() && _reader.joinable()) _reader.join();
}

void SceneManager::CancelAsync(const std::string& why) {
    if (!_async) return;
    _async->_cancel = true;
    // Waits for the reader to stop, so it cannot write its own error over the reason stored below.
    if (_reader.joinable()) _reader.join();
    _asyncBuilder.reset();
    if (_asyncStaging) _world.Destroy(*_asyncStaging);
    _asyncStaging.Reset();
    {
        std::lock_guard lock(_async->_mutex);
        _async->_error = why;
    }
    _async->_failed = true;
    _async->_done = true;
    _async.reset();
}

void SceneManager::Replace(SceneBuilder& builder, int buildIndex, int handle) {
    std::vector<Transform*> roots = _world.roots();
    for (Transform* root : roots) {
        SceneObject& o = root->sceneObject();
        if (!o.surviveSceneLoads()) _world.Destroy(o);
    }
    // Carries out the destroys before the new roots are activated, so the old scene is gone when
    // the new one wakes.
    _world.FlushDestroys();
    _world.SetActiveSceneHandle(handle);
    detail::ActivateBuilt(_world, builder);
    _activeIndex = buildIndex;
}

void SceneManager::LoadSceneNow(int buildIndex) {
    if (!CheckIndex(buildIndex)) throw ContentError(_lastError);
    CancelAsync("replaced by a later scene load");
    _pendingIndex = -1;
    const std::string file = _buildList.scenes[buildIndex].file;
    int handle = _nextHandle++;
    int previousHandle = _world.activeSceneHandle();
    ObjPtr<SceneObject> staging = &detail::CreateStaging(_world, "Loading " + file);
    std::unique_ptr<SceneBuilder> builder;
    try {
        _world.SetActiveSceneHandle(handle);
        // Reading and building come before Replace, so a ContentError here leaves the current
        // scene standing; only the handle and the staging root need undoing.
        builder =
            std::make_unique<SceneBuilder>(_world, SceneSource::Read(file), staging->transform());
        builder->Finish();
    } catch (const ContentError&) {
        _world.SetActiveSceneHandle(previousHandle);
        _world.Destroy(*staging);
        throw;
    }
    // Outside the try: what the new scene's creation steps throw is theirs, not the content's.
    Replace(*builder, buildIndex, handle);
    if (staging) _world.Destroy(*staging);
}

void SceneManager::StepAsync() {
    if (!_async->_readDone || _world.clock().frameCount == _asyncAskedFrame) return;
    if (_reader.joinable()) _reader.join();
    int previousHandle = _world.activeSceneHandle();
    bool built = false;
    try {
        if (!_asyncBuilder) {
            std::optional<SceneSource> src;
            {
                std::lock_guard lock(_async->_mutex);
                if (!_async->_error.empty()) throw ContentError(_async->_error);
                src = std::move(_async->_source);
            }
            _asyncHandle = _nextHandle++;
            SceneObject& staging = detail::CreateStaging(
                _world, "Loading " + _buildList.scenes[_async->_buildIndex].file);
            _asyncStaging = &staging;
            _asyncBuilder =
                std::make_unique<SceneBuilder>(_world, std::move(*src), staging.transform());
        }
        // Objects made while staging belong to the new scene; the rest of the frame to the old.
        _world.SetActiveSceneHandle(_asyncHandle);
        built = _asyncBuilder->Step(_objectsPerFrame);
        _async->_progress = 0.5f + 0.4f * _asyncBuilder->fraction();
        if (built) _asyncBuilder->Finish();
        _world.SetActiveSceneHandle(previousHandle);
    } catch (const ContentError& e) {
        _world.SetActiveSceneHandle(previousHandle);
        Report(e.what());
        CancelAsync(e.what());
        return;
    }
    if (!built) return;
    // Taken out of the members first: the new scene's creation steps may start the next load.
    std::unique_ptr<SceneBuilder> builder = std::move(_asyncBuilder);
    ObjPtr<SceneObject> staging = _asyncStaging;
    _asyncStaging.Reset();
    std::shared_ptr<SceneLoadOperation> op = std::move(_async);
    op->_progress = 1.0f;
    Replace(*builder, op->_buildIndex, _asyncHandle);
    if (staging) _world.Destroy(*staging);
    op->_done = true;
}

void SceneManager::EndOfFrame() {
    if (_pendingIndex >= 0) {
        int index = _pendingIndex;
        // Cleared before loading, so a failed load is not retried each frame and a request made by
        // the new scene waits for the next call.
        _pendingIndex = -1;
        try {
            LoadSceneNow(index);
        } catch (const ContentError& e) {
            Report(e.what());
        }
        return;
    }
    if (_async) StepAsync();
}

}  // namespace engine
