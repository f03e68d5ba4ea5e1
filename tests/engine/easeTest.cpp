/*
 * Checks the easing curves by value: ends, a few hand-worked points, and that none turns back on
 * its way.
 */
#include <gtest/gtest.h>

#include "engine/ease.h"

using eng::Ease;

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // OutInSine is taken as the last curve; one added after it is tested only if this bound moves,
    // here and below.
    for (int i = 0; i <= static_cast<int>(Ease::OutInSine); ++i) {
        const auto e = static_cast<Ease>(i);
        EXPECT_FLOAT_EQ(eng::ease(e, 0.f), 0.f) << i;
        EXPECT_FLOAT_EQ(eng::ease(e, 1.f), 1.f) << i;
        // Times outside 0 to 1 are held at the nearer end.
        EXPECT_FLOAT_EQ(eng::ease(e, -1.f), 0.f) << i;
        EXPECT_FLOAT_EQ(eng::ease(e, 2.f), 1.f) << i;
    }
}

TEST(Ease, MidpointsAndShapes) {
    struct Case {
        Ease e;
        float t, want;
    };
    // InOutQuad at 0.25 is 2 x 0.0625 = 0.125; OutInQuad there is half of OutQuad at 0.5, 0.375.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},    {Ease::InQuad, 0.5f, 0.25f},      {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.5f, 0.5f},   {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::OutInQuad, 0.25f, 0.375f},
        {Ease::OutInQuad, 0.5f, 0.5f},   {Ease::InCubic, 0.5f, 0.125f},    {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.5f, 0.5f},  {Ease::InExpo, 0.5f, 0.03125f},   {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.5f, 0.5f},   {Ease::OutInExpo, 0.5f, 0.5f},
    };
    for (const auto& c : cases) EXPECT_NEAR(eng::ease(c.e, c.t), c.want, 1e-5f) << static_cast<int>(c.e) << " " << c.t;
}

TEST(Ease, CurvesNeverRunBackwards) {
    for (int i = 0; i <= static_cast<int>(Ease::OutInSine); ++i) {
        float last = 0;
        for (int k = 1; k <= 100; ++k) {
            const float v = eng::ease(static_cast<Ease>(i), k / 100.f);
            // The small slack forgives float rounding on flat stretches.
            EXPECT_GE(v + 1e-6f, last) << i << " at " << k;
            last = v;
        }
    }
}
