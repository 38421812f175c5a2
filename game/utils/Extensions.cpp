/*
 * Searches and walks scene hierarchies, and picks the nearest or farthest of a set of positions.
 * Name lookup, layers and tags recurse through the children, while counting and dictionary filling
 * go through one iterative Walk. Walk keeps its pending transforms in a static buffer common to
 * all calls, so walks must also stay on one thread. The distance functions are thin fronts on two
 * Search templates, which take the comparison and the starting best as arguments.
 */
#include "game/utils/Extensions.h"

#include "engine/motion/Animator.h"

namespace game {

engine::Transform* ComponentExtensions::FindIn(const engine::Transform& transform,
                                               const std::string& name) {
    // With children A and B, where A has a child also named B, a search for B returns the direct
    // child. Only after a miss here is A's whole subtree tried, then B's.
    if (engine::Transform* direct = transform.Find(name)) return direct;
    for (int i = 0; i < transform.childCount(); ++i)
        if (engine::Transform* found = FindIn(*transform.GetChild(i), name)) return found;
    return nullptr;
}

void SceneObjectExtensions::SetLayerRecursively(engine::SceneObject& sceneObject, int layer) {
    sceneObject.SetLayer(layer);
    const engine::Transform& t = sceneObject.transform();
    for (int i = 0; i < t.childCount(); ++i)
        SetLayerRecursively(t.GetChild(i)->sceneObject(), layer);
}

void SceneObjectExtensions::SetTagRecursively(engine::SceneObject& sceneObject,
                                              const std::string& tag) {
    sceneObject.SetTag(tag);
    const engine::Transform& t = sceneObject.transform();
    for (int i = 0; i < t.childCount(); ++i)
        SetTagRecursively(t.GetChild(i)->sceneObject(), tag);
}

namespace {

// Returns nullptr when no target beats the starting best. The comparisons are strict: squared
// distances 4, 1, 1 with Nearer pick the second target. A NaN distance fails both comparisons, so
// such a target is never picked.
template <class Better>
engine::Transform* Search(const engine::Vec3& point, std::span<engine::Transform* const> targets,
                          float best, Better better) {
    engine::Transform* result = nullptr;
    for (engine::Transform* target : targets) {
        if (!target) continue;
        const float d = Vector3Extensions::SquaredDistance(target->position(), point);
        if (better(d, best)) {
            result = target;
            best = d;
        }
    }
    return result;
}

// A position has no null to mean "nothing found", so the caller supplies the value to return when
// no target beats `best`.
template <class Better>
engine::Vec3 Search(const engine::Vec3& point, std::span<const engine::Vec3> targets, float best,
                    engine::Vec3 result, Better better) {
    for (const engine::Vec3& target : targets) {
        const float d = Vector3Extensions::SquaredDistance(target, point);
        if (better(d, best)) {
            result = target;
            best = d;
        }
    }
    return result;
}

constexpr float Largest = std::numeric_limits<float>::max();
bool Nearer(float d, float best) {
    return d < best;
}
bool Farther(float d, float best) {
    return d > best;
}

}  // namespace

engine::Transform* Vector3Extensions::GetClosest(const engine::Vec3& point,
                                                 std::span<engine::Transform* const> targets) {
    return Search(point, targets, Largest, Nearer);
}

engine::Transform* Vector3Extensions::GetFarthest(const engine::Vec3& point,
                                                  std::span<engine::Transform* const> targets) {
    // Starts below zero because a squared distance can be 0: a lone target at the point itself
    // must still win.
    return Search(point, targets, -Largest, Farther);
}

engine::Vec3 Vector3Extensions::GetClosest(const engine::Vec3& point,
                                           std::span<const engine::Vec3> targets) {
    const float inf = std::numeric_limits<float>::infinity();
    return Search(point, targets, Largest, engine::Vec3(inf, inf, inf), Nearer);
}

engine::Vec3 Vector3Extensions::GetFarthest(const engine::Vec3& point,
                                            std::span<const engine::Vec3> targets) {
    return Search(point, targets, -Largest, engine::Vec3(0.0f), Farther);
}

std::vector<engine::Transform*>& TransformExtensions::Buffer() {
    // Built on the first call and kept for the rest of the run. A walk needing more than 128
    // pending entries grows it, and later walks reuse the larger capacity.
    static std::vector<engine::Transform*> buffer = [] {
        std::vector<engine::Transform*> b;
        b.reserve(128);
        return b;
    }();
    return buffer;
}

// Visits each parent before its children. For a root with children A and B, where A has a child C,
// the stack holds root, then B A, then B C, then B, giving the order root, A, C, B. Children are
// read after `visit` returns, so a visitor that changes the child list changes the walk.
template <class Visit>
int TransformExtensions::Walk(engine::Transform& root, Visit&& visit) {
    std::vector<engine::Transform*>& stack = Buffer();
    stack.clear();
    stack.push_back(&root);
    int visited = 0;
    while (!stack.empty()) {
        engine::Transform* t = stack.back();
        stack.pop_back();
        ++visited;
        visit(*t);
        for (int i = t->childCount() - 1; i >= 0; --i)  // children come out in order
            stack.push_back(t->GetChild(i));
    }
    return visited;
}

// A transform without children gives 1, since Walk counts the root.
int TransformExtensions::ChildCount(engine::Transform& transform) {
    return Walk(transform, [](engine::Transform&) {});
}

bool TransformExtensions::GetNameValues(
    engine::Transform& transform, std::unordered_map<std::string, engine::Transform*>& dictionary) {
    bool allNew = true;
    Walk(transform, [&](engine::Transform& t) {
        // emplace stands left of && so that it runs for every transform. With allNew first, one
        // duplicate would short-circuit the rest and leave them out of the dictionary.
        allNew = dictionary.emplace(t.sceneObject().name(), &t).second && allNew;
    });
    return allNew;
}

bool TransformExtensions::GetNameValues(
    engine::Transform& transform, std::unordered_map<int32_t, engine::Transform*>& dictionary) {
    bool allNew = true;
    Walk(transform, [&](engine::Transform& t) {
        // Two different names with equal hashes count as a duplicate here: the later transform is
        // not added and the result is false.
        const int32_t key = engine::Animator::StringToHash(t.sceneObject().name());
        allNew = dictionary.emplace(key, &t).second && allNew;
    });
    return allNew;
}

}  // namespace game
