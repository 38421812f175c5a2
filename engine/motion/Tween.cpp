#include "engine/motion/Tween.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {

namespace {
enum class Status { Running, Done, Aborted };
constexpr double EndTolerance = 1e-6;  // frame times summed in floats land a hair short

float NextRandom(uint32_t& state) {
    // xorshift32: each tween carries its own stream, seeded from the engine's random numbers.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Keeps the top 24 bits, which a float holds exactly, so the result stays below 1.
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
}

Vec3 RandomUnit(uint32_t& state) {
    // An even height plus an even angle around the axis gives directions spread evenly over the
    // sphere.
    const float z = NextRandom(state) * 2.0f - 1.0f;
    const float phi = NextRandom(state) * 6.2831853f;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vec3(r * std::cos(phi), r * std::sin(phi), z);
}

Vec3 Snap(const Vec3& v) {
    return Vec3(std::round(v.x), std::round(v.y), std::round(v.z));
}
}  // namespace

// ---- handle ---------------------------------------------------------------------------------

bool TweenHandle::IsActive() const {
    // Every handle call looks its record up again, so a handle whose tween has ended, or whose
    // slot now serves another tween, finds nothing and changes nothing.
    return _manager && _manager->Find(_index, _generation);
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto* r = _manager ? _manager->Find(_index, _generation) : nullptr) r->ease = ease;
    return *this;
}
TweenHandle& TweenHandle::SetSnapping(bool snap) {
    if (auto* r = _manager ? _manager->Find(_index, _generation) : nullptr) r->snapping = snap;
    return *this;
}
TweenHandle& TweenHandle::SetRealTime(bool real) {
    if (auto* r = _manager ? _manager->Find(_index, _generation) : nullptr) r->realTime = real;
    return *this;
}
TweenHandle& TweenHandle::SetUpdateInPhysics(bool physics) {
    if (auto* r = _manager ? _manager->Find(_index, _generation) : nullptr) r->physics = physics;
    return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
    if (auto* r = _manager ? _manager->Find(_index, _generation) : nullptr)
        r->delay = seconds > 0.0f ? seconds : 0.0f;
    return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (auto* r = _manager ? _manager->Find(_index, _generation) : nullptr)
        r->onComplete = std::move(callback);
    return *this;
}

// Ends the tween now. With `complete` the end value is written and the callback runs; without it
// the target stays where it is and no callback runs, for the parts of a sequence as well.
void TweenHandle::Kill(bool complete) {
    auto* r = _manager ? _manager->Find(_index, _generation) : nullptr;
    if (!r) return;
    if (complete) {
        if (r->kind == TweenManager::Kind::Sequence) {
            // Each remaining part ends in turn, with its callback.
            for (uint32_t c = r->started ? r->current : r->first; c != TweenManager::None;) {
                // Read before the part's callback runs, and by index, since that callback may grow
                // the pool and move the records.
                const uint32_t next = _manager->_records[c].next;
                TweenHandle(_manager, c, _manager->_records[c].generation).Kill(true);
                c = next;
            }
        } else {
            const bool needsTarget =
                r->kind != TweenManager::Kind::Value && r->kind != TweenManager::Kind::Interval;
            if ((!needsTarget || r->target) && (!r->hasOwner || r->owner)) {
                // A tween that never ticked has no start values yet, and a shake ends on the
                // position that Begin records.
                if (!r->started) _manager->Begin(*r);
                _manager->WriteEnd(*r);
            }
        }
        _manager->Finish(_index, true);
    } else {
        _manager->MarkDead(_index);
    }
    // Inside a tick the loop still walks the active list, so cleaning up is left to the end of
    // that tick.
    if (_manager->_ticking == 0) _manager->Compact();
}

TweenHandle& TweenHandle::Append(TweenHandle tween) {
    auto* seq = _manager ? _manager->Find(_index, _generation) : nullptr;
    auto* child = tween._manager == _manager && _manager
                      ? _manager->Find(tween._index, tween._generation)
                      : nullptr;
    if (!seq || seq->kind != TweenManager::Kind::Sequence || seq->started || !child ||
        child->owned || child->started || tween._index == _index) {
        Log::Problem(
            "Tween sequence: cannot append (not a fresh sequence, or the tween already "
            "runs or belongs to one)");
        return *this;
    }
    child->owned = true;
    child->parent = _index;
    if (seq->last == TweenManager::None)
        seq->first = tween._index;
    else
        _manager->_records[seq->last].next = tween._index;
    seq->last = tween._index;
    return *this;
}

TweenHandle& TweenHandle::AppendInterval(float seconds) {
    if (!_manager) return *this;
    return Append(_manager->Create(TweenManager::Kind::Interval, nullptr, seconds));
}

TweenHandle& TweenHandle::AppendCallback(std::function<void()> callback) {
    if (!_manager) return *this;
    // A callback is a part of no length: it finishes as soon as it is reached and passes all the
    // remaining time on to the next part.
    TweenHandle h = _manager->Create(TweenManager::Kind::Interval, nullptr, 0.0f);
    h.OnComplete(std::move(callback));
    return Append(h);
}

// ---- manager --------------------------------------------------------------------------------

TweenManager::TweenManager(World& world) : _world(world) {
    _records.reserve(64);
    _free.reserve(64);
    _active.reserve(64);
}

// The manager is added to a world on first use, so callers need no setup.
TweenManager& TweenManager::Of(World& world) {
    if (auto* m = world.GetSystem<TweenManager>()) return *m;
    return world.AddSystem<TweenManager>(SystemOrder, world);
}

// Takes a freed slot if there is one, else grows the pool. Growing may move the records, so no
// Record reference or pointer may be held across this call.
TweenHandle TweenManager::Create(Kind kind, Transform* target, float duration) {
    uint32_t index;
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
    } else {
        index = static_cast<uint32_t>(_records.size());
        _records.emplace_back();
    }
    Record& r = _records[index];
    // The generation outlives the reset; without it, old handles to this slot could match the new
    // tween.
    const uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    r.inUse = true;
    r.kind = kind;
    r.target = target;
    r.duration = duration > 0.0f ? duration : 0.0f;  // also NaN
    _active.push_back(index);
    return TweenHandle(this, index, generation);
}

// Dead records count as gone even before their slot is recycled. The pointer is good only until
// the next tween is created.
TweenManager::Record* TweenManager::Find(uint32_t index, uint32_t generation) {
    if (index >= _records.size()) return nullptr;
    Record& r = _records[index];
    return r.inUse && !r.dead && r.generation == generation ? &r : nullptr;
}

// A sequence counts as one tween, however many parts it has.
int TweenManager::activeCount() const {
    int n = 0;
    for (uint32_t i : _active)
        if (!_records[i].dead && !_records[i].owned) ++n;
    return n;
}

// Kills the tweens that animate `target` and returns how many. A sequence matches when any part,
// nested ones included, uses the target, even a part that has already finished, and it is then
// killed whole and counted once.
int TweenManager::Kill(const Transform& target, bool complete) {
    int killed = 0;
    auto targets = [&](uint32_t index, auto& self) -> bool {
        const Record& r = _records[index];
        if (r.kind != Kind::Sequence) return r.target == &target;
        for (uint32_t c = r.first; c != None; c = _records[c].next)
            if (self(c, self)) return true;
        return false;
    };
    ++_ticking;  // completion callbacks may start tweens: keep the list stable
    // The count is taken up front, so tweens started by completion callbacks are not killed by
    // this call.
    const size_t count = _active.size();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t index = _active[i];
        const Record& r = _records[index];
        if (r.dead || r.owned || !targets(index, targets)) continue;
        TweenHandle(this, index, r.generation).Kill(complete);
        ++killed;
    }
    --_ticking;
    Compact();
    return killed;
}

// Runs no completion callbacks. When called from inside a tick, the slots are recycled when that
// tick ends.
void TweenManager::KillAll() {
    for (uint32_t index : _active)
        MarkDead(index);
    if (_ticking == 0) Compact();
}

void TweenManager::PhysicsStep(float dt) {
    // Both times are the physics step, so the real-time flag makes no difference to tweens updated
    // in physics.
    Tick(true, dt, dt);
}

void TweenManager::AfterUpdate(float dt) {
    Tick(false, dt, _world.clock().unscaledDeltaTime);
}

void TweenManager::Tick(bool physics, float scaledDt, float realDt) {
    ++_ticking;
    // Tweens started by callbacks during this tick wait for the next one.
    const size_t count = _active.size();
    for (size_t i = 0; i < count; ++i) {
        // Copied out because a callback may append to the active list and move its storage.
        const uint32_t index = _active[i];
        const Record& r = _records[index];
        // Parts are skipped here, so a part's own physics and real-time flags have no effect; its
        // sequence's flags decide.
        if (r.dead || r.owned || r.physics != physics) continue;
        double leftover = 0.0;
        Advance(index, r.realTime ? realDt : scaledDt, leftover);
    }
    --_ticking;
    Compact();
}

// Reads the start values at the first advance after the delay, not at creation. This is what lets
// each part of a sequence start from where the part before it left the target. The target must be
// alive for the kinds that move a transform.
void TweenManager::Begin(Record& r) {
    r.started = true;
    Transform* t = r.target.Get();
    switch (r.kind) {
        case Kind::MoveAxis:
            // The single axis value fills all three components; Write reads it back from x.
            r.from = Vec3((r.local ? t->localPosition() : t->position())[r.axis]);
            break;
        case Kind::Move:
            r.from = r.local ? t->localPosition() : t->position();
            break;
        case Kind::Scale:
            r.from = t->localScale();
            break;
        case Kind::Rotate:
            r.fromRotation = r.local ? t->localRotation() : t->rotation();
            break;
        case Kind::Shake: {
            r.from = t->localPosition();
            const float perSecond = static_cast<float>(std::max(r.shake.vibrato, 1));
            // Vibrato is the number of segments per second: 10 over 0.5 seconds gives 5. There is
            // at least one, as the segment length divides by this.
            r.segments = std::max(1, static_cast<int>(std::lround(perSecond * r.duration)));
            r.segment = 0;
            r.direction = RandomUnit(r.rng);
            r.offsetFrom = Vec3(0.0f);
            // The last segment leads back to the start, so with a single segment the object does
            // not move.
            if (r.segments > 1)
                NextShakeOffset(r);
            else
                r.offsetTo = Vec3(0.0f);
            break;
        }
        case Kind::Value:
        case Kind::Interval:
        case Kind::Sequence:
            break;
    }
}

void TweenManager::NextShakeOffset(Record& r) {
    // Roughly opposite the last direction, turned by up to `randomness` degrees.
    const float maxTurn = std::clamp(r.shake.randomness, 0.0f, 180.0f);
    const float turn = (NextRandom(r.rng) * 2.0f - 1.0f) * maxTurn;
    // Crossing with a random vector gives an axis at right angles to the direction. If the two are
    // almost parallel there is no usable axis, and the new direction is exactly opposite.
    Vec3 axis = glm::cross(r.direction, RandomUnit(r.rng));
    Vec3 dir = -r.direction;
    if (glm::dot(axis, axis) > 1e-8f) dir = AngleAxis(turn, glm::normalize(axis)) * dir;
    // Axes without strength do not move, so the direction lives in the others.
    const Vec3 mask(r.shake.strength.x != 0.0f, r.shake.strength.y != 0.0f,
                    r.shake.strength.z != 0.0f);
    dir *= mask;
    // Masking can remove the whole direction, so a new one is drawn among the axes that may move.
    // With no strength at all it stays zero, and the test below avoids normalizing a zero vector.
    if (glm::dot(dir, dir) < 1e-8f) dir = RandomUnit(r.rng) * mask;
    if (glm::dot(dir, dir) > 1e-8f) dir = glm::normalize(dir);
    r.direction = dir;
    const int next = r.segment + 1;
    // With 5 segments the waypoints reach 0.8, 0.6, 0.4 and 0.2 of the strength, and the fifth is
    // the start position.
    const float fade = r.shake.fadeOut ? 1.0f - static_cast<float>(next) / r.segments : 1.0f;
    r.offsetTo = dir * r.shake.strength * fade;
}

// Writes the value for a running tween. Advance calls it only while time is left, so the duration
// is above zero here.
void TweenManager::Write(Record& r, float progress) {
    Transform* t = r.target.Get();
    const float e = Evaluate(r.ease, progress);
    switch (r.kind) {
        case Kind::MoveAxis: {
            float v = r.from.x + (r.to.x - r.from.x) * e;
            if (r.snapping) v = std::round(v);
            // The position is read again each time and only one axis replaced, so other tweens or
            // code can move the other axes meanwhile.
            Vec3 p = r.local ? t->localPosition() : t->position();
            p[r.axis] = v;
            r.local ? t->SetLocalPosition(p) : t->SetPosition(p);
            break;
        }
        case Kind::Move: {
            Vec3 p = r.from + (r.to - r.from) * e;
            if (r.snapping) p = Snap(p);
            r.local ? t->SetLocalPosition(p) : t->SetPosition(p);
            break;
        }
        case Kind::Scale:
            t->SetLocalScale(r.from + (r.to - r.from) * e);
            break;
        case Kind::Rotate: {
            const Quat q = glm::slerp(r.fromRotation, r.toRotation, e);
            r.local ? t->SetLocalRotation(q) : t->SetRotation(q);
            break;
        }
        case Kind::Shake: {
            // Waypoints at even intervals, straight lines between them; no ease.
            const double segmentLength = static_cast<double>(r.duration) / r.segments;
            const int reached =
                std::min(r.segments - 1, static_cast<int>(r.elapsed / segmentLength));
            // A long frame steps through every waypoint it passed, because each new offset is
            // built from the direction before it.
            while (r.segment < reached) {
                r.offsetFrom = r.offsetTo;
                ++r.segment;
                if (r.segment + 1 >= r.segments)
                    r.offsetTo = Vec3(0.0f);  // the last waypoint is the start
                else
                    NextShakeOffset(r);
            }
            const float u = static_cast<float>(
                std::clamp((r.elapsed - r.segment * segmentLength) / segmentLength, 0.0, 1.0));
            Vec3 p = r.from + r.offsetFrom + (r.offsetTo - r.offsetFrom) * u;
            if (r.snapping) p = Snap(p);
            t->SetLocalPosition(p);
            break;
        }
        case Kind::Value:
            r.setter(r.from.x + (r.to.x - r.from.x) * e);
            break;
        case Kind::Interval:
        case Kind::Sequence:
            break;
    }
}

// Writes the exact end instead of the curve's value at 1, so neither rounding nor the choice of
// ease shifts the final state.
void TweenManager::WriteEnd(Record& r) {
    Transform* t = r.target.Get();
    switch (r.kind) {
        case Kind::MoveAxis: {
            Vec3 p = r.local ? t->localPosition() : t->position();
            p[r.axis] = r.snapping ? std::round(r.to.x) : r.to.x;
            r.local ? t->SetLocalPosition(p) : t->SetPosition(p);
            break;
        }
        case Kind::Move: {
            const Vec3 p = r.snapping ? Snap(r.to) : r.to;
            r.local ? t->SetLocalPosition(p) : t->SetPosition(p);
            break;
        }
        case Kind::Scale:
            t->SetLocalScale(r.to);
            break;
        case Kind::Rotate:
            r.local ? t->SetLocalRotation(r.toRotation) : t->SetRotation(r.toRotation);
            break;
        case Kind::Shake:
            t->SetLocalPosition(r.from);  // exactly where it started
            break;
        case Kind::Value:
            r.setter(r.to.x);
            break;
        case Kind::Interval:
        case Kind::Sequence:
            break;
    }
}

// Moves one tween on by `dt`. Returns true when it is over, by finishing, by being killed or by
// losing its target; `leftover` is then the time it did not use, which a sequence hands to its
// next part.
bool TweenManager::Advance(uint32_t index, double dt, double& leftover) {
    Record* r = &_records[index];
    leftover = 0.0;
    if (r->dead) {  // killed while waiting its turn in a sequence: skip it
        leftover = dt;
        return true;
    }
    if (r->delay > 0.0f) {
        // A delay of 0.2 met by a step of 0.25 starts the tween in this same step with the other
        // 0.05.
        if (dt < r->delay) {
            r->delay -= static_cast<float>(dt);
            return false;
        }
        dt -= r->delay;
        r->delay = 0.0f;
    }

    Status status;
    if (r->kind == Kind::Sequence) {
        const bool done = AdvanceSequence(index, dt, leftover);
        // Callbacks of the parts may have grown the pool, so the old pointer cannot be used any
        // more.
        r = &_records[index];
        if (r->dead) return true;  // killed from a callback, or a part lost its target
        status = done ? Status::Done : Status::Running;
    } else {
        const bool needsTarget = r->kind != Kind::Value && r->kind != Kind::Interval;
        // hasOwner tells a tween that never had an owner from one whose owner is gone; only the
        // second stops.
        if ((needsTarget && !r->target) || (r->hasOwner && !r->owner)) {
            status = Status::Aborted;
        } else {
            if (!r->started) Begin(*r);
            r->elapsed += dt;
            if (r->elapsed >= r->duration - EndTolerance) {
                // Within the tolerance the elapsed time can still be just short of the duration,
                // so the difference is kept from going negative.
                leftover = std::max(0.0, r->elapsed - r->duration);
                WriteEnd(*r);
                status = Status::Done;
            } else {
                Write(*r, static_cast<float>(r->elapsed / r->duration));
                status = Status::Running;
            }
        }
    }

    if (status == Status::Aborted) {
        // A part that lost its target stops its whole sequence, silently.
        uint32_t top = index;
        // Climbs through nested sequences to the outermost one, so that none of them goes on
        // without the lost part.
        while (_records[top].parent != None)
            top = _records[top].parent;
        MarkDead(top);
        return true;
    }
    // Comes last because the callback may move the records; only the local status is used after
    // it.
    if (status == Status::Done) Finish(index, true);
    return status != Status::Running;
}

// Runs the parts in order on one time budget. A sequence without parts is done at once, with all
// its time left over.
bool TweenManager::AdvanceSequence(uint32_t index, double dt, double& leftover) {
    if (!_records[index].started) {
        _records[index].started = true;
        _records[index].current = _records[index].first;
    }
    double remaining = dt;
    while (true) {
        const uint32_t part = _records[index].current;
        if (part == None) {
            leftover = remaining;
            return true;
        }
        double partLeft = 0.0;
        // One step can end several parts: with 0.1 remaining and 0.03 needed by this part, the
        // next one gets 0.07.
        const bool finished = Advance(part, remaining, partLeft);
        // Checked before `finished`, since a part's callback may have killed this sequence, or a
        // lost target stopped it.
        if (_records[index].dead) return true;
        if (!finished) return false;
        // A finished part keeps its record, and so its link, until the sequence itself is
        // released.
        _records[index].current = _records[part].next;
        remaining = partLeft;
    }
}

void TweenManager::Finish(uint32_t index, bool runCallback) {
    Record& r = _records[index];
    if (r.dead) return;
    // The callback is moved out and the tween marked dead before it runs, so inside it the handle
    // is already inactive and killing the same tween again does nothing.
    std::function<void()> callback = std::move(r.onComplete);
    r.onComplete = nullptr;
    MarkDead(index);
    // The callback may start tweens, which may grow the record pool: no references past here.
    if (runCallback && callback) callback();
}

// Marks the record and all parts below it, without callbacks. The slots stay occupied until
// Compact, so indices held by a running tick remain valid.
void TweenManager::MarkDead(uint32_t index) {
    Record& r = _records[index];
    r.dead = true;
    for (uint32_t c = r.first; c != None; c = _records[c].next)
        if (!_records[c].dead) MarkDead(c);
}

void TweenManager::Compact() {
    if (_ticking > 0) return;
    auto release = [this](uint32_t index, auto& self) -> void {
        Record& r = _records[index];
        // Parts are released before their sequence, and each link is read first because the reset
        // wipes it.
        for (uint32_t c = r.first; c != None;) {
            const uint32_t next = _records[c].next;
            self(c, self);
            c = next;
        }
        // Raising the generation is what turns the remaining handles to this slot stale.
        const uint32_t generation = r.generation + 1;
        r = Record{};
        r.generation = generation;
        _free.push_back(index);
    };
    size_t out = 0;
    for (size_t i = 0; i < _active.size(); ++i) {
        const uint32_t index = _active[i];
        const Record& r = _records[index];
        // Living parts leave the active list but keep their records, which their sequence reaches
        // through its links.
        if (r.owned && !r.dead) continue;  // ticked by its sequence
        if (r.dead) {
            if (!r.owned) release(index, release);
            continue;
        }
        // Shifts the survivors forward in place, so tweens keep ticking in the order they were
        // created.
        _active[out++] = index;
    }
    _active.resize(out);
}

// ---- helpers --------------------------------------------------------------------------------

namespace Tween {

namespace {
// Creates a tween and returns its record for filling in. Use the reference before creating another
// tween, which may move it.
TweenManager::Record& NewRecord(TweenHandle& h, Transform* t, World& world, TweenManager::Kind kind,
                                float duration) {
    TweenManager& m = TweenManager::Of(world);
    h = m.Create(kind, t, duration);
    return *m.Get(h);
}

TweenHandle MoveAxis(Transform& t, int axis, bool local, float to, float duration, bool snap) {
    TweenHandle h;
    auto& r = NewRecord(h, &t, t.world(), TweenManager::Kind::MoveAxis, duration);
    r.axis = axis;
    r.local = local;
    r.to = Vec3(to);
    r.snapping = snap;
    return h;
}

TweenHandle MoveAll(Transform& t, bool local, const Vec3& to, float duration, bool snap) {
    TweenHandle h;
    auto& r = NewRecord(h, &t, t.world(), TweenManager::Kind::Move, duration);
    r.local = local;
    r.to = to;
    r.snapping = snap;
    return h;
}

TweenHandle RotateTo(Transform& t, bool local, const Quat& to, float duration) {
    TweenHandle h;
    auto& r = NewRecord(h, &t, t.world(), TweenManager::Kind::Rotate, duration);
    r.local = local;
    // Slerp expects unit quaternions, so a rotation of another length is normalized once here.
    r.toRotation = glm::normalize(to);
    return h;
}
}  // namespace

TweenHandle MoveX(Transform& t, float to, float d, bool s) {
    return MoveAxis(t, 0, false, to, d, s);
}
TweenHandle MoveY(Transform& t, float to, float d, bool s) {
    return MoveAxis(t, 1, false, to, d, s);
}
TweenHandle MoveZ(Transform& t, float to, float d, bool s) {
    return MoveAxis(t, 2, false, to, d, s);
}
TweenHandle Move(Transform& t, const Vec3& to, float d, bool s) {
    return MoveAll(t, false, to, d, s);
}
TweenHandle LocalMoveX(Transform& t, float to, float d, bool s) {
    return MoveAxis(t, 0, true, to, d, s);
}
TweenHandle LocalMoveY(Transform& t, float to, float d, bool s) {
    return MoveAxis(t, 1, true, to, d, s);
}
TweenHandle LocalMoveZ(Transform& t, float to, float d, bool s) {
    return MoveAxis(t, 2, true, to, d, s);
}
TweenHandle LocalMove(Transform& t, const Vec3& to, float d, bool s) {
    return MoveAll(t, true, to, d, s);
}

TweenHandle Scale(Transform& t, float to, float duration) {
    TweenHandle h;
    NewRecord(h, &t, t.world(), TweenManager::Kind::Scale, duration).to = Vec3(to);
    return h;
}

TweenHandle Rotate(Transform& t, const Quat& to, float duration) {
    return RotateTo(t, false, to, duration);
}
TweenHandle LocalRotate(Transform& t, const Quat& to, float duration) {
    return RotateTo(t, true, to, duration);
}

TweenHandle ShakePosition(Transform& t, const ShakeSettings& settings) {
    TweenHandle h;
    auto& r = NewRecord(h, &t, t.world(), TweenManager::Kind::Shake, settings.duration);
    r.shake = settings;
    r.snapping = settings.snapping;
    // The generator would stay at zero forever if seeded with zero, so the range starts at 1.
    r.rng = static_cast<uint32_t>(Random::Range(1, INT_MAX));
    return h;
}

// Has no transform to write to; the setter receives each value instead. The owner is only watched:
// once it is gone the tween stops and the setter is no longer called. The tween runs in the
// current world.
TweenHandle Value(const Object& owner, float from, float to, float duration,
                  std::function<void(float)> setter) {
    TweenHandle h;
    auto& r = NewRecord(h, nullptr, World::Current(), TweenManager::Kind::Value, duration);
    r.owner = const_cast<Object*>(&owner);
    r.hasOwner = true;
    r.from = Vec3(from);
    r.to = Vec3(to);
    r.setter = std::move(setter);
    return h;
}

TweenHandle Sequence(World& world) {
    TweenHandle h;
    // The duration is not used for a sequence; its length comes from its parts.
    NewRecord(h, nullptr, world, TweenManager::Kind::Sequence, 0.0f);
    return h;
}

int Kill(Transform& t, bool complete) {
    return TweenManager::Of(t.world()).Kill(t, complete);
}

}  // namespace Tween
}  // namespace engine
