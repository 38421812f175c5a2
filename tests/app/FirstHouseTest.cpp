// New players who do not know the swing yet, each played by the executable from a fresh save as
// a script of keys and stick moves: circling the first house close or wide, off its middle, with
// the stick or the keys; driving past it and back; ramming it and backing off. Every one of them
// lands a first hit soon and has the house down well within the first minute.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

constexpr double FirstHitBy = 10.0;   // game seconds from a fresh start
constexpr double HouseDownBy = 40.0;  // ditto
constexpr float Speed = 8.0f;         // the start speed, units per second

struct Point {
    float x = 0.0f, z = 0.0f;
};

// Where the scene puts the object with `id`, searched through every object's children.
bool FindPlaced(const json& objects, const std::string& id, Point* out) {
    for (const json& o : objects) {
        if (o.value("id", "") == id && o.contains("position")) {
            *out = {o["position"][0].get<float>(), o["position"][2].get<float>()};
            return true;
        }
        if (o.contains("children") && FindPlaced(o["children"], id, out)) return true;
    }
    return false;
}

// A player's inputs, written as the --input script the executable plays. The vehicle drives at
// a constant speed straight where the stick points, so the script knows where it is.
class Script {
public:
    explicit Script(Point start) : _at(start) {}

    void Stick(float degrees, float turn = 0.0f) {
        Line("stick " + Num(degrees) + (turn != 0.0f ? " " + Num(turn) : ""));
    }
    void StickOff() { Line("stick off"); }
    // Holds the stick towards `degrees` for `distance` units of driving.
    void Go(float degrees, float distance) {
        Stick(degrees);
        Wait(distance / Speed);
        _at.x += distance * std::cos(Radians(degrees));
        _at.z += distance * std::sin(Radians(degrees));
    }
    void To(Point p) {
        const float dx = p.x - _at.x, dz = p.z - _at.z;
        const float d = std::hypot(dx, dz);
        if (d > 0.01f) Go(std::atan2(dz, dx) * 180.0f / 3.14159265f, d);
    }
    // Up the path from the base, across well south of the house, then up to `p`.
    void Reach(Point p, float southOf) {
        const float across = std::min(southOf, p.z);
        To({_at.x, across});
        To({p.x, across});
        To(p);
    }
    void Key(const std::string& key, bool down) { Line("key " + key + (down ? " down" : " up")); }
    void Wait(double seconds) { _t += seconds; }
    double time() const { return _t; }
    const std::string& text() const { return _text; }

private:
    static float Radians(float degrees) { return degrees * 3.14159265f / 180.0f; }
    static std::string Num(float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", v);
        return buf;
    }
    void Line(const std::string& command) {
        char at[32];
        std::snprintf(at, sizeof at, "%.3f ", _t);
        _text += at + command + "\n";
    }

    double _t = 0.3;
    Point _at;
    std::string _text;
};

struct House {
    Point centre;
    float half = 0.0f;  // from the middle to a wall's outer face
};

// Round the house with the stick held and turning: a circle of `radius` about a point `off` the
// house's middle, anticlockwise or clockwise, started on its south side.
Script CircleWithStick(Point start, const House& h, float radius, Point off, bool anticlockwise) {
    Script s(start);
    const Point centre{h.centre.x + off.x, h.centre.z + off.z};
    s.Reach({centre.x, centre.z - radius}, h.centre.z - h.half - 8.0f);
    const float turn = Speed / radius * 180.0f / 3.14159265f;
    s.Stick(anticlockwise ? 0.0f : 180.0f, anticlockwise ? turn : -turn);
    return s;
}

// Round it on the keys: one side of a polygon per key or pair of keys (eight sides: the arrows
// and their diagonals; four: the arrows alone).
Script CircleWithKeys(Point start, const House& h, float radius, Point off, bool anticlockwise,
                      int sides) {
    Script s(start);
    const Point centre{h.centre.x + off.x, h.centre.z + off.z};
    s.Reach({centre.x, centre.z - radius}, h.centre.z - h.half - 8.0f);
    s.StickOff();
    const std::vector<std::vector<std::string>> keys = {
        {"Right"}, {"Right", "Up"},  {"Up"},   {"Up", "Left"},
        {"Left"},  {"Left", "Down"}, {"Down"}, {"Down", "Right"}};
    const float side = 2.0f * radius * std::tan(3.14159265f / static_cast<float>(sides));
    const int step = 8 / sides;
    int heading = anticlockwise ? 0 : 4;
    for (bool first = true; s.time() < HouseDownBy; first = false) {
        for (const std::string& k : keys[heading])
            s.Key(k, true);
        s.Wait((first ? side / 2.0f : side) / Speed);
        for (const std::string& k : keys[heading])
            s.Key(k, false);
        heading = (heading + (anticlockwise ? step : 8 - step)) % 8;
    }
    return s;
}

// Past the house's south wall with the vehicle's middle `gap` off it, then back and past again:
// by pulling the stick the other way, or by a tight U-turn (out to the south, then back north).
Script DriveBy(Point start, const House& h, float gap, bool uTurn) {
    Script s(start);
    const float line = h.centre.z - h.half - gap;
    s.Reach({h.centre.x + 9.0f, line}, h.centre.z - h.half - 8.0f);
    for (int pass = 0; s.time() < HouseDownBy; ++pass) {
        const bool west = pass % 2 == 0;
        s.Stick(west ? 180.0f : 0.0f);
        s.Wait(18.0f / Speed);
        if (!uTurn) continue;
        const float turn = Speed / 2.0f * 180.0f / 3.14159265f;  // a radius of 2
        const bool outwards = pass % 4 < 2;  // every other turn brings it back to the wall
        const float sign = (west == outwards) ? 1.0f : -1.0f;
        s.Stick(west ? 180.0f : 0.0f, sign * turn);
        s.Wait(3.14159265 * 2.0 / Speed);
    }
    return s;
}

// Straight into a wall (the south one, or from the east the east one), held there a moment,
// then backed off and in again.
Script Ram(Point start, const House& h, float off, float hold, float back, bool fromEast) {
    Script s(start);
    float in = 90.0f;
    if (fromEast) {
        s.Reach({h.centre.x + h.half + 6.0f, h.centre.z + off}, h.centre.z - h.half - 8.0f);
        in = 180.0f;
    } else {
        s.Reach({h.centre.x + off, h.centre.z - h.half - 6.0f}, h.centre.z - h.half - 8.0f);
    }
    for (bool first = true; s.time() < HouseDownBy; first = false) {
        s.Stick(in);
        s.Wait((first ? 6.0f / Speed : back) + hold);
        s.Stick(in + 180.0f);
        s.Wait(back);
    }
    return s;
}

struct Technique {
    std::string name;
    std::function<Script(Point, const House&)> play;
};

void PrintTo(const Technique& t, std::ostream* os) {
    *os << t.name;
}

class FirstHouseTest : public ::testing::TestWithParam<Technique> {
protected:
    void SetUp() override {
        dir = ::testing::TempDir() + "rubble-first-house-" + std::to_string(::getpid()) + "-" +
              std::to_string(++runs);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The first house and the vehicle's start, as the first level scene places them.
    static bool ReadLayout(House* house, Point* start, std::string* name) {
        std::ifstream in(std::string(RUBBLE_CONTENT_DIR) + "/scenes/Level1.json");
        const json scene = json::parse(in, nullptr, false);
        if (!scene.is_object()) return false;
        const json& objects = scene["objects"];
        if (!FindPlaced(objects, "firstBuilding", &house->centre) ||
            !FindPlaced(objects, "vehicle", start))
            return false;
        std::function<bool(const json&)> nameOf = [&](const json& list) {
            for (const json& o : list) {
                if (o.value("id", "") == "firstBuilding") {
                    *name = o.value("name", "");
                    return true;
                }
                if (o.contains("children") && nameOf(o["children"])) return true;
            }
            return false;
        };
        return nameOf(objects);
    }

    json Play(const std::string& script) {
        const std::string scriptPath = dir + "/input.txt";
        std::ofstream(scriptPath) << script;
        const std::string cmd = std::string("'") + RUBBLE_BINARY +
                                "' --headless --seconds 40 --seed 1 --report --input '" +
                                scriptPath + "' --save '" + dir + "/save.db' 2>'" + dir +
                                "/stderr.txt'";
        std::string out;
        if (FILE* pipe = popen(cmd.c_str(), "r")) {
            std::array<char, 4096> buf;
            for (size_t n; (n = fread(buf.data(), 1, buf.size(), pipe)) > 0;)
                out.append(buf.data(), n);
            status = pclose(pipe);
        }
        std::ifstream err(dir + "/stderr.txt");
        errors.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
        return json::parse(out, nullptr, false);
    }

    static inline int runs = 0;
    std::string dir;
    int status = -1;
    std::string errors;
};

TEST_P(FirstHouseTest, ANewPlayerHitsSoonAndHasTheHouseDown) {
    House house;
    house.half = 2.0f;  // the first house: 3.4 between its walls' middles, walls 0.4 thick
    Point start;
    std::string name;
    ASSERT_TRUE(ReadLayout(&house, &start, &name)) << "the first level's layout";
    const std::string script = GetParam().play(start, house).text();
    const json report = Play(script);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errors;
    ASSERT_TRUE(report.is_object()) << errors;
    ASSERT_FALSE(report["firstHitSeconds"].is_null()) << "no hit at all\n" << script;
    EXPECT_LE(report["firstHitSeconds"].get<double>(), FirstHitBy) << script;
    double down = -1.0;
    for (const json& b : report["buildingsDown"])
        if (b["scene"] == "Level1" && b["building"] == name) down = b["seconds"];
    EXPECT_GE(down, 0.0) << "still standing after 40 s; " << report["ballHits"] << " hits\n"
                         << script;
    EXPECT_LE(down, HouseDownBy);
    EXPECT_EQ(report["tutorial"]["TutorialFirstStep"], 1) << "the first step ends at the hit";
}

std::vector<Technique> Techniques() {
    using P = Point;
    std::vector<Technique> t;
    auto stick = [&](const char* name, float r, P off, bool ccw) {
        t.push_back(
            {name, [=](P s, const House& h) { return CircleWithStick(s, h, r, off, ccw); }});
    };
    stick("StickCircleOf4", 4.0f, {}, true);
    stick("StickCircleOf6Clockwise", 6.0f, {}, false);
    stick("StickCircleOf8", 8.0f, {}, true);
    stick("StickCircleOf4TwoOffSouthWest", 4.0f, {-1.4f, -1.4f}, false);
    stick("StickCircleOf6TwoOffEast", 6.0f, {2.0f, 0.0f}, true);
    stick("StickCircleOf8TwoOffNorth", 8.0f, {0.0f, 2.0f}, true);
    auto keys = [&](const char* name, float r, P off, bool ccw, int sides) {
        t.push_back(
            {name, [=](P s, const House& h) { return CircleWithKeys(s, h, r, off, ccw, sides); }});
    };
    keys("KeysOctagonOf5", 5.0f, {}, true, 8);
    keys("KeysOctagonOf8OneOffClockwise", 8.0f, {1.0f, 1.0f}, false, 8);
    keys("KeysSquareOf6", 6.0f, {}, true, 4);
    t.push_back(
        {"DriveByStickReversed", [](P s, const House& h) { return DriveBy(s, h, 1.5f, false); }});
    t.push_back({"DriveByUTurns", [](P s, const House& h) { return DriveBy(s, h, 2.0f, true); }});
    t.push_back(
        {"RamAndBackOff", [](P s, const House& h) { return Ram(s, h, 0.0f, 1.0f, 1.5f, false); }});
    t.push_back({"RamFromTheEastLeaningIn",
                 [](P s, const House& h) { return Ram(s, h, -0.5f, 3.0f, 1.0f, true); }});
    return t;
}

INSTANTIATE_TEST_SUITE_P(Naive, FirstHouseTest, ::testing::ValuesIn(Techniques()),
                         [](const ::testing::TestParamInfo<Technique>& info) {
                             return info.param.name;
                         });

}  // namespace
