// The test binary's entry: every case starts from the process-wide state of a fresh process,
// so the whole binary runs as one process, in any order (--gtest_shuffle).
#include <gtest/gtest.h>

#include "engine/core/ProcessState.h"

namespace {

class FreshProcessState final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { engine::ProcessState::Reset(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcessState);
    return RUN_ALL_TESTS();
}
