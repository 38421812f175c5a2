// Contacts: the touching pairs that Bullet's manifold calls report changed, diffed against the
// last step and delivered as enter, stay and exit calls.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using detail::FromBt;
using detail::InfoOf;
using detail::PhysicsObjectInfo;
using detail::ToBt;

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* o, int childIndex) const {
    const PhysicsObjectInfo* info = InfoOf(o);
    if (!info) return nullptr;
    if (info->collider) return info->collider;
    const Rigidbody* rb = info->body;
    if (!rb || rb->_solids.empty()) return nullptr;
    if (!rb->_compound || rb->bulletBody()->getCollisionShape() != rb->_compound.get())
        return rb->_solids[0];
    if (childIndex < 0 || childIndex >= static_cast<int>(rb->_solids.size())) return nullptr;
    return rb->_solids[static_cast<size_t>(childIndex)];
}

bool PhysicsWorld::StillLive(const ObjPtr<Collider>& c, uint32_t serial) {
    const Collider* p = c.Get();
    return p && p->_registered && p->_serial == serial;
}

namespace {

// The live worlds, for Bullet's manifold calls: a manifold that ends may belong to any of them
// and its bodies may already be gone, so each world looks it up among its own.
std::vector<PhysicsWorld*>& LiveWorlds() {
    static std::vector<PhysicsWorld*> worlds;
    return worlds;
}

uint64_t PairKey(uint32_t serialA, uint32_t serialB) {
    const uint64_t lo = std::min(serialA, serialB);
    const uint64_t hi = std::max(serialA, serialB);
    return (lo << 32) | hi;
}

}  // namespace

void PhysicsWorld::JoinContactCalls() {
    std::vector<PhysicsWorld*>& worlds = LiveWorlds();
    if (worlds.empty()) {
        gContactStartedCallback = &PhysicsWorld::ManifoldStarted;
        gContactEndedCallback = &PhysicsWorld::ManifoldEnded;
    }
    worlds.push_back(this);
}

void PhysicsWorld::LeaveContactCalls() {
    std::vector<PhysicsWorld*>& worlds = LiveWorlds();
    std::erase(worlds, this);
    // Bare Bullet worlds in the same process pay nothing for ours.
    if (worlds.empty()) {
        gContactStartedCallback = nullptr;
        gContactEndedCallback = nullptr;
    }
}

void PhysicsWorld::ManifoldStarted(btPersistentManifold* const& m) {
    // Points are only added while a world steps, when both bodies are in it.
    const PhysicsObjectInfo* info = InfoOf(m->getBody0());
    const PhysicsObjectInfo* other = InfoOf(m->getBody1());
    if (!info || !other || (!info->heard && !other->heard)) return;
    PhysicsWorld* world =
        info->collider ? info->collider->_world : (info->body ? info->body->_world : nullptr);
    if (world) world->TouchStarted(m);
}

void PhysicsWorld::ManifoldEnded(btPersistentManifold* const& m) {
    for (PhysicsWorld* world : LiveWorlds())
        if (world->TouchEnded(m)) return;
}

namespace {

bool HoldsListener(const SceneObject& o) {
    for (int i = 0; i < o.componentCount(); ++i)
        if (o.GetComponentAt(i).typeInfo().hearsContacts) return true;
    return false;
}

}  // namespace

bool PhysicsWorld::Heard(const Collider& c) {
    // Where Deliver sends the calls: the collider's object and its body's.
    if (HoldsListener(c.sceneObject())) return true;
    const Rigidbody* rb = c._attached;
    return rb && &rb->sceneObject() != &c.sceneObject() && HoldsListener(rb->sceneObject());
}

bool PhysicsWorld::Heard(const Rigidbody& rb) {
    return std::any_of(rb._solids.begin(), rb._solids.end(),
                       [](const Collider* c) { return c->_heard; });
}

void PhysicsWorld::TouchStarted(const btPersistentManifold* m) {
    // Every point of a manifold is between the same two colliders: a compound body's children
    // each get their own manifold.
    const btManifoldPoint& p = m->getContactPoint(0);
    Collider* a = ColliderOf(m->getBody0(), p.m_index0);
    Collider* b = ColliderOf(m->getBody1(), p.m_index1);
    if (!a || !b || a == b) return;
    if (!a->_heard && !b->_heard) return;
    const uint64_t key = PairKey(a->_serial, b->_serial);
    if (!_manifoldPairs.try_emplace(m, key).second) return;
    PairState& s = _pairs[key];
    s.now.a = a;
    s.now.b = b;
    s.now.serialA = a->_serial;
    s.now.serialB = b->_serial;
    s.now.trigger = a->isTrigger() || b->isTrigger();
    s.manifold = m;
    if (s.manifolds++ == 0 && !s.queued) {
        s.queued = true;
        _changedPairs.push_back(key);
    }
}

bool PhysicsWorld::TouchEnded(const btPersistentManifold* m) {
    const auto found = _manifoldPairs.find(m);
    if (found == _manifoldPairs.end()) return false;
    const uint64_t key = found->second;
    _manifoldPairs.erase(found);
    const auto pair = _pairs.find(key);
    if (pair == _pairs.end()) return true;
    PairState& s = pair->second;
    --s.manifolds;
    if (s.manifold == m) {
        s.manifold = nullptr;
        if (s.manifolds > 0)  // rare: find another manifold of the pair for its contacts
            for (const auto& [other, otherKey] : _manifoldPairs)
                if (otherKey == key) {
                    s.manifold = other;
                    break;
                }
    }
    if (s.manifolds == 0 && !s.queued) {
        s.queued = true;
        _changedPairs.push_back(key);
    }
    return true;
}

void PhysicsWorld::NotePredictiveContacts() {
    // Continuous detection adds its points straight into manifolds of its own, which Bullet
    // does not report as started (it reports their end when it frees them before the next step).
    btAlignedObjectArray<btPersistentManifold*>& predictive = _impl->dynamics.predictive();
    for (int i = 0; i < predictive.size(); ++i)
        if (predictive[i]->getNumContacts() > 0) TouchStarted(predictive[i]);
}

void PhysicsWorld::FollowNewListeners() {
    const World* world = World::CurrentOrNull();  // the one stepping this system
    if (!world || world->contactListenersAdded() == _seenListeners) return;
    _seenListeners = world->contactListenersAdded();
    _colliders.Compact();
    for (Collider* c : _colliders.items()) {
        if (c->_pending || !c->_shape) continue;
        c->_heard = Heard(*c);
        if (c->_object) c->_info.heard = c->_heard;
    }
    _bodies.Compact();
    for (Rigidbody* rb : _bodies.items())
        rb->_info.heard = Heard(*rb);
    btCollisionDispatcher& dispatcher = _impl->dispatcher;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() > 0 && !_manifoldPairs.contains(m)) TouchStarted(m);
    }
}

void PhysicsWorld::CopyContacts(const PairState& p, PendingCall& call) {
    call.contactOffset = static_cast<uint32_t>(_contacts.size());
    call.contactCount = 0;
    const btPersistentManifold* m = p.manifold;
    if (!m) return;
    Collider* a = p.now.a.Get();
    Collider* b = p.now.b.Get();
    for (int k = 0; k < m->getNumContacts(); ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        if (ColliderOf(m->getBody0(), pt.m_index0) != a ||
            ColliderOf(m->getBody1(), pt.m_index1) != b)
            continue;
        ContactPoint& c = _contacts.emplace_back();
        c.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
        c.normal = FromBt(pt.m_normalWorldOnB);  // from b towards a
        c.separation = pt.getDistance();
        c.thisCollider = a;
        c.otherCollider = b;
        ++call.contactCount;
    }
    for (uint32_t k = 0; k < call.contactCount; ++k) {
        ContactPoint mirrored = _contacts[call.contactOffset + k];
        mirrored.normal = -mirrored.normal;
        std::swap(mirrored.thisCollider, mirrored.otherCollider);
        _contacts.push_back(mirrored);
    }
}

void PhysicsWorld::DiffPairs() {
    _calls.clear();
    _contacts.clear();
    auto velocityOf = [](const Collider* c) {
        const Rigidbody* rb = c ? c->_attached : nullptr;
        return rb && rb->bulletBody() ? rb->_stepStartVelocity : Vec3(0.0f);
    };
    auto add = [&](CallKind kind, const PairView& p, const PairState* contacts) {
        PendingCall& call = _calls.emplace_back();
        call.kind = kind;
        call.a = p.a;
        call.b = p.b;
        call.serialA = p.serialA;
        call.serialB = p.serialB;
        call.contactOffset = call.contactCount = 0;
        call.velocityA = velocityOf(p.a.Get());
        call.velocityB = velocityOf(p.b.Get());
        if (contacts) CopyContacts(*contacts, call);
    };
    auto enter = [&](const PairState& s) {
        if (s.now.trigger)
            add(CallKind::TriggerEnter, s.now, nullptr);
        else
            add(CallKind::CollisionEnter, s.now, &s);
    };
    auto exit = [&](const PairView& p) {
        // A collider that left the world takes its contacts with it, without exit calls.
        if (!StillLive(p.a, p.serialA) || !StillLive(p.b, p.serialB)) return;
        add(p.trigger ? CallKind::TriggerExit : CallKind::CollisionExit, p, nullptr);
    };
    // What changed this step and the trigger pairs that stay, in the order of their keys (the
    // colliders' serials), as calls have always come.
    _stepPairs.clear();
    _stepPairs.insert(_stepPairs.end(), _changedPairs.begin(), _changedPairs.end());
    _stepPairs.insert(_stepPairs.end(), _triggerPairs.begin(), _triggerPairs.end());
    _changedPairs.clear();
    _triggerPairs.clear();
    std::sort(_stepPairs.begin(), _stepPairs.end());
    _stepPairs.erase(std::unique(_stepPairs.begin(), _stepPairs.end()), _stepPairs.end());
    for (const uint64_t key : _stepPairs) {
        const auto found = _pairs.find(key);
        if (found == _pairs.end()) continue;
        PairState& s = found->second;
        s.queued = false;
        const bool now = s.manifolds > 0;
        if (s.touched && now) {
            if (s.was.trigger != s.now.trigger) {  // a collider became or stopped being a trigger
                exit(s.was);
                enter(s);
            } else if (s.now.trigger) {
                add(CallKind::TriggerStay, s.now, nullptr);
            }
        } else if (s.touched) {
            exit(s.was);
        } else if (now) {
            enter(s);
        }
        if (!now) {
            _pairs.erase(found);
            continue;
        }
        s.touched = true;
        s.was = s.now;
        if (s.now.trigger) _triggerPairs.push_back(key);
    }
}

namespace {

// Calls go to the created components of the collider's object and, where different, of its
// rigid body's object, while the collider and the other one stay in the world.
template <class Live, class Call>
void DeliverTo(Collider& self, Live&& live, Call&& call) {
    SceneObject* targets[2] = {&self.sceneObject(), nullptr};
    if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->sceneObject() != targets[0])
        targets[1] = &rb->sceneObject();
    for (SceneObject* o : targets) {
        if (!o) continue;
        for (int i = 0; i < o->componentCount(); ++i) {
            if (!live() || !o->activeInHierarchy()) break;
            Component& c = o->GetComponentAt(i);
            if (c.created()) call(c);
        }
    }
}

}  // namespace

void PhysicsWorld::Deliver() {
    for (size_t n = 0; n < _calls.size(); ++n) {
        const PendingCall call = _calls[n];
        auto live = [&] {
            return StillLive(call.a, call.serialA) && StillLive(call.b, call.serialB);
        };
        if (!live()) continue;
        Collider& a = *call.a.Get();
        Collider& b = *call.b.Get();
        for (int side = 0; side < 2; ++side) {
            Collider& self = side == 0 ? a : b;
            Collider& other = side == 0 ? b : a;
            switch (call.kind) {
                case CallKind::TriggerEnter:
                    DeliverTo(self, live,
                              [&](Component& c) { ComponentCalls::TriggerEnter(c, other); });
                    break;
                case CallKind::TriggerStay:
                    DeliverTo(self, live,
                              [&](Component& c) { ComponentCalls::TriggerStay(c, other); });
                    break;
                case CallKind::TriggerExit:
                    DeliverTo(self, live,
                              [&](Component& c) { ComponentCalls::TriggerExit(c, other); });
                    break;
                case CallKind::CollisionEnter:
                case CallKind::CollisionExit: {
                    Collision info;
                    info.collider = &other;
                    info.rigidbody = other.attachedRigidbody();
                    const Vec3 selfV = side == 0 ? call.velocityA : call.velocityB;
                    const Vec3 otherV = side == 0 ? call.velocityB : call.velocityA;
                    info.relativeVelocity = otherV - selfV;
                    const uint32_t offset =
                        call.contactOffset + (side == 0 ? 0 : call.contactCount);
                    info.contacts =
                        std::span<const ContactPoint>(_contacts.data() + offset, call.contactCount);
                    if (call.kind == CallKind::CollisionEnter)
                        DeliverTo(self, live,
                                  [&](Component& c) { ComponentCalls::CollisionEnter(c, info); });
                    else
                        DeliverTo(self, live,
                                  [&](Component& c) { ComponentCalls::CollisionExit(c, info); });
                    break;
                }
            }
            if (!live()) break;
        }
    }
}

}  // namespace engine
