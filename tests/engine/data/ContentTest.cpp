#include <gtest/gtest.h>

#include "Scratch.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/data/SceneLoader.h"
#include "tests/engine/data/TestTypes.h"

using namespace engine;
using namespace datatest;
namespace fs = std::filesystem;

namespace {

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        // Set again for each test because the error test points the root at a temporary folder
        // that it deletes afterwards.
        SetContentRoot(RUBBLE_TEST_DATA_DIR);
    }
    World _world;
};

// Finds an object by its path from a root, such as "Shelf/Crate A"; the path is added to the
// message if the lookup fails.
SceneObject& Named(World& w, const char* path) {
    SceneObject* o = w.Find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
}

TEST_F(ContentTest, EveryFieldKindLoads) {
    LoadSceneFile(_world, "scenes/kinds.json");
    SceneObject& gate = Named(_world, "Gate");
    EXPECT_EQ(gate.tag(), "Player");
    EXPECT_EQ(gate.layer(), 6);
    EXPECT_EQ(gate.transform().localPosition(), Vec3(1, 2, 3));
    // Compared by angle, since a rotation built from Euler angles carries float error, while the
    // plain numbers around it can be compared exactly.
    EXPECT_LT(QuatAngle(gate.transform().localRotation(), EulerToQuat({0, 90, 0})), 0.01f);
    EXPECT_EQ(gate.transform().localScale(), Vec3(2));
    SceneObject& lid = gate.transform().GetChild(0)->sceneObject();
    EXPECT_FALSE(lid.activeSelf());

    auto& s = *Named(_world, "Sampler").GetComponent<Sampler>();
    EXPECT_TRUE(s._flag);
    EXPECT_EQ(s._count, -7);
    EXPECT_EQ(s._speed, 2.5f);
    EXPECT_EQ(s._label, "hello");
    EXPECT_EQ(s._v2, Vec2(1, 2));
    EXPECT_EQ(s._v3, Vec3(1, 2, 3));
    EXPECT_EQ(s._v4, Vec4(1, 2, 3, 4));
    EXPECT_LT(QuatAngle(s._rot, EulerToQuat({0, 0, 90})), 0.01f);
    // These channel values have exact binary forms, so equality is reliable here.
    EXPECT_EQ(s._tint, (Color{0.5f, 0.25f, 1.0f, 1.0f}));
    // The alpha channel is a byte of 128 out of 255, about 0.502, so the expected value is written
    // as the same division.
    EXPECT_EQ(s._hex, (Color{1.0f, 0.0f, 0.0f, 128.0f / 255.0f}));
    EXPECT_EQ(s._mood, Mood::Angry);
    EXPECT_EQ(s._ids, (std::vector<int>{3, 1, 2}));
    // Stops the test here if the size is wrong, because the next lines index into the list.
    ASSERT_EQ(s._stops.size(), 2u);
    EXPECT_EQ(s._stops[0]._at, Vec3(0, 0, 5));
    EXPECT_EQ(s._stops[1]._at, Vec3(0));  // left out: the default stays
    EXPECT_EQ(s._stops[1]._wait, 2.0f);
    EXPECT_EQ(s._home._at, Vec3(9));
    EXPECT_EQ(s._target.Get(), &gate);
    EXPECT_EQ(s._child.Get(), &lid);
    // A component field ends up holding the component itself, not the object it sits on.
    EXPECT_EQ(s._door.Get(), gate.GetComponent<Hatch>());
    ASSERT_EQ(s._others.size(), 3u);
    EXPECT_EQ(s._others[0].Get(), &lid);
    // An empty reference keeps its slot, so the entries after it do not shift.
    EXPECT_EQ(s._others[1].Get(), nullptr);
    EXPECT_EQ(s._others[2].Get(), &s.sceneObject());

    // One asset per file, shared by every reference, with its own asset references.
    ASSERT_NE(s._params, nullptr);
    EXPECT_EQ(s._params->Speed, 4.5f);
    EXPECT_EQ(s._params->Count, 3);
    ASSERT_NE(s._params->Next, nullptr);
    // The params asset names another asset in turn, and that one has been loaded as well.
    EXPECT_EQ(s._params->Next->Speed, 9.0f);
    EXPECT_EQ(s._params->assetPath(), "assets/tuning.json");
    auto& second = *Named(_world, "Sampler/Second").GetComponent<Sampler>();
    EXPECT_EQ(second._params.get(), s._params.get());
    // Loading by path from code returns the same instance that the scene's fields hold, so a
    // change made through one is seen by the others.
    EXPECT_EQ(AssetLibrary::Instance().Load<Tuning>("assets/tuning.json").get(), s._params.get());
    EXPECT_FALSE(second.enabled());

    // The binding calls the registered operation with its argument.
    EXPECT_EQ(s._button.argKind, ButtonBinding::ArgKind::Int);
    EXPECT_TRUE(InvokeBinding(s._button));
    EXPECT_EQ(gate.GetComponent<Hatch>()->opened, 2);
}

TEST_F(ContentTest, APrefabIsPlacedWithOverridesAndItsOwnReferences) {
    LoadSceneFile(_world, "scenes/prefabs.json");
    SceneObject& shelf = Named(_world, "Shelf");
    SceneObject& a = Named(_world, "Shelf/Crate A");
    // This placement stands at the top level and keeps the prefab's own values; it is the baseline
    // that Crate A's overrides are measured against.
    SceneObject& b = Named(_world, "Crate");
    EXPECT_EQ(a.tag(), "Item");
    EXPECT_EQ(a.transform().localPosition(), Vec3(5, 0, 0));

    auto& sa = *a.GetComponent<Sampler>();
    EXPECT_EQ(sa._speed, 5.0f);           // overridden
    EXPECT_EQ(sa._label, "crate");        // kept from the prefab
    EXPECT_EQ(sa._target.Get(), &shelf);  // an override may refer to the scene
    SceneObject& lidA = a.transform().GetChild(0)->sceneObject();
    EXPECT_EQ(sa._child.Get(), &lidA);  // ids inside a prefab are its own, per placement
    EXPECT_FALSE(lidA.activeSelf());
    EXPECT_EQ(lidA.transform().localPosition(), Vec3(0, 2, 0));
    // Overrides reach into the prefab's children too: for this lid the active flag, the position
    // and the label differ from the second crate's.
    EXPECT_EQ(lidA.GetComponent<Sampler>()->_label, "open lid");
    // A reference from the lid up to its root leads to this placement, not to the template or the
    // other crate.
    EXPECT_EQ(lidA.GetComponent<Sampler>()->_target.Get(), &a);

    auto& sb = *b.GetComponent<Sampler>();
    SceneObject& lidB = b.transform().GetChild(0)->sceneObject();
    EXPECT_EQ(sb._speed, 1.0f);
    // Both crates come from one file, yet each child reference stays within its own copy.
    EXPECT_EQ(sb._child.Get(), &lidB);
    EXPECT_TRUE(lidB.activeSelf());
    EXPECT_EQ(lidB.transform().localPosition(), Vec3(0, 1, 0));

    auto& spawner = *Named(_world, "Spawner").GetComponent<Sampler>();
    // A scene object can also refer to an object inside a placed prefab.
    EXPECT_EQ(spawner._child.Get(), &lidB);
    // A reference to the prefab itself gives the sleeping template, which is what a spawner needs
    // to clone from.
    EXPECT_EQ(spawner._target.Get(), &PrefabTemplate(_world, "prefabs/crate.json"));
}

TEST_F(ContentTest, ATemplateSleepsAndItsClonesWakeWithReferencesRemapped) {
    SceneObject& tmpl = PrefabTemplate(_world, "prefabs/crate.json");
    // The path is normalised before the lookup, so two spellings of one file share a template.
    EXPECT_EQ(&PrefabTemplate(_world, "prefabs/./crate.json"), &tmpl);  // built once
    EXPECT_FALSE(tmpl.activeInHierarchy());
    EXPECT_TRUE(tmpl.surviveSceneLoads());
    // The template's components never get their creation step; it would run game code on an object
    // that only serves as a source for copies.
    EXPECT_EQ(tmpl.GetComponent<Sampler>()->created, 0);

    SceneObject& clone = InstantiatePrefab(_world, "prefabs/crate.json");
    EXPECT_TRUE(clone.activeInHierarchy());
    EXPECT_EQ(clone.transform().parent(), nullptr);
    auto& c = *clone.GetComponent<Sampler>();
    // Creation has already happened when InstantiatePrefab returns, and exactly once.
    EXPECT_EQ(c.created, 1);
    SceneObject& lid = clone.transform().GetChild(0)->sceneObject();
    EXPECT_EQ(c._child.Get(), &lid);
    // The lid's upward reference must point at the clone; left alone it would still lead to the
    // template.
    EXPECT_EQ(lid.GetComponent<Sampler>()->_target.Get(), &clone);
    // Checked again because waking the clone must not wake its source.
    EXPECT_EQ(tmpl.GetComponent<Sampler>()->created, 0);
}

// Each bad file stops the load with one message naming the file, the object, the component and
// the field.
TEST_F(ContentTest, EachKindOfErrorNamesWhereItIs) {
    const std::string root = testenv::ScratchPath("content");
    fs::create_directories(root);
    SetContentRoot(root);
    auto write = [&](const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(root + "/" + path).parent_path());
        std::ofstream(root + "/" + path) << text;
    };
    write("assets/bad.json", R"({"type": "Tuning", "fields": {"Speeed": 2}})");
    write("assets/other.json", R"({"type": "OtherTuning", "fields": {}})");
    write("prefabs/one.json", R"({"objects": [{"name": "One"}, {"name": "Two"}]})");
    write("prefabs/broken.json",
          R"({"objects": [{"name": "Bad", "components": [{"type": "Nope"}]}]})");

    const std::string crate =
        R"({"objects": [{"name": "Base", "children": [{"name": "Crate", "components": [)";
    struct Case {
        const char* what;
        std::string scene;
        std::string message;
    } cases[] = {
        {"unknown component type", crate + R"({"type": "Samplr"}]}]}]})",
         "scenes/bad.json: object 'Base/Crate': component 'Samplr': unknown component type"},
        {"unknown field", crate + R"({"type": "Sampler", "fields": {"_sped": 2}}]}]}]})",
         "scenes/bad.json: object 'Base/Crate': component 'Sampler': field '_sped': unknown field"},
        {"wrong kind", crate + R"({"type": "Sampler", "fields": {"_speed": "fast"}}]}]}]})",
         "component 'Sampler': field '_speed': wrong kind: expected a number, got a string"},
        {"wrong kind in a list of groups",
         crate + R"({"type": "Sampler", "fields": {"_stops": [{}, {"_at": [1, 2]}]}}]}]}]})",
         "field '_stops[1]._at': wrong kind: expected a list of 3 numbers"},
        {"unknown enum value", crate + R"({"type": "Sampler", "fields": {"_mood": "Sad"}}]}]}]})",
         "field '_mood': wrong kind: \"Sad\" is not one of Calm, Angry"},
        {"integer out of range",
         crate + R"({"type": "Sampler", "fields": {"_count": 3000000000}}]}]}]})",
         "field '_count': integer 3000000000 is out of range"},
        {"number beyond double",
         crate + R"({"type": "Sampler", "fields": {"_speed": 1e309}}]}]}]})",
         "scenes/bad.json: object 'Base/Crate': component 'Sampler': field '_speed': number 1e309 "
         "is out of range"},
        {"number beyond float",
         crate + R"({"type": "Sampler", "fields": {"_speed": -1e300}}]}]}]})",
         "component 'Sampler': field '_speed': number -1e+300 is out of range"},
        {"number beyond the bounds of its field, in a list",
         crate + R"({"type": "Sampler", "fields": {"_stops": [{"_wait": 61}]}}]}]}]})",
         "component 'Sampler': field '_stops[0]._wait': number 61 is out of range (0 .. 60)"},
        {"number below the bounds of its field, in a group",
         crate + R"({"type": "Sampler", "fields": {"_home": {"_wait": -0.5}}}]}]}]})",
         "component 'Sampler': field '_home._wait': number -0.5 is out of range (0 .. 60)"},
        {"scale beyond float", R"({"objects": [{"name": "Base", "scale": 1e39}]})",
         "object 'Base': field 'scale': number 1e+39 is out of range"},
        {"number beyond double where a string goes", R"({"objects": [{"name": 2e999}]})",
         "object 'SceneObject': field 'name': wrong kind: expected a string, got the number 2e999, "
         "which is out of range"},
        {"dangling object reference",
         crate + R"({"type": "Sampler", "fields": {"_target": 99}}]}]}]})",
         "object 'Base/Crate': component 'Sampler': field '_target': dangling reference: no "
         "object with id '99' in scenes/bad.json"},
        {"dangling child path",
         R"({"objects": [{"id": 1, "name": "Base", "components": [{"type": "Sampler", "fields": {"_child": {"object": 1, "path": "Nope"}}}]}]})",
         "field '_child': dangling reference: object 'Base' has no child 'Nope'"},
        {"component reference to an object without it",
         R"({"objects": [{"id": 1, "name": "Base", "components": [{"type": "Sampler", "fields": {"_door": 1}}]}]})",
         "field '_door': dangling reference: object 'Base' has no Hatch component"},
        {"missing asset file",
         crate + R"({"type": "Sampler", "fields": {"_params": "assets/nope.json"}}]}]}]})",
         "object 'Base/Crate': component 'Sampler': field '_params': missing file "
         "'assets/nope.json'"},
        {"asset of another type",
         crate + R"({"type": "Sampler", "fields": {"_params": "assets/other.json"}}]}]}]})",
         "field '_params': wrong kind: 'assets/other.json' holds OtherTuning, the field takes "
         "Tuning"},
        {"error inside an asset file",
         crate + R"({"type": "Sampler", "fields": {"_params": "assets/bad.json"}}]}]}]})",
         "assets/bad.json: asset 'Tuning': field 'Speeed': unknown field (known fields: Speed, "
         "Count, Next) (referenced from scenes/bad.json: object 'Base/Crate': component "
         "'Sampler': field '_params')"},
        {"missing prefab file", R"({"objects": [{"prefab": "prefabs/nope.json"}]})",
         "scenes/bad.json: object 'nope': missing file 'prefabs/nope.json'"},
        {"prefab with two roots", R"({"objects": [{"prefab": "prefabs/one.json"}]})",
         "prefabs/one.json: a prefab file holds exactly one root object, found 2 (referenced "
         "from scenes/bad.json: object 'one')"},
        {"broken prefab template",
         crate +
             R"({"type": "Sampler", "fields": {"_target": {"prefab": "prefabs/broken.json"}}}]}]}]})",
         "prefabs/broken.json: object 'Bad': component 'Nope': unknown component type (referenced "
         "from scenes/bad.json: object 'Base/Crate': component 'Sampler': field '_target')"},
        {"unknown operation",
         R"({"objects": [{"id": 1, "name": "Base", "components": [{"type": "Hatch"}, {"type": "Sampler", "fields": {"_button": {"object": 1, "component": "Hatch", "operation": "Close"}}}]}]})",
         "field '_button': Hatch has no bindable operation 'Close'"},
        {"operation argument of another kind",
         R"({"objects": [{"id": 1, "name": "Base", "components": [{"type": "Hatch"}, {"type": "Sampler", "fields": {"_button": {"object": 1, "component": "Hatch", "operation": "Open", "argument": "x"}}}]}]})",
         "field '_button': wrong kind: operation 'Open' takes no argument, got a string"},
        {"typo in an object key", R"({"objects": [{"name": "Base", "positon": [0, 0, 0]}]})",
         "scenes/bad.json: object 'Base': unknown key 'positon' in an object entry"},
        {"layer out of range", R"({"objects": [{"name": "Base", "layer": 40}]})",
         "object 'Base': field 'layer': layer 40 is outside 0..31"},
        {"dangling parent", R"({"objects": [{"name": "Base", "parent": 5}]})",
         "object 'Base': dangling reference: \"parent\" names no object with id '5'"},
        {"not JSON", R"({"objects": [)", "scenes/bad.json: not valid JSON"},
        {"a key given twice", R"({"objects": [{"name": "Base", "layer": 1, "layer": 2}]})",
         "scenes/bad.json: the key 'layer' appears twice in one object"},
        {"path out of the content folder",
         crate + R"({"type": "Sampler", "fields": {"_params": "../secret.json"}}]}]}]})",
         "field '_params': content path '../secret.json' leaves the content folder"},
    };
    for (const Case& c : cases) {
        write("scenes/bad.json", c.scene);
        World world;
        try {
            LoadSceneFile(world, "scenes/bad.json");
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << "\n  got: " << e.what() << "\n  want: " << c.message;
        }
        // Nothing of a failed load wakes.
        world.RunFrames(1);
        EXPECT_EQ(world.FindObjectOfType<Sampler>(true), nullptr) << c.what;
    }
    // Code asking for an asset of another type is refused the same way.
    try {
        AssetLibrary::Instance().Load<Tuning>("assets/other.json");
        ADD_FAILURE() << "loaded an OtherTuning as a Tuning";
    } catch (const ContentError& e) {
        EXPECT_STREQ(e.what(),
                     "assets/other.json: wrong kind: the file holds OtherTuning, not Tuning");
    }
    fs::remove_all(root);
}

// A file nested far deeper than content may be stops its load with where the limit was passed,
// whichever kind of file it is and however it is reached.
TEST_F(ContentTest, NestingPastTheLimitIsALocatedErrorInEveryKindOfFile) {
    const std::string root = testenv::ScratchPath("deep");
    SetContentRoot(root);
    // Two lines in, then 100 000 levels of lists.
    auto deep = [](const std::string& head, const std::string& tail) {
        return head + "\n\n" + std::string(100000, '[') + std::string(100000, ']') + tail;
    };
    // The column of the bracket that opens level 257 on the third line.
    auto column = [](const std::string& head) {
        const auto depth =
            std::count(head.begin(), head.end(), '{') + std::count(head.begin(), head.end(), '[');
        return "line 3, column " + std::to_string(257 - depth) + ": nested deeper than 256 levels";
    };
    const std::string sceneHead =
        R"({"objects": [{"name": "Base", "components": [{"type": "Sampler", "fields": {"_stops":)";
    const std::string prefabHead = R"({"objects": [{"name": "Deep", "children":)";
    const std::string assetHead = R"({"type": "Tuning", "fields": {"Next":)";
    const struct {
        const char* what;
        std::string scene, prefab, asset;
        std::string message;
    } cases[] = {
        {"scene", deep(sceneHead, "}}]}]}"), "", "", "scenes/deep.json: " + column(sceneHead)},
        {"prefab", R"({"objects": [{"prefab": "prefabs/deep.json"}]})", deep(prefabHead, "}]}"), "",
         "prefabs/deep.json: " + column(prefabHead)},
        {"asset",
         R"({"objects": [{"name": "Base", "components": [{"type": "Sampler", "fields": {"_params": "assets/deep.json"}}]}]})",
         "", deep(assetHead, "}}"), "assets/deep.json: " + column(assetHead)},
    };
    for (const auto& c : cases) {
        fs::remove_all(root);
        for (const auto& [file, text] :
             {std::pair{"scenes/deep.json", &c.scene}, std::pair{"prefabs/deep.json", &c.prefab},
              std::pair{"assets/deep.json", &c.asset}}) {
            fs::create_directories(fs::path(root + "/" + file).parent_path());
            std::ofstream(root + "/" + file) << *text;
        }
        AssetLibrary::Instance().Clear();
        World world;
        try {
            LoadSceneFile(world, "scenes/deep.json");
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << "\n  got: " << e.what() << "\n  want: " << c.message;
        }
    }
}

TEST_F(ContentTest, TheBuildListNumbersAndNamesTheScenes) {
    // A scene's position in the list is its number, so the order of the entries matters.
    BuildList list = BuildList::Load("build.json");
    ASSERT_EQ(list.scenes.size(), 4u);
    EXPECT_EQ(list.scenes[0].name, "first");
    // The name is separate from the path: this entry is "Second" while its file is
    // scenes/second.json.
    EXPECT_EQ(list.scenes[1].name, "Second");
    EXPECT_EQ(list.scenes[1].file, "scenes/second.json");
    EXPECT_EQ(list.IndexOf("many"), 2);
    // An unknown name gives -1, which is no valid index and has to be checked before use.
    EXPECT_EQ(list.IndexOf("nothing"), -1);
}

// Assets are cached by content path; under another root that path is another file.
TEST_F(ContentTest, ANewContentRootLoadsItsOwnAssetsAndKeepsHandedOutOnesValid) {
    const std::string root = testenv::ScratchPath("root");
    fs::create_directories(root + "/assets");
    std::ofstream(root + "/assets/tuning.json") << R"({"type": "Tuning", "fields": {"Speed": 9}})";

    auto first = AssetLibrary::Instance().Load<Tuning>("assets/tuning.json");
    ASSERT_EQ(first->Speed, 4.5f);
    SetContentRoot(root);
    auto second = AssetLibrary::Instance().Load<Tuning>("assets/tuning.json");
    EXPECT_EQ(second->Speed, 9.0f);
    EXPECT_EQ(first->Speed, 4.5f);
    // Setting the same root again keeps what it loaded.
    SetContentRoot(root);
    EXPECT_EQ(AssetLibrary::Instance().Load<Tuning>("assets/tuning.json"), second);
    fs::remove_all(root);
}

}  // namespace
