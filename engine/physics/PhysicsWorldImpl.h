#pragma once

// The Bullet side of PhysicsWorld, shared by its source files: PhysicsWorld.cpp (set-up, layers,
// colliders, bodies, joints, the step), PhysicsContacts.cpp and PhysicsQueries.cpp. Only the
// physics module includes it.

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include <optional>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace detail {
inline const PhysicsObjectInfo* InfoOf(const btCollisionObject* o) {
    return o ? static_cast<const PhysicsObjectInfo*>(o->getUserPointer()) : nullptr;
}
}  // namespace detail

struct PhysicsWorld::Impl {
    // Decides which Bullet objects may form pairs: layers, triggers, static-versus-static.
    struct Filter final : btOverlapFilterCallback {
        const PhysicsWorld* world = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            const auto* a =
                detail::InfoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
            const auto* b =
                detail::InfoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
            if (!a || !b) return false;
            return world->Accepts(*a, *b);
        }
    };

    // Shows the manifolds continuous detection made in the last step.
    struct Dynamics final : btDiscreteDynamicsWorld {
        using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
        btAlignedObjectArray<btPersistentManifold*>& predictive() { return m_predictiveManifolds; }
    };

    // Room for the contacts of a mass destruction (ten thousand loot) in Bullet's own pools,
    // so that a busy step takes no block from the heap.
    static constexpr int ContactPoolSize = 12288;
    // Contact points: ten thousand loot in one heap touch at about 24 000.
    static constexpr int SolverContactSize = 32768;
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = ContactPoolSize;
        info.m_defaultMaxCollisionAlgorithmPoolSize = ContactPoolSize;
        return info;
    }

    // The solver's working arrays only grow, to the largest island yet: made big enough for
    // the contacts of the pools above from the start, so that a heap growing to a new size
    // takes no block from the heap in the middle of play.
    struct Solver final : btSequentialImpulseConstraintSolver {
        Solver() {
            m_tmpSolverBodyPool.reserve(ContactPoolSize);
            m_tmpSolverContactConstraintPool.reserve(SolverContactSize);
            m_tmpSolverContactFrictionConstraintPool.reserve(SolverContactSize);
            m_orderTmpConstraintPool.reserve(SolverContactSize);
            m_orderFrictionConstraintPool.reserve(SolverContactSize);
        }
    };

    btDefaultCollisionConfiguration config{PoolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    Solver solver;
    Dynamics dynamics{&dispatcher, &broadphase, &solver, &config};
    Filter filter;
    btEmptyShape emptyShape;
    btSphereShape querySphere{0.5f};
    std::optional<btBoxShape> queryBox;
    btCollisionObject queryObject;
};

}  // namespace engine
