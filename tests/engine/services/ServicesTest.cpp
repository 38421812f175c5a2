#include <gtest/gtest.h>

#include "Scratch.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/data/KeyValueStore.h"
#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"

using namespace engine;

namespace {

// Six direct calls give seven records, because the callback passed to Social::Init adds
// ActivateApp. The counts and indexes in both analytics tests depend on this order.
void ReportLevels() {
    Attribution::Init("Key0123456789abcdefWXYZ", "app");
    Attribution::Start();
    Attribution::SendEvent("LEVEL_STARTED", {{"LEVEL_NUMBER", "1"}});
    Social::Init([] { Social::ActivateApp(); });
    Social::LogAppEvent("level_achieved", 0.0f, {{"level", "1"}});
    Attribution::SendEvent("LEVEL_COMPLETE", {{"LEVEL_NUMBER", "1"}});
}

TEST(AnalyticsTest, OutboxHoldsTheCallsInOrderWithTheirParameters) {
    const std::filesystem::path dir = testenv::ScratchPath("analytics");
    std::filesystem::remove_all(dir);
    Analytics::SetOutboxPath((dir / "analytics.jsonl").string());
    ReportLevels();

    std::ifstream in(dir / "analytics.jsonl");
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    std::filesystem::remove_all(dir);

    ASSERT_EQ(lines.size(), 7u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"attribution", "Init"},     {"attribution", "Start"},  {"attribution", "SendEvent"},
        {"social", "Init"},          {"social", "ActivateApp"}, {"social", "LogAppEvent"},
        {"attribution", "SendEvent"}};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["service"], expected[i].first) << i;
        EXPECT_EQ(lines[i]["call"], expected[i].second) << i;
        EXPECT_TRUE(lines[i]["time"].is_string()) << i;
    }
    EXPECT_EQ(lines[0]["params"]["appId"], "app");
    EXPECT_EQ(lines[0]["params"]["devKey"], "*******************WXYZ");  // never in the clear
    EXPECT_EQ(lines[2]["name"], "LEVEL_STARTED");
    EXPECT_EQ(lines[2]["params"], (nlohmann::json{{"LEVEL_NUMBER", "1"}}));
    EXPECT_EQ(lines[5]["valueToSum"], 0.0);
    EXPECT_EQ(lines[5]["params"]["level"], "1");
    EXPECT_EQ(lines[6]["name"], "LEVEL_COMPLETE");
    EXPECT_FALSE(lines[6].contains("valueToSum"));
}

// The disk fills up mid-run under the save and the outbox beside it: one line says so, whichever
// of the two meets it first. Played in a child process, whose file size limit stands for the
// full disk.
TEST(AnalyticsTest, ADiskThatFillsUpUnderTheSaveAndTheOutboxIsOneLine) {
    for (const bool saveFirst : {false, true}) {
        SCOPED_TRACE(saveFirst ? "the save first" : "the outbox first");
        const std::string dir = testenv::ScratchPath(saveFirst ? "save-first" : "outbox-first");
        std::filesystem::create_directories(dir);
        int err[2];
        ASSERT_EQ(pipe(err), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(err[0]);
            dup2(err[1], 2);
            SetSaveStore(KeyValueStore::Open(dir + "/save.db"));
            Analytics::SetOutboxPath(dir + "/analytics.jsonl");
            const AnalyticsCall call{"attribution", "SendEvent", "LEVEL_STARTED", {}, {}};
            Analytics::CurrentBackend().Record(call);
            SaveStore().SetInt("CashAmount", 10);
            signal(SIGXFSZ, SIG_IGN);
            const rlimit full{0, 0};
            if (setrlimit(RLIMIT_FSIZE, &full) != 0) _exit(3);
            for (int i = 0; i < 3; ++i) {
                if (saveFirst) SaveStore().SetInt("CashAmount", 20 + i);
                Analytics::CurrentBackend().Record(call);
                SaveStore().SetInt("CashAmount", 30 + i);
            }
            _exit(SaveStore().GetInt("CashAmount") == 32 ? 0 : 4);
        }
        close(err[1]);
        std::string text;
        char buffer[1024];
        for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(n));
        close(err[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_NE(text.find("save file '" + dir + "/save.db': writing failed"), std::string::npos)
            << text;
    }
}

TEST(AnalyticsTest, RecorderKeepsCallsAndSocialInitCompletesAtOnce) {
    AnalyticsRecorder& recorder = Analytics::UseRecorder();
    EXPECT_FALSE(Social::IsInitialized());
    ReportLevels();
    EXPECT_TRUE(Social::IsInitialized());
    EXPECT_TRUE(Attribution::IsStarted());
    ASSERT_EQ(recorder.calls.size(), 7u);
    // Social::Init has to run its callback before returning; a later callback would put
    // LogAppEvent at index 4.
    EXPECT_EQ(recorder.calls[4].call, "ActivateApp");  // from the completion callback
    EXPECT_EQ(recorder.calls[5].valueToSum, 0.0f);
}

TEST(AnalyticsTest, DefaultOutboxLivesInTheDataDirectory) {
    testenv::ScopedEnv env;
    env.Set("XDG_DATA_HOME", "/data/xdg-data");
    EXPECT_EQ(Analytics::DefaultOutboxPath(), "/data/xdg-data/rubble/analytics.jsonl");
    env.Unset("XDG_DATA_HOME");
    env.Set("HOME", "/home/player");
    EXPECT_EQ(Analytics::DefaultOutboxPath(), "/home/player/.local/share/rubble/analytics.jsonl");
}

TEST(HapticsTest, PulsesAreRecordedWithTheirOptions) {
    Haptics::Impact(HapticImpact::Medium, HapticOptions{false, false, -1});
    Haptics::Impact(HapticImpact::Heavy);
    Haptics::RecordingBackend* recorder = Haptics::Recorder();
    // The test installs no backend, so the recorder must already have been in place when the
    // pulses were sent.
    ASSERT_NE(recorder, nullptr);
    ASSERT_EQ(recorder->pulses.size(), 2u);
    EXPECT_EQ(recorder->pulses[0].impact, HapticImpact::Medium);
    EXPECT_EQ(recorder->pulses[0].options.controllerId, -1);
    EXPECT_EQ(recorder->pulses[1].impact, HapticImpact::Heavy);
}

// A long play's pulses: the record stops at its size, counts the rest and never reallocates.
TEST(HapticsTest, TheRecordIsBounded) {
    Haptics::RecordingBackend recorder;
    const Haptics::Pulse* first = recorder.pulses.data();
    for (size_t i = 0; i < Haptics::RecordingBackend::Kept + 10; ++i)
        recorder.Impact(HapticImpact::Light, {});
    EXPECT_EQ(recorder.pulses.size(), Haptics::RecordingBackend::Kept);
    EXPECT_EQ(recorder.dropped, 10u);
    EXPECT_EQ(recorder.pulses.data(), first);
}

}  // namespace
