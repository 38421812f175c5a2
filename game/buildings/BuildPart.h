#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace game {

// One breakable part of a building (a wall, a column, a roof). Its level picks its hit points,
// its loot count and its loot kind from the building tuning table. The first frame that finds
// its hit points at zero or below counts the break on the progress bar, drops its loot and
// swaps the part for its fragment version: the parent's child at index 1. A column also breaks
// once the first two walls it carries are down.
class BuildPart final : public engine::Component {
public:
    // Index into DataStorage::BuildingParams.
    int BuildPartLevel = 0;
    // Remaining hit points: the level's at scene start, lowered by the wrecking ball.
    float HP = 0.0f;
    // The break has run; columns watching this part read it.
    bool _isDestroyed = false;
    // Raised once, in the frame the part breaks and its break is counted.
    engine::Event<> OnBreakEvent;

    void Fields(engine::FieldVisitor& f) {
        f("BuildPartLevel", BuildPartLevel);
        f("HP", HP);
        f("_objectToOff", _objectToOff);
        f("_isCollone", _isCollone);
        f("_connettedWalls", _connettedWalls);
    }

protected:
    void Start() override;
    void Update() override;

private:
    // Counts the break and drops the loot; does nothing without a UI to count it on.
    void DestroyEvent();

    engine::ObjPtr<engine::SceneObject> _slicedObject;  // the fragment version
    engine::ObjPtr<engine::SceneObject> _objectToOff;   // optional, switched off with the part
    bool _isCollone = false;
    // The walls a column carries; only the first two are watched.
    std::vector<engine::ObjPtr<BuildPart>> _connettedWalls;
};

}  // namespace game
