// The tests' save: a real store on a file of the running test's own scratch folder, fresh for
// each one, gone with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Scratch.h"
#include "tests/game/GameTestSupport.h"

namespace {

TEST(TempSaveTest, LivesInTheTestsOwnScratchFolderAndStartsEmpty) {
    std::string path;
    {
        game::test::TempSave save;
        path = save.store().path();
        EXPECT_EQ(std::filesystem::path(path).parent_path(),
                  std::filesystem::path(testenv::ScratchDir()));
        EXPECT_EQ(&save.store(), &engine::SaveStore()) << "the process-wide store";
        save.store().SetInt("Cash", 5);
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    game::test::TempSave again;
    EXPECT_FALSE(again.store().HasKey("Cash")) << "a fresh file";
}

}  // namespace
