// Contacts: touching pairs collected from Bullet's manifolds after each step, diffed against
// the last step and delivered as enter, stay and exit calls.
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
    if (!rb->_compound || rb->_body->getCollisionShape() != rb->_compound.get())
        return rb->_solids[0];
    if (childIndex < 0 || childIndex >= static_cast<int>(rb->_solids.size())) return nullptr;
    return rb->_solids[static_cast<size_t>(childIndex)];
}

bool PhysicsWorld::StillLive(const ObjPtr<Collider>& c, uint32_t serial) {
    const Collider* p = c.Get();
    return p && p->_registered && p->_serial == serial;
}

void PhysicsWorld::CollectPairs() {
    _current.clear();
    const int n = _impl->dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = _impl->dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const size_t first = _current.size();
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            Collider* a = ColliderOf(m->getBody0(), p.m_index0);
            Collider* b = ColliderOf(m->getBody1(), p.m_index1);
            if (!a || !b || a == b) continue;
            bool known = false;
            for (size_t e = first; e < _current.size() && !known; ++e)
                known = _current[e].a == a && _current[e].b == b;
            if (known) continue;
            PairEntry& e = _current.emplace_back();
            const uint64_t lo = std::min(a->_serial, b->_serial);
            const uint64_t hi = std::max(a->_serial, b->_serial);
            e.key = (lo << 32) | hi;
            e.a = a;
            e.b = b;
            e.serialA = a->_serial;
            e.serialB = b->_serial;
            e.trigger = a->_isTrigger || b->_isTrigger;
            e.manifold = m;
        }
    }
    auto byKey = [](const PairEntry& x, const PairEntry& y) { return x.key < y.key; };
    std::sort(_current.begin(), _current.end(), byKey);
    _current.erase(
        std::unique(_current.begin(), _current.end(),
                    [](const PairEntry& x, const PairEntry& y) { return x.key == y.key; }),
        _current.end());
}

void PhysicsWorld::CopyContacts(const PairEntry& p, PendingCall& call) {
    call.contactOffset = static_cast<uint32_t>(_contacts.size());
    call.contactCount = 0;
    const btPersistentManifold* m = p.manifold;
    if (!m) return;
    Collider* a = p.a.Get();
    Collider* b = p.b.Get();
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
        return rb && rb->_body ? rb->_stepStartVelocity : Vec3(0.0f);
    };
    auto add = [&](CallKind kind, const PairEntry& p) {
        PendingCall& call = _calls.emplace_back();
        call.kind = kind;
        call.a = p.a;
        call.b = p.b;
        call.serialA = p.serialA;
        call.serialB = p.serialB;
        call.contactOffset = call.contactCount = 0;
        call.velocityA = velocityOf(p.a.Get());
        call.velocityB = velocityOf(p.b.Get());
        if (kind == CallKind::CollisionEnter) CopyContacts(p, call);
    };
    auto enter = [&](const PairEntry& p) {
        add(p.trigger ? CallKind::TriggerEnter : CallKind::CollisionEnter, p);
    };
    auto exit = [&](const PairEntry& p) {
        // A collider that left the world takes its contacts with it, without exit calls.
        if (!StillLive(p.a, p.serialA) || !StillLive(p.b, p.serialB)) return;
        add(p.trigger ? CallKind::TriggerExit : CallKind::CollisionExit, p);
    };
    size_t i = 0, j = 0;
    while (i < _previous.size() || j < _current.size()) {
        if (j == _current.size() || (i < _previous.size() && _previous[i].key < _current[j].key)) {
            exit(_previous[i++]);
        } else if (i == _previous.size() || _current[j].key < _previous[i].key) {
            enter(_current[j++]);
        } else {
            const PairEntry& was = _previous[i++];
            const PairEntry& now = _current[j++];
            if (was.trigger != now.trigger) {  // a collider became or stopped being a trigger
                exit(was);
                enter(now);
            } else if (now.trigger) {
                add(CallKind::TriggerStay, now);
            }
        }
    }
    std::swap(_previous, _current);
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
