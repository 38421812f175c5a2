// The test binary's entry: every case starts from the process-wide state of a fresh process,
// so the whole binary runs as one process, in any order (--gtest_shuffle).
#include <gtest/gtest.h>

#include "Scratch.h"
#include "engine/core/ProcessState.h"

namespace {

// Each test also gets a scratch folder of its own, gone when it ends.
class FreshProcessState final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override {
        engine::ProcessState::Reset();
        testenv::BeginTestScratch(std::string(info.test_suite_name()) + "." + info.name());
    }
    // The save and the outbox close before their folder goes.
    void OnTestEnd(const ::testing::TestInfo&) override {
        engine::ProcessState::Reset();
        testenv::EndTestScratch();
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { testenv::EndRunScratch(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcessState);
    return RUN_ALL_TESTS();
}
