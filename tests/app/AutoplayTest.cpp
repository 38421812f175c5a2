// The whole game played end to end: the executable on the real content, headless, with the
// autoplay bot at the controls and a fixed seed on a save of the test's own; the --report summary
// is checked against the rules of the game.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include "Scratch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// The long plays run once, in the ordinary build; the sanitizer pass plays a short one.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

std::string Scratch(const std::string& name) {
    return testenv::ScratchPath(name);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

json ReadJson(const std::string& path) {
    return json::parse(ReadFile(path));
}

struct Play {
    int exitCode = -1;
    std::string err;
    json report;
};

class AutoplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        save = Scratch("save.db");
        RemoveSave();
        const json tuning =
            ReadJson(std::string(RUBBLE_CONTENT_DIR) + "/tuning/UpgradesSetting.json");
        const json& f = tuning["fields"];
        price = f["MoneyPerOneStone"].get<int>();
        multiplier = f["PriceMultipler"].get<int>();
        startPrice = {{"Speed", f["StartSpeedUpgradePrice"].get<int>()},
                      {"Ball", f["StartDamageUpgradePrice"].get<int>()},
                      {"Body", f["StartBodyRotateTimeUpgradePrice"].get<int>()},
                      {"Stack", f["StartMaxStackUpgradePrice"].get<int>()}};
    }
    void TearDown() override {
        RemoveSave();
        std::filesystem::remove(Scratch("stderr.txt"));
        std::filesystem::remove(Scratch("analytics.jsonl"));
    }
    void RemoveSave() {
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(save + suffix);
    }

    // Runs the executable headless on the test's save; `limit` is "--seconds S" or "--frames N".
    // `env` comes before the program: "SDL_VIDEODRIVER=offscreen" and no --headless for a window.
    Play Run(const std::string& limit, const std::string& more = "--autoplay",
             const std::string& env = "", const std::string& window = "--headless") {
        const std::string errPath = Scratch("stderr.txt");
        const std::string cmd = "env XDG_DATA_HOME='" + Scratch("data") + "' " + env + " '" +
                                RUBBLE_BINARY + "' " + window + " --report --seed " +
                                std::to_string(seed) + " " + limit + " " + more + " --save '" +
                                save + "' 2>'" + errPath + "'";
        Play p;
        FILE* pipe = popen(cmd.c_str(), "r");
        if (!pipe) return p;
        std::string out;
        std::array<char, 4096> buf;
        for (size_t n; (n = fread(buf.data(), 1, buf.size(), pipe)) > 0;)
            out.append(buf.data(), n);
        const int status = pclose(pipe);
        p.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        p.err = ReadFile(errPath);
        p.report = json::parse(out, nullptr, false);
        return p;
    }

    // What every run must show: a clean exit, nothing on stderr, nothing logged, no scene error.
    static void ExpectClean(const Play& p) {
        EXPECT_EQ(p.exitCode, 0) << p.err;
        EXPECT_EQ(p.err, "");
        ASSERT_TRUE(p.report.is_object());
        EXPECT_EQ(p.report["log"], json::array()) << p.report["log"].dump(1);
        EXPECT_EQ(p.report["sceneError"], "");
    }

    // The level events in the order sent: (name, level number).
    static std::vector<std::pair<std::string, int>> LevelEvents(const json& report) {
        std::vector<std::pair<std::string, int>> out;
        for (const json& call : report["analytics"])
            if (call.value("call", "") == "SendEvent" && call.contains("params") &&
                call["params"].contains("LEVEL_NUMBER"))
                out.emplace_back(call["name"].get<std::string>(),
                                 std::stoi(call["params"]["LEVEL_NUMBER"].get<std::string>()));
        return out;
    }

    // Starts and completions alternate, one level after the other, from `first` on.
    static void ExpectLevelsInOrder(const json& report, int first) {
        int expected = first;
        bool started = false;
        for (const auto& [name, level] : LevelEvents(report)) {
            SCOPED_TRACE(name + " " + std::to_string(level));
            if (name == "LEVEL_STARTED") {
                EXPECT_EQ(level, expected);
                started = true;
            } else {
                ASSERT_EQ(name, "LEVEL_COMPLETE");
                EXPECT_TRUE(started) << "completed before it started";
                EXPECT_EQ(level, expected);
                ++expected;
                started = false;
            }
        }
    }

    // The cash follows the rules: what the factory paid for each item delivered, plus the cargo
    // paid at a scene's end, minus each purchase at its price for its level.
    void ExpectCashAddsUp(const json& r) const {
        int bought = 0;
        std::map<std::string, int> levels;
        for (const auto& [name, level] : r["atStart"]["upgradeLevels"].items())
            levels[name] = level.get<int>();
        for (const json& p : r["purchases"]) {
            const std::string upgrade = p["upgrade"];
            SCOPED_TRACE(upgrade);
            const int level = p["level"];
            EXPECT_EQ(level, ++levels[upgrade]) << "one level at a time";
            const int cost =
                startPrice.at(upgrade) * static_cast<int>(std::pow(multiplier, level - 1));
            EXPECT_EQ(p["price"].get<int>(), cost);
            bought += cost;
        }
        for (const auto& [name, level] : levels)
            EXPECT_EQ(r["upgradeLevels"][name].get<int>(), level) << name;
        EXPECT_EQ(r["cashSpent"].get<int>(), bought);
        const int delivered = r["itemsDelivered"], leftover = r["itemsSoldAsLeftoverCargo"];
        EXPECT_EQ(r["cashFromDeliveries"].get<int>(), delivered * price);
        EXPECT_EQ(r["cashFromLeftoverCargo"].get<int>(), leftover * price);
        EXPECT_EQ(r["cash"].get<int>(),
                  r["cashAtStart"].get<int>() + (delivered + leftover) * price - bought);
        // Everything sold was collected first (some may still be on board or in the air).
        EXPECT_GE(r["itemsCollected"].get<int>(),
                  delivered + leftover + r["cargoAtEnd"].get<int>());
    }

    std::string save;
    uint32_t seed = 11;
    int price = 0, multiplier = 0;
    std::map<std::string, int> startPrice;
};

// A fresh save played through every island of the three level scenes (six each) and back to
// the first.
TEST_F(AutoplayTest, AFreshSavePlaysEveryIslandOfEverySceneAndBackToTheFirst) {
    if (Sanitized) GTEST_SKIP() << "played in the ordinary build";
    const Play p = Run("--seconds 5400");
    ExpectClean(p);
    const json& r = p.report;
    std::vector<std::string> scenes = r["scenesEntered"];
    ASSERT_GE(scenes.size(), 4u) << r["sceneVisits"].dump();
    EXPECT_EQ(std::vector<std::string>(scenes.begin(), scenes.begin() + 4),
              (std::vector<std::string>{"Level1", "Level2", "Level3", "Level1"}));

    for (const char* flag : {"TutorialFirstStep", "TutorialSecondStep", "TutorialThirdStep",
                             "IsTutorialDone", "CanUseShop"})
        EXPECT_EQ(r["tutorial"][flag], 1) << flag;
    ExpectLevelsInOrder(r, 1);
    const auto events = LevelEvents(r);
    int completed = 0;
    for (const auto& e : events)
        completed += e.first == "LEVEL_COMPLETE";
    EXPECT_GE(completed, 3 * 6) << "six islands in each of the three scenes";
    // No island holds the bot for long: one that does has it circling what is already down.
    int startFrame = 0;
    for (const json& call : r["analytics"])
        if (call.value("name", "") == "LEVEL_STARTED") {
            startFrame = call["frame"];
        } else if (call.value("name", "") == "LEVEL_COMPLETE") {
            EXPECT_LE(call["frame"].get<int>() - startFrame, 8 * 60 * 60)
                << "level " << call["params"]["LEVEL_NUMBER"];
        }
    // One level per island played: the one being played, or none yet when the run ends on a
    // completion.
    EXPECT_GE(r["levelCounter"].get<int>(), completed);
    EXPECT_LE(r["levelCounter"].get<int>(), completed + 1);
    ExpectCashAddsUp(r);
    EXPECT_GT(r["partsBroken"].get<int>(), 0);
    EXPECT_FALSE(r["purchases"].empty());

    // The scene stays bounded: the second visit of the first scene holds about what the first
    // visit held (the pools keep what they made, nothing piles up).
    const json& visits = r["sceneVisits"];
    const int first = visits[0]["maxSceneObjects"], again = visits[3]["maxSceneObjects"];
    EXPECT_LT(again, first + first / 4) << visits.dump();
    EXPECT_LT(r["maxSceneObjects"].get<int>(), 8000);
    EXPECT_GT(r["chain"]["length"].get<double>(), 0.0);
    EXPECT_LE(r["chain"]["longestStretch"].get<double>(), 1.1) << "the chain stretched";
}

// Quitting at a few points and starting again on the same save: the game comes back with the
// saved scene, island, cash, levels and stats, and the bot plays on to the next island.
TEST_F(AutoplayTest, QuittingAndStartingAgainResumesWhereItWasLeft) {
    if (Sanitized) GTEST_SKIP() << "played in the ordinary build";
    // Where the quit points fall: one uninterrupted run on a fresh save (runs are repeatable).
    const Play whole = Run("--seconds 600");
    ExpectClean(whole);
    int64_t completeFrame = -1, firstPurchaseFrame = -1;
    for (const json& call : whole.report["analytics"])
        if (call.value("name", "") == "LEVEL_COMPLETE" && completeFrame < 0)
            completeFrame = call["frame"];
    if (!whole.report["purchases"].empty())
        firstPurchaseFrame = whole.report["purchases"][0]["frame"];
    ASSERT_GT(completeFrame, 0) << "the first island was not completed in 600 s";
    ASSERT_GT(firstPurchaseFrame, 0) << "nothing was bought";

    struct Case {
        const char* what;
        int64_t quitFrame;
    };
    const Case cases[] = {
        {"mid-island", 60 * 60},
        {"during the tutorial's upgrade step", firstPurchaseFrame - 10},
        {"with the congratulation screen up", completeFrame + 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveSave();
        const Play before = Run("--frames " + std::to_string(c.quitFrame));
        ExpectClean(before);
        const json& b = before.report;
        if (std::string(c.what) == "during the tutorial's upgrade step") {
            EXPECT_EQ(b["tutorial"]["TutorialSecondStep"], 1);
            EXPECT_EQ(b["tutorial"]["TutorialThirdStep"], 0);
        }
        if (std::string(c.what) == "with the congratulation screen up") {
            ASSERT_FALSE(LevelEvents(b).empty());
            EXPECT_EQ(LevelEvents(b).back().first, "LEVEL_COMPLETE");
        }

        const Play after = Run("--seconds 600");
        ExpectClean(after);
        const json& a = after.report;
        // Everything saved comes back.
        for (const char* key : {"sceneNumber", "islandNumber", "levelCounter", "cash",
                                "upgradeLevels", "stats", "tutorial"})
            EXPECT_EQ(a["atStart"][key], b[key]) << key;
        ASSERT_FALSE(a["scenesEntered"].empty());
        EXPECT_EQ(a["scenesEntered"][0], b["scene"]);
        EXPECT_EQ(a["cashAtStart"], b["cash"]);
        ExpectCashAddsUp(a);
        // And the game goes on from there: the island is completed and the next one started.
        const int level = b["levelCounter"];
        ExpectLevelsInOrder(a, level);
        const auto events = LevelEvents(a);
        bool nextStarted = false;
        for (const auto& [name, n] : events)
            nextStarted |= name == "LEVEL_STARTED" && n == level + 1;
        EXPECT_TRUE(nextStarted) << a["analytics"].dump();
        EXPECT_EQ(a["tutorial"]["IsTutorialDone"], 1);
    }
}

// The cautious start: a first sale of a few items, then the shop with too little to buy
// anything; the bot still gets out of the menu and plays on. The first house drops a heap that
// fills the cargo at once, and a few more items leave it while the vehicle pulls away from the
// factory, so the bot turns away after the first.
TEST_F(AutoplayTest, ACautiousStartSellsAFewItemsShopsAndPlaysOn) {
    if (Sanitized) GTEST_SKIP() << "played in the ordinary build";
    const Play p = Run("--seconds 700", "--autoplay --autoplay-first-sale 1");
    ExpectClean(p);
    const json& r = p.report;
    const int firstSale = r["firstSaleItems"];
    EXPECT_GE(firstSale, 1);
    int cheapest = startPrice.begin()->second;
    for (const auto& [name, cost] : startPrice)
        cheapest = std::min(cheapest, cost);
    EXPECT_LT(firstSale * price, cheapest) << "the first sale pays for nothing";
    ExpectCashAddsUp(r);
    ExpectLevelsInOrder(r, 1);
    bool secondStarted = false;
    for (const auto& [name, n] : LevelEvents(r))
        secondStarted |= name == "LEVEL_STARTED" && n == 2;
    EXPECT_TRUE(secondStarted) << "stuck after the cautious start";
    EXPECT_LE(r["chain"]["longestStretch"].get<double>(), 1.1) << "the chain stretched";
}

// A new player's first move by finger: straight to the factory and onto the shop pad before
// breaking anything. The upgrade menu opens with nothing affordable; its close button lets the
// vehicle go, and it drives north out of the base. A second run on that save opens the menu
// again (the upgrade step still waits) and closes it the same way.
TEST_F(AutoplayTest, AShopVisitBeforeAnyBreakClosesByItsButtonAndTheVehicleDrivesOn) {
    const std::string script = Scratch("script.txt");
    std::ofstream(script) << "1.0 stick 232\n"  // south-west to the factory
                             "2.4 stick off\n"
                             "3.0 stick 0\n"  // east onto the shop pad
                             "4.6 stick off\n"
                             "7.5 tap 990 747\n"  // the close button of the open menu
                             "8.5 stick 90\n"     // north, out of the base
                             "10.5 stick off\n"
                             "11 quit\n";
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "fresh save" : "the same save again");
        const Play p = Run("--seconds 30", "--input '" + script + "'");
        ExpectClean(p);
        const json& r = p.report;
        EXPECT_EQ(r["tutorial"]["CanUseShop"], 1) << "the factory opened the shop";
        EXPECT_EQ(r["tutorial"]["TutorialSecondStep"], 1) << "the shop was visited";
        EXPECT_EQ(r["tutorial"]["TutorialThirdStep"], 0) << "nothing could be bought";
        EXPECT_EQ(r["partsBroken"], 0);
        EXPECT_EQ(r["joystickShown"], true) << "the menu closed";
        EXPECT_GT(r["vehiclePosition"][2].get<double>(), -25.0) << "it drove out of the base";
        EXPECT_EQ(r["navigationArrow"], (json{{"shown", true}, {"target", "Shop"}}))
            << "the closed menu leaves the arrow leading back to the waiting upgrade step";
    }
    std::filesystem::remove(script);
    // Started once more on that save, untouched: the arrow leads to the shop from the start.
    const Play resumed = Run("--frames 30", "");
    ExpectClean(resumed);
    EXPECT_EQ(resumed.report["tutorial"]["TutorialThirdStep"], 0);
    EXPECT_EQ(resumed.report["navigationArrow"], (json{{"shown", true}, {"target", "Shop"}}));
}

// The first minutes of a fresh game, short enough for the sanitizer pass: the first hit, loot
// on board and sold, the tutorial's shop visit; the report's figures agree with each other.
TEST_F(AutoplayTest, TheFirstMinutesOfAFreshGame) {
    const Play p = Run("--seconds 90");
    ExpectClean(p);
    const json& r = p.report;
    EXPECT_EQ(r["scene"], "Level1");
    EXPECT_EQ(r["frames"], 90 * 60);
    EXPECT_EQ(r["tutorial"]["TutorialFirstStep"], 1);
    EXPECT_GT(r["partsBroken"].get<int>(), 0);
    EXPECT_GT(r["itemsCollected"].get<int>(), 0);
    EXPECT_GT(r["itemsDelivered"].get<int>(), 0);
    ExpectCashAddsUp(r);
    ASSERT_FALSE(r["analytics"].empty());
    EXPECT_EQ(LevelEvents(r).front(), (std::pair<std::string, int>{"LEVEL_STARTED", 1}));
    EXPECT_GT(r["maxPhysicsBodies"].get<int>(), 0);
    EXPECT_GT(r["chain"]["longestDistance"].get<double>(), 0.0);
}

// A recorded play plays again: the bot's run, recorded (headless, or in a window at its fixed
// frame time), replayed headless from a copy of the save it started on with the same seed,
// gives the same figures frame for frame.
TEST_F(AutoplayTest, ARecordedPlayReplaysToTheSameReport) {
    struct Case {
        const char* what;
        const char* seconds;
        const char* env;
        const char* window;
    };
    const Case cases[] = {
        {"recorded headless", "12", "", "--headless"},
        {"recorded in a window", "4",
         "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=no-such-driver LP_NUM_THREADS=2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (Sanitized && *c.window == '\0') continue;  // windows play in the ordinary build
        RemoveSave();
        ExpectClean(Run("--seconds 8"));  // a save in the middle of the first minutes
        const std::string copy = Scratch("copy.db");
        for (const char* suffix : {"", "-wal", "-shm"})
            if (std::filesystem::exists(save + suffix))
                std::filesystem::copy_file(save + suffix, copy + suffix,
                                           std::filesystem::copy_options::overwrite_existing);

        const std::string recording = Scratch("recording.txt");
        const Play played =
            Run(std::string("--seconds ") + c.seconds,
                "--autoplay --no-audio --record '" + recording + "'", c.env, c.window);
        ExpectClean(played);
        const std::string recorded = ReadFile(recording);
        size_t moves = 0;
        for (size_t at = 0; (at = recorded.find(" pointer move ", at)) != std::string::npos; ++at)
            ++moves;
        EXPECT_GT(moves, 100u) << "the bot steered all along";

        const std::string original = save;
        save = copy;
        const Play replayed = Run("--seconds 60", "--input '" + recording + "'");
        RemoveSave();
        save = original;
        std::filesystem::remove(recording);
        ExpectClean(replayed);
        json a = played.report, b = replayed.report;
        // What may differ: how long the machine took, who held the controls, and the window.
        for (const char* key : {"realTime", "firstFrameSeconds", "autoplay", "headless"}) {
            a.erase(key);
            b.erase(key);
        }
        EXPECT_EQ(a, b) << json::diff(a, b).dump(1);
    }
}

// The first minute of a fresh game heard offline, played by the bot and left alone: a phone's
// speaker plays little below 150 Hz, so at most a quarter of the sound's energy may lie there.
TEST_F(AutoplayTest, TheFirstMinuteSoundsWhereAPhoneSpeakerPlays) {
    const std::string wav = Scratch("minute.wav");
    for (const char* who : {"--autoplay", ""}) {
        SCOPED_TRACE(*who ? who : "nobody at the controls");
        RemoveSave();
        const Play p = Run("--seconds 60", std::string(who) + " --audio-out '" + wav + "'");
        ExpectClean(p);
        const json& audio = p.report["audio"];
        EXPECT_NEAR(audio["seconds"].get<double>(), 60.0, 0.05);
        EXPECT_EQ(audio["plays"]["Music"], 1);
        EXPECT_LE(audio["below150HzShare"].get<double>(), 0.25);
        EXPECT_EQ(audio["clippedSamples"], 0);
    }
    std::filesystem::remove(wav);
}

// The bot plays in a window too: an offscreen one here, stepped at the fixed frame time of a
// scripted play (the script holds nothing but a comment) so the run repeats.
TEST_F(AutoplayTest, TheBotPlaysInAWindow) {
    if (Sanitized) GTEST_SKIP() << "played in the ordinary build";
    const std::string script = Scratch("script.txt");
    std::ofstream(script) << "# the bot has the controls\n";
    const Play p = Run("--seconds 14", "--autoplay --no-audio --input '" + script + "'",
                       "SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2", "");
    std::filesystem::remove(script);
    ExpectClean(p);
    const json& r = p.report;
    EXPECT_FALSE(r["headless"].get<bool>());
    EXPECT_EQ(r["tutorial"]["TutorialFirstStep"], 1);
    EXPECT_GT(r["partsBroken"].get<int>(), 0);
    EXPECT_GT(r["itemsCollected"].get<int>(), 0);
    ExpectCashAddsUp(r);
}

// Without the bot nothing moves: the report still carries the game's figures.
TEST_F(AutoplayTest, WithoutTheBotTheReportStillHasTheFigures) {
    const Play p = Run("--frames 120", "");
    ExpectClean(p);
    const json& r = p.report;
    for (const char* key :
         {"sceneNumber", "islandNumber", "levelCounter", "cash", "cashEarned", "cashSpent",
          "itemsCollected", "itemsDelivered", "partsBroken", "purchases", "upgradeLevels",
          "tutorial", "analytics", "maxSceneObjects", "maxPhysicsBodies", "chain", "log"})
        EXPECT_TRUE(r.contains(key)) << key;
    EXPECT_EQ(r["itemsCollected"], 0);
    EXPECT_EQ(r["partsBroken"], 0);
    EXPECT_EQ(r["cash"], 0);

    // A run that ends on the boot screen, before any level is up, still tells what the save
    // held when it started.
    const Play boot = Run("--frames 1", "");
    ExpectClean(boot);
    ASSERT_TRUE(boot.report["atStart"].is_object()) << boot.report.dump(1);
    for (const char* key : {"sceneNumber", "islandNumber", "levelCounter", "cash", "tutorial"})
        EXPECT_EQ(boot.report["atStart"][key], r[key]) << key;
    EXPECT_EQ(boot.report["cashAtStart"], 0);
}

}  // namespace

namespace {

// The executable with a script of timed inputs instead of the bot.
struct PauseCase {
    const char* name;
    const char* script;
    double gameTime;  // of the 3 s the run lasts
    bool paused;      // at the end
    int frames = 180;
};

const PauseCase PauseCases[] = {
    {"Escape stops game time", "1.0 key Escape down\n1.05 key Escape up\n", 1.0, true},
    {"a second Escape lets it run on",
     "1.0 key Escape down\n1.05 key Escape up\n2.0 key Escape down\n2.05 key Escape up\n", 2.0,
     false},
    {"Escape held down is one press", "1.0 key Escape down\n2.5 key Escape up\n", 1.0, true},
    {"the HUD's pause button, then Resume", "1.0 tap 1010 1390\n2.0 tap 540 1270\n", 2.0, false},
    {"a tap through the open menu reaches nothing below",
     "1.0 key Escape down\n1.05 key Escape up\n2.0 tap 1010 1505\n", 1.0, true},
    {"Quit ends the run", "1.0 key Escape down\n1.05 key Escape up\n2.0 tap 540 630\n", 1.0, true,
     121},
};

}  // namespace

// Game time stops while the pause menu is open, by Escape from a script as from the keyboard.
TEST_F(AutoplayTest, EscapeInAScriptOpensAndClosesThePause) {
    const std::string script = Scratch("pause.txt");
    for (const PauseCase& c : PauseCases) {
        SCOPED_TRACE(c.name);
        std::ofstream(script) << "0.2 stick 90\n" << c.script;
        const Play p = Run("--frames 180", "--input '" + script + "'");
        ExpectClean(p);
        EXPECT_NEAR(p.report["gameTime"].get<double>(), c.gameTime, 2.5 / 60.0);
        EXPECT_EQ(p.report["paused"], c.paused);
        EXPECT_NEAR(p.report["frames"].get<int>(), c.frames, 2);
        EXPECT_EQ(p.report["settings"]["sound"], true) << "nothing under the menu was tapped";
    }
    std::filesystem::remove(script);
}

// The HUD's toggles switched off hold in the next run on the same save, and the pause menu's
// toggles switch them back.
TEST_F(AutoplayTest, SettingsSwitchedOffStayOffInTheNextRun) {
    const std::string script = Scratch("settings.txt");
    std::ofstream(script) << "0.5 tap 1010 1505\n0.6 tap 1010 1620\n";  // sound, vibration
    Play p = Run("--frames 60", "--input '" + script + "'");
    ExpectClean(p);
    EXPECT_EQ(p.report["settings"], (json{{"sound", false}, {"vibration", false}}));

    p = Run("--frames 30", "");
    ExpectClean(p);
    EXPECT_EQ(p.report["settings"], (json{{"sound", false}, {"vibration", false}}))
        << "a restart keeps them";

    std::ofstream(script) << "0.5 key Escape down\n0.55 key Escape up\n"
                             "1.0 tap 540 1110\n1.2 tap 540 950\n";  // the pause's toggles
    p = Run("--frames 90", "--input '" + script + "'");
    ExpectClean(p);
    EXPECT_EQ(p.report["settings"], (json{{"sound", true}, {"vibration", true}}));
    std::filesystem::remove(script);
}
