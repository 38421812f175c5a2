// A headless run killed at random moments on one save: start-up, scene loads and a burst of
// writes every frame. After each kill the save must open without complaint, pass SQLite's
// integrity check and hold every value the run had committed.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include "Scratch.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "app/Hooks.h"
#include "app/Options.h"
#include "app/Run.h"
#include "engine/core/Core.h"
#include "engine/data/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

constexpr int BurstKeys = 10;

// Every frame stores the run's frame stamp under each burst key, then reports the stamp: a
// reported stamp has been committed.
class BurstWriter : public engine::WorldSystem {
public:
    BurstWriter(int run, int reportFd) : _run(run), _fd(reportFd) {}
    void EndOfFrame() override {
        const int stamp = _run * 1000000 + ++_frame;
        char key[16];
        for (int k = 0; k < BurstKeys; ++k) {
            std::snprintf(key, sizeof key, "Burst%d", k);
            engine::SaveStore().SetInt(key, stamp);
        }
        if (write(_fd, &stamp, sizeof stamp) != sizeof stamp) _exit(4);
    }

private:
    int _run;
    int _fd;
    int _frame = 0;
};

// Reads whole stamps from the pipe until `enough` of them came (0: none needed) or the pipe
// ends, keeping the last one in `last`.
void ReadStamps(int fd, int enough, int& count, int& last,
                std::chrono::steady_clock::time_point deadline) {
    char buffer[4096];
    size_t carry = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) {
            if (enough == 0) break;
            continue;
        }
        const ssize_t n = read(fd, buffer + carry, sizeof buffer - carry);
        if (n <= 0) break;
        carry += static_cast<size_t>(n);
        size_t whole = carry / sizeof(int) * sizeof(int);
        for (size_t at = 0; at < whole; at += sizeof(int)) {
            std::memcpy(&last, buffer + at, sizeof(int));
            ++count;
        }
        std::memmove(buffer, buffer + whole, carry - whole);
        carry -= whole;
        if (enough > 0 && count >= enough) break;
    }
}

TEST(SaveKillTest, TwentyKillsAtRandomMomentsKeepTheSaveSoundAndEveryCommittedValue) {
    const std::string dir = testenv::ScratchPath("savekill");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string save = dir + "/save.db";
    std::mt19937 random(20260101u);
    int lastCommitted[BurstKeys] = {};

    for (int run = 1; run <= 20; ++run) {
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(report[0]);
            rubble::Hooks().startAutoplay = [run, fd = report[1]](engine::World& world) {
                world.AddSystem<BurstWriter>(1000, run, fd);
            };
            rubble::Options o;
            o.headless = true;
            o.frames = 1000000;
            o.content = RUBBLE_CONTENT_DIR;
            o.save = save;
            o.seed = static_cast<uint32_t>(run);
            o.autoplay = true;
            std::freopen("/dev/null", "w", stdout);
            _exit(rubble::RunGame(o) == 0 ? 5 : 6);  // never reached: killed first
        }
        close(report[1]);
        // Odd runs die within 8 ms of the start (start-up and the first scene loads take a few);
        // even ones after a random number of committed frames, in the middle of a burst.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int count = 0;
        int last = 0;
        if (run % 2 == 1) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 8000));
        } else {
            ReadStamps(report[0], 1 + static_cast<int>(random() % 120), count, last, deadline);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "run " << run << " ended by itself: " << status;
        ReadStamps(report[0], 0, count, last, deadline);
        close(report[0]);

        ::testing::internal::CaptureStderr();
        auto store = engine::KeyValueStore::Open(save);
        const std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(err, "") << "run " << run;
        ASSERT_EQ(store->path(), save);
        for (int k = 0; k < BurstKeys; ++k) {
            const int value = store->GetInt("Burst" + std::to_string(k), 0);
            // Committed before the kill: at least the last reported stamp; at most one burst
            // beyond it, the one cut short.
            if (last != 0) {
                EXPECT_GE(value, last) << "run " << run << " key " << k;
                EXPECT_LE(value, last + 1) << "run " << run << " key " << k;
            } else {
                EXPECT_GE(value, lastCommitted[k]) << "run " << run << " key " << k;
            }
            lastCommitted[k] = value;
        }
        store.reset();

        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok");
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
