/*
 * Keeps a two-point line drawn from this object to its first child, updated in LateUpdate; without
 * a line renderer or a child the points stay untouched.
 */
#include "game/demolisher/LineRendererController.h"

namespace game {

void LineRendererController::Create() {
    _lineRenderer = GetComponent<engine::LineRenderer>();
    if (engine::LineRenderer* line = _lineRenderer.Get()) line->SetPositionCount(2);
}

void LineRendererController::LateUpdate() {
    engine::LineRenderer* line = _lineRenderer.Get();
    if (!line || transform().childCount() == 0) return;
    line->SetPosition(0, transform().position());
    line->SetPosition(1, transform().GetChild(0)->position());
}

}  // namespace game
