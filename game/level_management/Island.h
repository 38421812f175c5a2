#pragma once

#include <functional>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace game {

// One island of a level scene's row, 200 units from the next along x. Islands only ever slide
// towards -x: the one arriving at the playing position wakes its buildings and opens the base;
// the others switch themselves off when their slide ends. A move started while another runs
// starts from where the island stands, so it ends off the 200-unit grid: callers move islands
// only once the last slide has ended.
class Island final : public engine::Component {
public:
    // Fraction (0..1) of the island's counted parts whose breaking completes it.
    float PercentToComplete = 1.0f;

    // The move after an island is finished: every island slides one island to the left.
    void MoveIsland(bool isCurrent);
    // The move at scene start when play resumes on island `multipler`: every island slides that
    // many islands to the left, faster.
    void MoveIslandOnStart(bool isCurrent, float multipler);
    // The parent of the island's buildings (each child one building); null when not set.
    const engine::Transform* buildingsParent() const { return _buildingsParent.Get(); }

    void Fields(engine::FieldVisitor& f) {
        f("PercentToComplete", PercentToComplete);
        f("_first", _first);
        f("_buildingsParent", _buildingsParent);
    }

protected:
    void Start() override;

private:
    static constexpr float dist = 200.0f;  // between islands, and per move

    void Move(bool isCurrent, float distance, float seconds);
    void ActivateNewIsland();
    // What the current island's slide runs when it ends; empty once the island is gone.
    std::function<void()> ActivateNewIslandCallback();

    bool _first = false;  // the buildings are already active in the scene
    engine::ObjPtr<engine::Transform> _buildingsParent;
    std::vector<engine::ObjPtr<engine::SceneObject>> _buildings;  // its children, at scene start
};

}  // namespace game
