#pragma once

// Small component and asset types for the content tests, registered under test names.

#include <string>
#include <vector>

#include "engine/data/ComponentRegistry.h"

namespace datatest {

using namespace engine;

enum class Mood { Calm, Angry };

}  // namespace datatest

// A specialisation has to be declared in a namespace that encloses the template, so datatest is
// closed here and opened again below.
template <>
struct engine::EnumNames<datatest::Mood> {
    static constexpr std::pair<const char*, int> values[] = {{"Calm", 0}, {"Angry", 1}};
};

namespace datatest {

struct Tuning : Asset {
    float Speed = 1.0f;
    int Count = 0;
    // Refers to its own type, so one asset can lead to the next in a chain.
    AssetRef<Tuning> Next;
    void Fields(FieldVisitor& f) {
        f("Speed", Speed);
        f("Count", Count);
        f("Next", Next);
    }
};

struct OtherTuning : Asset {
    int Level = 0;
    void Fields(FieldVisitor& f) { f("Level", Level); }
};

struct Stop {
    Vec3 _at{0.0f};
    float _wait = 0.0f;
    void Fields(FieldVisitor& f) {
        f("_at", _at);
        f("_wait", _wait, Within{0.0f, 60.0f});
    }
};

// What happened, in order, across every Recorder.
inline std::vector<std::string>& Events() {
    // A local static in an inline function is a single object in the whole program, so each test
    // file sees the same list.
    static std::vector<std::string> events;
    return events;
}

struct Recorder : Component {
    std::string _label;
    void Fields(FieldVisitor& f) { f("_label", _label); }
    void Create() override { Events().push_back("create " + _label); }
    void Start() override { Events().push_back("start " + _label); }
};

// Declared after Recorder in scenes, but created and started first.
struct EarlyRecorder : Recorder {
    // The label, fields and callbacks come from Recorder; this lower number alone moves it to the
    // front.
    static constexpr int ExecutionOrder = -100;
};

struct Hatch : Component {
    int opened = 0;
    void Fields(FieldVisitor&) {}
    void Open() { ++opened; }
    void OpenTimes(int n) { opened += n; }
};

struct Sampler : Component {
    bool _flag = false;
    int _count = 0;
    float _speed = 0.0f;
    std::string _label;
    Vec2 _v2{0.0f};
    Vec3 _v3{0.0f};
    Vec4 _v4{0.0f};
    Quat _rot = QuatIdentity();
    Color _tint;
    Color _hex;
    Mood _mood = Mood::Calm;
    std::vector<int> _ids;
    std::vector<Stop> _stops;
    Stop _home;
    ObjPtr<SceneObject> _target;
    ObjPtr<SceneObject> _child;
    ObjPtr<Hatch> _door;
    AssetRef<Tuning> _params;
    ButtonBinding _button;
    std::vector<ObjPtr<SceneObject>> _others;
    // Counts Create calls and is left out of Fields, so no file can set it.
    int created = 0;

    void Create() override { ++created; }
    void Fields(FieldVisitor& f) {
        f("_flag", _flag);
        f("_count", _count);
        f("_speed", _speed);
        f("_label", _label);
        f("_v2", _v2);
        f("_v3", _v3);
        f("_v4", _v4);
        f("_rot", _rot);
        f("_tint", _tint);
        f("_hex", _hex);
        f("_mood", _mood);
        f("_ids", _ids);
        f("_stops", _stops);
        f("_home", _home);
        f("_target", _target);
        f("_child", _child);
        f("_door", _door);
        f("_params", _params);
        f("_button", _button);
        f("_others", _others);
    }
};

// Fixtures call this from SetUp, so the same names are registered again for each test in a
// process.
inline void RegisterTestTypes() {
    auto& r = ComponentRegistry::Instance();
    r.Register<Sampler>("Sampler");
    r.Register<Recorder>("Recorder");
    r.Register<EarlyRecorder>("EarlyRecorder");
    r.Register<Hatch>("Hatch")
        .Operation("Open", &Hatch::Open)
        .Operation("OpenTimes", &Hatch::OpenTimes);
    r.RegisterAsset<Tuning>("Tuning");
    r.RegisterAsset<OtherTuning>("OtherTuning");
}

}  // namespace datatest
