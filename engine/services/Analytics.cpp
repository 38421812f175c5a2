#include "engine/services/Analytics.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/data/KeyValueStore.h"

namespace engine {

namespace {
struct Sdks {
    std::unique_ptr<AnalyticsBackend> backend;
    bool attributionStarted = false;
    bool socialInitialized = false;
};
Sdks& State() {
    return ProcessWide<Sdks>();
}
std::unique_ptr<AnalyticsBackend>& Slot() {
    return State().backend;
}

std::string UtcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Milliseconds within the current second, since the seconds format below has no fraction:
    // 1234567 ms since the epoch gives 567.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buffer[40];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", buffer, static_cast<int>(millis));
    return out;
}

std::function<void(const AnalyticsCall&)>& Listener() {
    static std::function<void(const AnalyticsCall&)> listener;
    return listener;
}

void Send(AnalyticsCall call) {
    Analytics::CurrentBackend().Record(call);
    if (Listener()) Listener()(call);
}

// Keeps the length and the last four characters, so "abcdefgh" becomes "****efgh". A key of four
// characters or fewer is masked entirely, as its tail would be the whole key.
std::string Masked(const std::string& key) {
    if (key.size() <= 4) return std::string(key.size(), '*');
    return std::string(key.size() - 4, '*') + key.substr(key.size() - 4);
}
}  // namespace

void AnalyticsOutbox::Record(const AnalyticsCall& call) {
    nlohmann::json line;
    line["time"] = UtcNow();
    line["service"] = call.service;
    line["call"] = call.call;
    line["name"] = call.name;
    line["params"] = call.params;
    if (call.valueToSum) line["valueToSum"] = *call.valueToSum;

    std::error_code ec;
    const std::filesystem::path path(_path);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(_path, std::ios::app);
    // Replacement of invalid UTF-8 keeps one bad parameter from losing the whole line.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out.flush();
    // A folder or disk that takes nothing fails the save too, whose one line says so.
    if (!out && !_reportedFailure) {
        _reportedFailure = true;
        if (SaveSaysFolderFails(path.has_parent_path() ? path.parent_path().string() : ".")) return;
        Log::Problem("analytics: cannot write to {}", _path);
    }
}

namespace Analytics {

std::string DefaultOutboxPath() {
    // Beside the default save, so both follow the same data-directory rules.
    return (std::filesystem::path(DefaultSavePath()).parent_path() / "analytics.jsonl").string();
}

// Destroys the previous backend, so references from CurrentBackend or UseRecorder to it become
// invalid. After a null pointer, the next CurrentBackend call creates the default outbox.
void SetBackend(std::unique_ptr<AnalyticsBackend> backend) {
    Slot() = std::move(backend);
}

void SetOutboxPath(const std::string& path) {
    SetBackend(std::make_unique<AnalyticsOutbox>(path));
}

AnalyticsBackend& CurrentBackend() {
    auto& b = Slot();
    if (!b) b = std::make_unique<AnalyticsOutbox>(DefaultOutboxPath());
    return *b;
}

void SetListener(std::function<void(const AnalyticsCall&)> listener) {
    Listener() = std::move(listener);
}

AnalyticsRecorder& UseRecorder() {
    auto recorder = std::make_unique<AnalyticsRecorder>();
    // Taken before the move, which leaves the local pointer null; the recorder itself stays at the
    // same address.
    AnalyticsRecorder& ref = *recorder;
    SetBackend(std::move(recorder));
    return ref;
}

}  // namespace Analytics

namespace Attribution {

void Init(const std::string& devKey, const std::string& appId) {
    Send({"attribution", "Init", "", {{"devKey", Masked(devKey)}, {"appId", appId}}, {}});
}

void Start() {
    State().attributionStarted = true;
    Send({"attribution", "Start", "", {}, {}});
}

void SendEvent(const std::string& name, const std::map<std::string, std::string>& params) {
    Send({"attribution", "SendEvent", name, params, {}});
}

bool IsStarted() {
    return State().attributionStarted;
}

}  // namespace Attribution

namespace Social {

bool IsInitialized() {
    return State().socialInitialized;
}

void Init(std::function<void()> onInitComplete) {
    Send({"social", "Init", "", {}, {}});
    State().socialInitialized = true;
    if (onInitComplete) onInitComplete();
}

void ActivateApp() {
    Send({"social", "ActivateApp", "", {}, {}});
}

void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                 const std::map<std::string, std::string>& params) {
    Send({"social", "LogAppEvent", name, params, valueToSum});
}

}  // namespace Social
}  // namespace engine
