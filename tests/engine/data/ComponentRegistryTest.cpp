/*
 * Checks that registered component types can be found by name, cloned with their references
 * remapped, and called by operation name. Door offers operations, SlidingDoor inherits them, and
 * Linker holds the kinds of reference a clone has to sort into internal and external. The registry
 * is one shared instance that keeps its entries between tests, so each test registers what it
 * needs again and relies on a repeat being accepted.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/data/ComponentRegistry.h"

using namespace engine;

namespace {

struct Door : Component {
    // Open adds 1 and OpenTimes adds n, so the final total shows which calls got through.
    int opened = 0;
    std::string lastName;
    void Fields(FieldVisitor&) {}
    void Open() { ++opened; }
    void OpenBy(const std::string& who) { lastName = who; }
    void OpenTimes(int n) { opened += n; }
};

struct SlidingDoor : Door {};  // operations come from the registered base

struct Linker : Component {
    ObjPtr<SceneObject> inside;
    ObjPtr<SceneObject> outside;
    ObjPtr<Door> door;
    std::vector<ObjPtr<SceneObject>> many;
    ButtonBinding button;
    // Names each reference for the visitor. The clone test depends on all five being listed, the
    // list and the binding's target included.
    void Fields(FieldVisitor& f) {
        f("inside", inside);
        f("outside", outside);
        f("door", door);
        f("many", many);
        f("button", button);
    }
};

TEST(ComponentRegistryTest, RegistrationNamesTheTypeAndCloneRemapsInternalReferencesOnly) {
    auto& registry = ComponentRegistry::Instance();
    // Door comes before any use of it, so the test does not depend on another one having
    // registered it.
    registry.Register<Door>("Door");
    registry.Register<Linker>("Linker");
    EXPECT_EQ(TypeInfoOf<Linker>().name, "Linker");
    ASSERT_NE(registry.FindComponentType("Linker"), nullptr);
    EXPECT_EQ(registry.FindComponentType(typeid(Linker))->name, "Linker");

    World world;
    SceneObject& elsewhere = world.CreateObject("Elsewhere");
    SceneObject& root = world.CreateObject("Root");
    SceneObject& child = world.CreateObject("Child", &root.transform());
    Door& door = child.AddComponent<Door>();
    Linker& link = root.AddComponent<Linker>();
    link.inside = &child;
    link.outside = &elsewhere;
    link.door = &door;
    // Mixes a child, an outside object and the root itself, so one list covers both outcomes: the
    // first and last entries must move to the copy, the middle one must not.
    link.many = {&child, &elsewhere, &root};
    link.button.target = &child;

    SceneObject& clone = world.Instantiate(root);
    // Assumes that cloning copies the children in order, which makes child 0 of the clone the copy
    // of Child.
    SceneObject& clonedChild = clone.transform().GetChild(0)->sceneObject();
    auto* c = clone.GetComponent<Linker>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->inside.Get(), &clonedChild);
    EXPECT_EQ(c->outside.Get(), &elsewhere);
    EXPECT_EQ(c->door.Get(), clonedChild.GetComponent<Door>());
    ASSERT_EQ(c->many.size(), 3u);
    EXPECT_EQ(c->many[0].Get(), &clonedChild);
    EXPECT_EQ(c->many[1].Get(), &elsewhere);
    EXPECT_EQ(c->many[2].Get(), &clone);
    EXPECT_EQ(c->button.target.Get(), &clonedChild);
    // The template is untouched.
    EXPECT_EQ(link.inside.Get(), &child);
}

TEST(ComponentRegistryTest, RegisteringTwiceIsHarmlessButNamesAreUnique) {
    auto& registry = ComponentRegistry::Instance();
    registry.Register<Door>("Door");
    EXPECT_NO_THROW(registry.Register<Door>("Door"));
    // The name is already taken by another type.
    EXPECT_THROW(registry.Register<Linker>("Door"), std::logic_error);
    // The type already has another name, so the pairing is unique in both directions.
    EXPECT_THROW(registry.Register<Door>("OtherDoor"), std::logic_error);
}

TEST(ComponentRegistryTest, OperationsAreCalledOnlyWithTheirArgumentKind) {
    auto& registry = ComponentRegistry::Instance();
    registry.Register<Door>("Door")
        .Operation("Open", &Door::Open)
        .Operation("OpenBy", &Door::OpenBy)
        .Operation("OpenTimes", &Door::OpenTimes);
    registry.Register<SlidingDoor>("SlidingDoor");

    World world;
    SceneObject& o = world.CreateObject("Gate");
    SlidingDoor& door = o.AddComponent<SlidingDoor>();

    // none keeps the default argument kind and must act like passing no binding at all.
    ButtonBinding none, three, name, wrong;
    three.argKind = ButtonBinding::ArgKind::Int;
    three.intArg = 3;
    name.argKind = ButtonBinding::ArgKind::String;
    name.stringArg = "Tutorial";
    wrong.argKind = ButtonBinding::ArgKind::Float;
    struct Case {
        const char* op;
        const ButtonBinding* args;
        bool called;
    } cases[] = {
        {"Open", nullptr, true},     {"Open", &none, true},        {"OpenTimes", &three, true},
        {"OpenBy", &name, true},     {"OpenTimes", &wrong, false}, {"Open", &three, false},
        {"Missing", nullptr, false},
    };
    // Refused calls must leave the door alone, so the total is 1 + 1 + 3 = 5.
    for (const Case& c : cases)
        EXPECT_EQ(InvokeOperation(door, c.op, c.args), c.called) << c.op;
    EXPECT_EQ(door.opened, 5);
    EXPECT_EQ(door.lastName, "Tutorial");

    ButtonBinding bound;
    bound.target = &o;
    // The object holds a SlidingDoor, so asking for the base type has to find the derived
    // component.
    bound.componentType = "Door";
    bound.operation = "Open";
    EXPECT_TRUE(InvokeBinding(bound));
    EXPECT_EQ(door.opened, 6);
    // The object has no Linker, so the binding is refused and nothing is called.
    bound.componentType = "Linker";
    EXPECT_FALSE(InvokeBinding(bound));
}

}  // namespace
