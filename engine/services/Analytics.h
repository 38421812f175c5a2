#pragma once

// The two analytics SDK layers the game reports to, over one backend. Every call becomes an
// AnalyticsCall; the default backend appends each as one JSON line to analytics.jsonl in the
// data directory (an outbox a shipping build would upload); tests install the in-memory recorder.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/Fields.h"

namespace engine {

struct AnalyticsCall {
    std::string service;  // "attribution" or "social"
    std::string call;     // "Init", "Start", "SendEvent", "ActivateApp", "LogAppEvent"
    std::string name;     // event name ("" for calls without one)
    std::map<std::string, std::string> params;
    std::optional<float> valueToSum;
};

class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;
    virtual void Record(const AnalyticsCall& call) = 0;
};

class AnalyticsRecorder : public AnalyticsBackend {
public:
    void Record(const AnalyticsCall& call) override { calls.push_back(call); }
    std::vector<AnalyticsCall> calls;
};

// One line per call: {"time": ISO 8601 UTC, "service", "call", "name", "params": {...}
// [, "valueToSum"]}. A file that cannot be written is reported once in the log; play goes on.
class AnalyticsOutbox : public AnalyticsBackend {
public:
    explicit AnalyticsOutbox(std::string path) : _path(std::move(path)) {}
    void Record(const AnalyticsCall& call) override;
    const std::string& path() const { return _path; }

private:
    std::string _path;
    bool _reportedFailure = false;
};

namespace Analytics {
// $XDG_DATA_HOME/rubble/analytics.jsonl, else ~/.local/share/rubble/analytics.jsonl (the save's
// directory).
std::string DefaultOutboxPath();
// Backend used from now on; the default is an outbox at DefaultOutboxPath().
void SetBackend(std::unique_ptr<AnalyticsBackend> backend);
// Installs an outbox at `path` (the executable's data directory option).
void SetOutboxPath(const std::string& path);
AnalyticsBackend& CurrentBackend();
// Installs a fresh in-memory recorder and returns it.
AnalyticsRecorder& UseRecorder();
// Also hands every call to `listener` (after the backend), whatever the backend is; empty: none.
void SetListener(std::function<void(const AnalyticsCall&)> listener);
}  // namespace Analytics

// The identifiers the game passes to the SDKs, kept in content rather than in code.
class AnalyticsSettings : public Asset {
public:
    void Fields(FieldVisitor& f) {
        f("_attributionDevKey", attributionDevKey);
        f("_attributionAppId", attributionAppId);
    }
    std::string attributionDevKey;
    std::string attributionAppId;
};

// Attribution analytics SDK layer. The developer key is recorded masked (its last four
// characters only): an outbox is a plain file.
namespace Attribution {
void Init(const std::string& devKey, const std::string& appId);
void Start();
void SendEvent(const std::string& name, const std::map<std::string, std::string>& params);
bool IsStarted();
}  // namespace Attribution

// Social analytics SDK layer. Init completes at once (there is no network here) and calls the
// completion callback before returning.
namespace Social {
bool IsInitialized();
void Init(std::function<void()> onInitComplete);
void ActivateApp();
void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                 const std::map<std::string, std::string>& params);
}  // namespace Social

}  // namespace engine
