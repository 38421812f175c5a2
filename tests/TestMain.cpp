// The test binary's entry: every case starts from the process-wide state of a fresh process,
// so the whole binary runs as one process, in any order (--gtest_shuffle).
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "Scratch.h"
#include "engine/core/ProcessState.h"

namespace {

// Each test gets a scratch folder of its own, gone when it ends, and ends with nothing of its
// own still alive: an object that outlives its test is named and fails that test (what was alive
// before it started is not its doing).
class FreshProcessState final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override {
        engine::ProcessState::Reset();
        testenv::BeginTestScratch(std::string(info.test_suite_name()) + "." + info.name());
        _before.clear();
        for (const auto& leak : engine::ProcessState::Leaks())
            _before.insert(leak.id);
    }
    // The save and the outbox close before their folder goes.
    void OnTestEnd(const ::testing::TestInfo&) override {
        ReportLeaks();
        engine::ProcessState::Reset();
        testenv::EndTestScratch();
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { testenv::EndRunScratch(); }

    void ReportLeaks() {
        std::vector<std::string> leaked;
        for (const auto& leak : engine::ProcessState::Leaks())
            if (!_before.contains(leak.id)) leaked.push_back(leak.what);
        if (leaked.empty()) return;
        std::string list;
        for (size_t i = 0; i < leaked.size() && i < 10; ++i)
            list += "\n  " + leaked[i];
        if (leaked.size() > 10)
            list += "\n  ... and " + std::to_string(leaked.size() - 10) + " more";
        ADD_FAILURE() << leaked.size() << " objects outlived the test:" << list;
    }

    std::unordered_set<uint64_t> _before;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcessState);
    return RUN_ALL_TESTS();
}
