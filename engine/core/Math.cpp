/*
 * Builds, splits and compares rotations, and steps or blends plain values, with angles given and
 * returned in degrees. EulerToQuat composes three AngleAxis turns and QuatToEuler reads them back
 * from the matrix, so both must keep the same axis order. Degenerate input such as a zero axis or
 * equal bounds gets a fixed result instead of a division by zero.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine {

Quat AngleAxis(float degrees, const Vec3& axis) {
    float len = glm::length(axis);
    if (len < 1e-12f) return QuatIdentity();
    return glm::angleAxis(degrees * Deg2Rad, axis / len);
}

Quat EulerToQuat(const Vec3& d) {
    // The rightmost factor acts first, so z turns before x and x before y.
    return AngleAxis(d.y, Vec3(0, 1, 0)) * AngleAxis(d.x, Vec3(1, 0, 0)) *
           AngleAxis(d.z, Vec3(0, 0, 1));
}

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    // fmod keeps the sign: -30 stays -30 and becomes 330. A tiny negative can round up to exactly
    // 360, which the next test turns into 0.
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vec3 QuatToEuler(const Quat& qIn) {
    // R = Ry * Rx * Rz. Row 2 column 1 of R is -sin(x).
    Quat q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);  // column major: m[col][row]
    float sx = -m[2][1];
    // Rounding can push the sine just past 1, where asin gives NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold z into y.
        y = std::atan2(-m[0][2], m[0][0]);
        // Near x = ±90 degrees, y and z turn about the same axis, so only their combination can be
        // recovered.
        z = 0.0f;
    }
    return Vec3(Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg));
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    float len = glm::length(forward);
    if (len < 1e-9f) return QuatIdentity();
    Vec3 z = forward / len;
    Vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) {
        // Up parallel to forward: pick any perpendicular right vector.
        x = glm::cross(std::abs(z.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), z);
    }
    x = glm::normalize(x);
    Vec3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

float QuatAngle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the absolute value; the cap keeps acos in its domain.
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Rad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = QuatAngle(from, to);
    // Also keeps the division below from seeing a zero angle.
    if (angle == 0.0f) return to;
    float t = std::min(1.0f, maxDegrees / angle);
    return glm::slerp(from, to, t);
}

float MoveTowards(float current, float target, float maxDelta) {
    // Landing on the target avoids overshoot: 9.5 towards 10 by 1 gives 10.
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float dist = glm::length(d);
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + d / dist * maxDelta;
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}

float DeltaAngle(float current, float target) {
    float d = std::fmod(target - current, 360.0f);
    // Takes the short way round: 350 to 10 gives -340, then 20.
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

bool Approximately(float a, float b) {
    // The tolerance grows with the larger value; the tiny floor lets two zeros pass the strict
    // comparison.
    return std::abs(b - a) <
           std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1.17549435e-38f * 8.0f);
}

}  // namespace engine
