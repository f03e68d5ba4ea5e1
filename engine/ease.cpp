/*
 * Derives the eased curves from four "in" shapes by mirroring and joining them, after clamping
 * progress and settling the end point and the linear case.
 */
#include "engine/ease.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

constexpr float kPi = 3.14159265358979f;

float inQuad(float t) { return t * t; }
float inCubic(float t) { return t * t * t; }
// The plain 2^(10(t-1)) curve misses 0 by ~0.001; pin the end points exactly.
float inExpo(float t) { return t <= 0.f ? 0.f : std::pow(2.f, 10.f * (t - 1.f)); }
float inSine(float t) { return 1.f - std::cos(t * kPi / 2.f); }

using Curve = float (*)(float);

float out(Curve c, float t) { return 1.f - c(1.f - t); }
float inOut(Curve c, float t) { return t < 0.5f ? c(2.f * t) / 2.f : 1.f - c(2.f - 2.f * t) / 2.f; }
// With inQuad, t = 0.75 gives 0.5 + 0.25 / 2 = 0.625.
float outIn(Curve c, float t) { return t < 0.5f ? out(c, 2.f * t) / 2.f : 0.5f + c(2.f * t - 1.f) / 2.f; }

float family(Curve c, int variant, float t) {
    switch (variant) {
    case 0: return c(t);
    case 1: return out(c, t);
    case 2: return inOut(c, t);
    default: return outIn(c, t);
    }
}

} // namespace

float ease(Ease e, float t) {
    t = std::clamp(t, 0.f, 1.f);
    if (t >= 1.f) return 1.f;
    const int i = static_cast<int>(e);
    if (i == 0) return t;
    // The order must follow the enum, four variants to a shape: OutCubic is 6, so 5 / 4 = 1 picks
    // inCubic and 5 % 4 = 1 picks out.
    static constexpr Curve kCurves[] = {inQuad, inCubic, inExpo, inSine};
    return family(kCurves[(i - 1) / 4], (i - 1) % 4, t);
}

} // namespace eng
