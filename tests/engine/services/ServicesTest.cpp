#include <gtest/gtest.h>

#include "Scratch.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"

using namespace engine;

namespace {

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

TEST(AnalyticsTest, RecorderKeepsCallsAndSocialInitCompletesAtOnce) {
    AnalyticsRecorder& recorder = Analytics::UseRecorder();
    EXPECT_FALSE(Social::IsInitialized());
    ReportLevels();
    EXPECT_TRUE(Social::IsInitialized());
    EXPECT_TRUE(Attribution::IsStarted());
    ASSERT_EQ(recorder.calls.size(), 7u);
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
