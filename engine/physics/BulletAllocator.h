#pragma once

namespace engine::detail {

// Routes Bullet's heap blocks through size-classed free lists that are never handed back, so a
// steady simulation stops calling malloc once its pools have grown (the broadphase tree moves
// nodes between its two trees every step, and queries build shapes' algorithms on the fly).
// Installed before main in any program that links the physics world (calling this keeps it
// linked); Bullet runs on one thread here.
void InstallBulletAllocator();

}  // namespace engine::detail
