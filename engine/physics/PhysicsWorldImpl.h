#pragma once

// The Bullet side of PhysicsWorld, shared by its source files: PhysicsWorld.cpp (set-up, layers,
// colliders, bodies, joints, the step), PhysicsContacts.cpp and PhysicsQueries.cpp. Only the
// physics module includes it.

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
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

    // The solver's working arrays only grow, doubling at each new largest island. Once a step
    // holds a mass destruction's worth of contacts they grow to the room the pools above give in
    // one go, so a heap that keeps growing takes no more blocks from the heap in the middle of
    // play; a world that never gets there never holds that memory.
    struct Solver final : btSequentialImpulseConstraintSolver {
        static constexpr int MassContacts = 4096;
        btScalar solveGroup(btCollisionObject** bodies, int numBodies,
                            btPersistentManifold** manifolds, int numManifolds,
                            btTypedConstraint** constraints, int numConstraints,
                            const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                            btDispatcher* dispatcher) override {
            int points = 0;
            for (int i = 0; i < numManifolds; ++i)
                points += manifolds[i]->getNumContacts();
            if (points > MassContacts && points > m_tmpSolverContactConstraintPool.capacity()) {
                const int room = std::max(points, SolverContactSize);
                m_tmpSolverContactConstraintPool.reserve(room);
                m_tmpSolverContactFrictionConstraintPool.reserve(room);
                m_orderTmpConstraintPool.reserve(room);
                m_orderFrictionConstraintPool.reserve(room);
            }
            if (numBodies > MassContacts && numBodies >= m_tmpSolverBodyPool.capacity())
                m_tmpSolverBodyPool.reserve(std::max(numBodies + 1, ContactPoolSize));
            return btSequentialImpulseConstraintSolver::solveGroup(
                bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info,
                debugDrawer, dispatcher);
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
