#pragma once
// Small value types of the engine: vectors, a rotation quaternion, colours.
// Euler angles are in degrees and follow the engine convention: a rotation is applied
// about z first, then x, then y (so that a sprite turned about y narrows and flips).

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sv {

inline constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
inline constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

// Clamps `v` to [lo, hi]; unlike std::clamp it is defined when lo > hi (lo wins below, hi above),
// which a range computed from a tiny or empty screen can produce.
constexpr float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec3 Scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr Vec2 xy() const { return {x, y}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }

    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Down() { return {0, -1, 0}; }

    // Moves `current` toward `target` by at most `maxDelta`, never passing it.
    static Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
        Vec3 d = target - current;
        float dist = d.Length();
        if (dist <= maxDelta || dist == 0.0f) return target;
        return current + d * (maxDelta / dist);
    }
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr bool operator==(const Vec4&) const = default;
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quat Identity() { return {}; }
    static Quat AngleAxis(float degrees, Vec3 axis) {
        float len = axis.Length();
        if (len == 0) return {};
        float h = degrees * kDegToRad * 0.5f, s = std::sin(h) / len;
        return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
    }
    // Rotation about z, then x, then y.
    static Quat Euler(Vec3 e) {
        return AngleAxis(e.y, {0, 1, 0}) * AngleAxis(e.x, {1, 0, 0}) * AngleAxis(e.z, {0, 0, 1});
    }
    static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }

    constexpr Quat operator*(Quat q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    constexpr Vec3 operator*(Vec3 v) const {
        // v' = v + 2w(q×v) + 2q×(q×v)
        Vec3 q{x, y, z};
        Vec3 t = Cross(q, v) * 2.0f;
        return v + t * w + Cross(q, t);
    }
    constexpr bool operator==(const Quat&) const = default;

    // Euler angles in degrees, each in [0, 360).
    Vec3 EulerAngles() const {
        // Matrix elements of the rotation R = Ry * Rx * Rz.
        float m12 = 2 * (y * z - w * x);  // row 1, col 2 = -sin(x)
        float sx = std::clamp(-m12, -1.0f, 1.0f);
        float ex = std::asin(sx), ey, ez;
        if (std::fabs(sx) < 0.9999f) {
            float m02 = 2 * (x * z + w * y), m22 = 1 - 2 * (x * x + y * y);
            float m10 = 2 * (x * y + w * z), m11 = 1 - 2 * (x * x + z * z);
            ey = std::atan2(m02, m22);
            ez = std::atan2(m10, m11);
        } else {
            float m01 = 2 * (x * y - w * z), m00 = 1 - 2 * (y * y + z * z);
            ey = 0;
            ez = std::atan2(-m01, m00);
        }
        return {Wrap(ex * kRadToDeg), Wrap(ey * kRadToDeg), Wrap(ez * kRadToDeg)};
    }

  private:
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Wrap(float deg) {
        float r = std::fmod(deg, 360.0f);
        if (r < 0) r += 360.0f;
        if (r >= 359.9999f) r = 0;
        return r;
    }
};

// 8-bit RGBA colour.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr bool operator==(const Color32&) const = default;
};

// Floating RGBA colour, channels nominally 0–1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    // Clamps each channel to [0, 1], scales by 255 and truncates toward zero.
    Color32 ToColor32() const {
        auto c = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
        return {c(r), c(g), c(b), c(a)};
    }
    static constexpr Color From32(Color32 c) {
        return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
    }
};

}  // namespace sv
