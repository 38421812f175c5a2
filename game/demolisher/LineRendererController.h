#pragma once

#include "engine/core/Core.h"
#include "engine/motion/LineRenderer.h"

namespace game {

// Draws the ball's chain as a straight line from its own object to its first child, after
// everything has moved in the frame.
class LineRendererController final : public engine::Component {
protected:
    void Create() override;
    void LateUpdate() override;

private:
    engine::ObjPtr<engine::LineRenderer> _lineRenderer;  // on the same object
};

}  // namespace game
