#include "app/InputScript.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "app/Options.h"
#include "engine/view/Input.h"
#include "engine/view/Joystick.h"

namespace rubble {
namespace {

constexpr int StickPointer = 7;  // a finger id of its own, apart from taps
constexpr int TapPointer = 8;
constexpr float Pi = 3.14159265358979f;

constexpr std::pair<const char*, engine::Key> Keys[] = {
    {"Left", engine::Key::Left},   {"Right", engine::Key::Right},  {"Up", engine::Key::Up},
    {"Down", engine::Key::Down},   {"W", engine::Key::W},          {"A", engine::Key::A},
    {"S", engine::Key::S},         {"D", engine::Key::D},          {"Space", engine::Key::Space},
    {"Enter", engine::Key::Enter}, {"Escape", engine::Key::Escape}};
static_assert(std::size(Keys) == engine::KeyCount, "every key has its name in a script");

constexpr std::pair<const char*, engine::PointerEvent::Type> PointerTypes[] = {
    {"down", engine::PointerEvent::Type::Down},
    {"move", engine::PointerEvent::Type::Move},
    {"up", engine::PointerEvent::Type::Up}};

bool KeyByName(const std::string& name, engine::Key& out) {
    for (const auto& [n, k] : Keys)
        if (name == n) {
            out = k;
            return true;
        }
    return false;
}

bool PointerTypeByName(const std::string& name, engine::PointerEvent::Type& out) {
    for (const auto& [n, t] : PointerTypes)
        if (name == n) {
            out = t;
            return true;
        }
    return false;
}

bool Number(const std::string& s, double& out) {
    if (!IsDecimalNumber(s)) return false;
    errno = 0;
    out = std::strtod(s.c_str(), nullptr);
    return errno == 0 && std::isfinite(out);
}

// Coordinates as --record writes them: floats, read back to the same float.
bool Coordinate(const std::string& s, float& out) {
    if (!IsDecimalNumber(s)) return false;
    errno = 0;
    out = std::strtof(s.c_str(), nullptr);
    return errno == 0 && std::isfinite(out);
}

bool PointerId(const std::string& s, int& out) {
    if (!IsDecimalInteger(s)) return false;
    errno = 0;
    const long long id = std::strtoll(s.c_str(), nullptr, 10);
    if (errno != 0 || id < INT_MIN || id > INT_MAX) return false;
    out = static_cast<int>(id);
    return true;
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

InputScript::InputScript() = default;
InputScript::~InputScript() = default;

bool InputScript::Load(const std::string& path, std::string* problem) {
    auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*in) {
        if (problem) *problem = path + ": cannot read the file";
        return false;
    }
    // A pipe can be read once only: its lines are checked as they come.
    std::error_code ec;
    const bool checkAhead = std::filesystem::is_regular_file(path, ec);
    return Open(std::move(in), path, checkAhead, problem);
}

bool InputScript::Parse(const std::string& text, const std::string& name, std::string* problem) {
    return Open(std::make_unique<std::istringstream>(text), name, true, problem);
}

bool InputScript::Open(std::unique_ptr<std::istream> in, const std::string& name, bool checkAhead,
                       std::string* problem) {
    _in = std::move(in);
    _readFrom = false;
    _name = name;
    _block.resize(ReadBlock);
    _line.reserve(MaxLineLength + 1);
    _problem.clear();
    _peakBuffered = 0;
    if (!Rewind()) {
        if (problem) *problem = name + ": cannot read the file";
        return false;
    }
    if (checkAhead) {
        Command c;
        Read r;
        while ((r = Next(c)) == Read::Command) {
        }
        if (r == Read::Error || !Rewind()) {
            if (problem) *problem = _problem.empty() ? name + ": cannot read the file" : _problem;
            _ended = true;
            return false;
        }
    }
    return true;
}

bool InputScript::Rewind() {
    if (_readFrom) {
        _in->clear();
        _in->seekg(0);
        if (!*_in) return false;
    }
    _blockPos = _blockEnd = 0;
    _lineNumber = 0;
    _lastTime = 0.0;
    _hasPending = false;
    _ended = false;
    return true;
}

bool InputScript::NextLine() {
    _line.clear();
    _lineTooLong = false;
    bool comment = false, any = false;
    for (;;) {
        if (_blockPos == _blockEnd) {
            _readFrom = true;
            _in->read(_block.data(), static_cast<std::streamsize>(_block.size()));
            _blockEnd = static_cast<size_t>(_in->gcount());
            _blockPos = 0;
            if (_blockEnd == 0) {
                if (any) ++_lineNumber;
                return any;
            }
        }
        any = true;
        const char* start = _block.data() + _blockPos;
        const size_t left = _blockEnd - _blockPos;
        const char* newline = static_cast<const char*>(std::memchr(start, '\n', left));
        const size_t n = newline ? static_cast<size_t>(newline - start) : left;
        if (!comment) {
            const char* hash = static_cast<const char*>(std::memchr(start, '#', n));
            size_t take = hash ? static_cast<size_t>(hash - start) : n;
            comment = hash != nullptr;
            // A line is kept to a bounded length, and one that passes it ends the reading there:
            // a stream without line ends (a device) must not be read for ever.
            if (_line.size() + take > MaxLineLength) {
                _lineTooLong = true;
                ++_lineNumber;
                return true;
            }
            _line.append(start, take);
        }
        _blockPos += n + (newline ? 1 : 0);
        _peakBuffered = std::max(_peakBuffered, bufferedBytes());
        if (newline) {
            ++_lineNumber;
            return true;
        }
    }
}

InputScript::Read InputScript::Next(Command& out) {
    while (NextLine()) {
        if (_lineTooLong) {
            _problem = _name + ":" + std::to_string(_lineNumber) + ": a line longer than " +
                       std::to_string(MaxLineLength) + " characters";
            return Read::Error;
        }
        if (_line.find_first_not_of(" \t\r\f\v") == std::string::npos) continue;
        if (!ParseLine(out)) return Read::Error;
        return Read::Command;
    }
    if (_in->bad()) {
        _problem = _name + ": cannot read the file";
        return Read::Error;
    }
    return Read::End;
}

bool InputScript::ParseLine(Command& c) {
    auto fail = [&](const std::string& why) {
        _problem = _name + ":" + std::to_string(_lineNumber) + ": " + why;
        return false;
    };
    // The words of the line, into the strings the command already holds: a long play reuses
    // them instead of allocating for each line.
    size_t words = 0, at = 0;
    std::string& first = _timeWord;
    for (;;) {
        at = _line.find_first_not_of(" \t\r\f\v", at);
        if (at == std::string::npos) break;
        const size_t end = std::min(_line.find_first_of(" \t\r\f\v", at), _line.size());
        const std::string_view word(_line.data() + at, end - at);
        if (words == 0)
            first.assign(word);
        else if (words == 1)
            c.verb.assign(word);
        else if (words - 2 < c.args.size())
            c.args[words - 2].assign(word);
        else
            c.args.emplace_back(word);
        ++words;
        at = end;
    }
    c.args.resize(words > 2 ? words - 2 : 0);
    c.line = _lineNumber;
    if (!Number(first, c.time) || c.time < 0) return fail("a line starts with its time");
    if (c.time < _lastTime) return fail("a time before the line above's: lines go in time order");
    if (words < 2) return fail("a time without a command");
    engine::Key key = engine::Key::Up;
    engine::PointerEvent::Type type{};
    double x = 0, y = 0;
    float fx = 0, fy = 0;
    int id = 0;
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
    } else if (c.verb == "pointer") {
        if (n != 4 || !PointerTypeByName(c.args[0], type) || !PointerId(c.args[1], id) ||
            !Coordinate(c.args[2], fx) || !Coordinate(c.args[3], fy))
            return fail("pointer down|move|up ID X Y");
    } else if (c.verb == "shot") {
        if (n != 1) return fail("shot FILE");
    } else if (c.verb == "quit") {
        if (n != 0) return fail("quit takes nothing");
    } else {
        return fail("unknown command '" + c.verb + "'");
    }
    _lastTime = c.time;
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

void InputScript::Run(engine::World& world, const Command& c,
                      const std::function<bool(const std::string&)>& shot) {
    auto& input = engine::Input::Of(world);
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
            return;
        }
        _stickAngle = std::stof(c.args[0]);
        _stickTurn = c.args.size() > 1 ? std::stof(c.args[1]) : 0.0f;
        _stickSince = c.time;
        Steer(world, _stickAngle);
    } else if (c.verb == "tap") {
        const engine::Vec2 at(std::stof(c.args[0]), std::stof(c.args[1]));
        input.PushPointer({engine::PointerEvent::Type::Down, TapPointer, at});
        input.PushPointer({engine::PointerEvent::Type::Up, TapPointer, at});
    } else if (c.verb == "pointer") {
        engine::PointerEvent e{engine::PointerEvent::Type::Down, 0, {}};
        PointerTypeByName(c.args[0], e.type);
        PointerId(c.args[1], e.id);
        Coordinate(c.args[2], e.position.x);
        Coordinate(c.args[3], e.position.y);
        input.PushPointer(e);
    } else if (c.verb == "shot") {
        if (shot) shot(c.args[0]);
    } else if (c.verb == "quit") {
        _quit = true;
    }
}

void InputScript::Play(engine::World& world, const std::function<bool(const std::string&)>& shot) {
    const double now = world.clock().unscaledTime;
    for (;;) {
        if (!_hasPending) {
            if (_ended) break;
            const Read r = Next(_pending);
            if (r != Read::Command) {
                _ended = true;
                if (r == Read::Error) _quit = true;
                break;
            }
            _hasPending = true;
            _pendingBytes = _pending.verb.capacity();
            for (const std::string& a : _pending.args)
                _pendingBytes += a.capacity();
            _peakBuffered = std::max(_peakBuffered, bufferedBytes());
        }
        if (_pending.time > now + 1e-9) break;
        _hasPending = false;
        _pendingBytes = 0;
        Run(world, _pending, shot);
    }
    // A turning stick follows its angle every frame.
    if (_holdingStick && _stickTurn != 0.0f)
        Steer(world, _stickAngle + _stickTurn * static_cast<float>(now - _stickSince));
}

// ---- recording ------------------------------------------------------------------------------

namespace {

class InputRecordSystem final : public engine::WorldSystem {
public:
    static constexpr int SystemOrder = engine::Input::SystemOrder - 1;

    InputRecordSystem(engine::World& world, std::FILE* file) : _world(world), _file(file) {}
    ~InputRecordSystem() override {
        if (_file) std::fclose(_file);
    }

    void FrameBegin() override {
        // What a script plays before a frame, it plays at the time the frame starts from.
        const double at = _frameStart;
        _frameStart = _world.clock().unscaledTime;
        if (!_file) return;
        const engine::Input& input = engine::Input::Of(_world);
        bool wrote = false;
        for (size_t k = 0; k < std::size(Keys); ++k) {
            const bool down = input.GetKey(Keys[k].second);
            if (down == _keys[k]) continue;
            _keys[k] = down;
            std::fprintf(_file, "%.17g key %s %s\n", at, Keys[k].first, down ? "down" : "up");
            wrote = true;
        }
        for (const engine::PointerEvent& e : input.pendingPointers()) {
            std::fprintf(_file, "%.17g pointer %s %d %.9g %.9g\n", at,
                         PointerTypes[static_cast<int>(e.type)].first, e.id,
                         static_cast<double>(e.position.x), static_cast<double>(e.position.y));
            wrote = true;
        }
        // Kept on disk as it goes: a run that ends in a crash leaves its recording.
        if (wrote) std::fflush(_file);
    }

    bool Finish(std::string* problem) {
        if (!_file) return true;
        // The replay stops where this run stopped: before the frame after its last.
        std::fprintf(_file, "%.17g quit\n", _world.clock().unscaledTime);
        const bool failed = std::ferror(_file) != 0;
        const bool closed = std::fclose(_file) == 0;
        _file = nullptr;
        if (failed || !closed) {
            if (problem) *problem = std::strerror(errno);
            return false;
        }
        return true;
    }

private:
    engine::World& _world;
    std::FILE* _file;
    double _frameStart = 0.0;
    std::array<bool, std::size(Keys)> _keys{};
};

static_assert(static_cast<int>(engine::PointerEvent::Type::Down) == 0 &&
                  static_cast<int>(engine::PointerEvent::Type::Move) == 1 &&
                  static_cast<int>(engine::PointerEvent::Type::Up) == 2,
              "PointerTypes is indexed by the type");

}  // namespace

bool InputRecorder::Start(engine::World& world, const std::string& path, std::string* problem) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        if (problem) *problem = path + ": " + std::strerror(errno);
        return false;
    }
    std::fputs(
        "# recorded by rubble --record: replay with --input on a copy of the starting save "
        "and the same --seed\n",
        file);
    world.AddSystem<InputRecordSystem>(InputRecordSystem::SystemOrder, world, file);
    return true;
}

bool InputRecorder::Finish(engine::World& world, std::string* problem) {
    InputRecordSystem* recorder = world.GetSystem<InputRecordSystem>();
    return !recorder || recorder->Finish(problem);
}

}  // namespace rubble
