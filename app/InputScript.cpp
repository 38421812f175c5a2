#include "app/InputScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/view/Input.h"
#include "engine/view/Joystick.h"

namespace rubble {
namespace {

constexpr int StickPointer = 7;  // a finger id of its own, apart from taps
constexpr int TapPointer = 8;
constexpr float Pi = 3.14159265358979f;

bool KeyByName(const std::string& name, engine::Key& out) {
    static const std::pair<const char*, engine::Key> keys[] = {
        {"Left", engine::Key::Left},    {"Right", engine::Key::Right},
        {"Up", engine::Key::Up},        {"Down", engine::Key::Down},
        {"W", engine::Key::W},          {"A", engine::Key::A},
        {"S", engine::Key::S},          {"D", engine::Key::D},
        {"Space", engine::Key::Space},  {"Enter", engine::Key::Enter},
        {"Escape", engine::Key::Escape}};
    for (const auto& [n, k] : keys)
        if (name == n) {
            out = k;
            return true;
        }
    return false;
}

bool Number(const std::string& s, double& out) {
    std::istringstream in(s);
    in >> out;
    return in && in.eof() && std::isfinite(out);
}

// The stick's ring: the joystick's first child, else the stick's own rectangle.
bool StickCentre(engine::World& world, engine::Vec2& centre, float& radius) {
    engine::Joystick* stick = world.FindObjectOfType<engine::Joystick>();
    if (!stick) return false;
    const engine::Transform& t = stick->transform();
    const engine::Transform& ring = t.childCount() > 0 ? *t.GetChild(0) : t;
    centre = engine::Vec2(ring.position());
    radius = 160.0f;
    return true;
}

}  // namespace

bool InputScript::Load(const std::string& path, std::string* problem) {
    std::ifstream in(path);
    if (!in) {
        if (problem) *problem = path + ": cannot read the file";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path, problem);
}

bool InputScript::Parse(const std::string& text, const std::string& name, std::string* problem) {
    _commands.clear();
    _next = 0;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        if (problem) *problem = name + ":" + std::to_string(number) + ": " + why;
        _commands.clear();
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        Command c;
        c.line = number;
        if (!Number(first, c.time) || c.time < 0) return fail("a line starts with its time");
        if (!(words >> c.verb)) return fail("a time without a command");
        for (std::string w; words >> w;)
            c.args.push_back(w);
        engine::Key key = engine::Key::Up;
        double x = 0, y = 0;
        const size_t n = c.args.size();
        if (c.verb == "key") {
            if (n != 2 || !KeyByName(c.args[0], key) || (c.args[1] != "down" && c.args[1] != "up"))
                return fail("key NAME down|up");
        } else if (c.verb == "stick") {
            const bool off = n == 1 && c.args[0] == "off";
            if (!off &&
                !((n == 1 || n == 2) && Number(c.args[0], x) && (n == 1 || Number(c.args[1], y))))
                return fail("stick DEGREES [DEGREES_PER_SECOND] | stick off");
        } else if (c.verb == "tap") {
            if (n != 2 || !Number(c.args[0], x) || !Number(c.args[1], y)) return fail("tap X Y");
        } else if (c.verb == "shot") {
            if (n != 1) return fail("shot FILE");
        } else if (c.verb == "quit") {
            if (n != 0) return fail("quit takes nothing");
        } else {
            return fail("unknown command '" + c.verb + "'");
        }
        _commands.push_back(std::move(c));
    }
    std::stable_sort(_commands.begin(), _commands.end(),
                     [](const Command& a, const Command& b) { return a.time < b.time; });
    return true;
}

void InputScript::Steer(engine::World& world, float degrees) {
    engine::Vec2 centre;
    float radius = 0;
    if (!StickCentre(world, centre, radius)) return;
    auto& input = engine::Input::Of(world);
    const float a = degrees * Pi / 180.0f;
    if (!_holdingStick) input.PushPointer({engine::PointerEvent::Type::Down, StickPointer, centre});
    input.PushPointer({engine::PointerEvent::Type::Move, StickPointer,
                       centre + engine::Vec2(std::cos(a), std::sin(a)) * radius * 1.5f});
    _holdingStick = true;
}

void InputScript::Play(engine::World& world, const std::function<bool(const std::string&)>& shot) {
    const double now = world.clock().unscaledTime;
    auto& input = engine::Input::Of(world);
    for (; _next < _commands.size() && _commands[_next].time <= now + 1e-9; ++_next) {
        const Command& c = _commands[_next];
        if (c.verb == "key") {
            engine::Key key = engine::Key::Up;
            KeyByName(c.args[0], key);
            input.SetKey(key, c.args[1] == "down");
        } else if (c.verb == "stick") {
            if (c.args[0] == "off") {
                if (_holdingStick)
                    input.PushPointer({engine::PointerEvent::Type::Up, StickPointer, {}});
                _holdingStick = false;
                _stickTurn = 0;
                continue;
            }
            _stickAngle = std::stof(c.args[0]);
            _stickTurn = c.args.size() > 1 ? std::stof(c.args[1]) : 0.0f;
            _stickSince = c.time;
            Steer(world, _stickAngle);
        } else if (c.verb == "tap") {
            const engine::Vec2 at(std::stof(c.args[0]), std::stof(c.args[1]));
            input.PushPointer({engine::PointerEvent::Type::Down, TapPointer, at});
            input.PushPointer({engine::PointerEvent::Type::Up, TapPointer, at});
        } else if (c.verb == "shot") {
            if (shot) shot(c.args[0]);
        } else if (c.verb == "quit") {
            _quit = true;
        }
    }
    // A turning stick follows its angle every frame.
    if (_holdingStick && _stickTurn != 0.0f)
        Steer(world, _stickAngle + _stickTurn * static_cast<float>(now - _stickSince));
}

}  // namespace rubble
