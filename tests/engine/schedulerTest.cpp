#include "fixture.h"

using namespace eng;

namespace {
struct Sched : ::testing::Test {
    Clock clock{0, 0};
    Scheduler sched{clock};
    // Whole frames, then what is left, as the engine advances.
    void run(double ms) {
        // The 1e-9 absorbs rounding from the repeated subtraction, so a span of whole frames does
        // not end in a stray extra step.
        for (; ms >= Clock::kFrameMs - 1e-9; ms -= Clock::kFrameMs) step(Clock::kFrameMs);
        if (ms > 1e-9) step(ms);
    }
    void step(double ms) {
        clock.advance(ms);
        sched.step();
    }
};
} // namespace

TEST_F(Sched, TimersFireAtTheFirstFrameAtOrPastTheirTime) {
    int once = 0, thrice = 0, forever = 0;
    sched.after(1000, [&] { ++once; });
    sched.every(100, [&] { ++thrice; }, 3);
    sched.every(250, [&] { ++forever; });
    run(990);
    EXPECT_EQ(once, 0);
    // 1010 ms in all: the 250 ms timer has passed 250, 500, 750 and 1000, while the limited one
    // stopped after its tick at 300.
    run(20);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(thrice, 3);
    EXPECT_EQ(forever, 4);
    run(2000);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(forever, 12);
}

TEST_F(Sched, CancelPauseAndResume) {
    int n = 0;
    Handle h = sched.every(100, [&] { ++n; });
    run(350);
    EXPECT_EQ(n, 3);
    h.pause();
    run(1000);
    EXPECT_EQ(n, 3);
    h.resume();
    // 110 ms covers those 50 but not the 150 to the tick after, so exactly one more is expected.
    run(110); // the next tick keeps its remaining 50 ms
    EXPECT_EQ(n, 4);
    h.cancel();
    run(1000);
    EXPECT_EQ(n, 4);
    EXPECT_FALSE(h.isActive());
}

TEST_F(Sched, ACallbackMayCancelItselfOrOthersAndAddWork) {
    int a = 0, b = 0, added = 0;
    // Declared first because the callback below captures it by reference; it is assigned before
    // any frame runs.
    Handle hb;
    Handle ha = sched.every(100, [&] {
        ++a;
        hb.cancel();
        sched.after(0, [&] { ++added; });
    });
    hb = sched.every(100, [&] { ++b; });
    run(100);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0); // cancelled by an earlier callback of the same frame
    EXPECT_EQ(added, 0); // new work starts next frame
    run(17);
    EXPECT_EQ(added, 1);
    ha.cancel();
}

TEST_F(Sched, TweenReachesItsTargetAndCompletes) {
    auto root = std::make_shared<Group>(nullptr);
    auto r = newRect(*root, 0, 0, 10, 10);
    bool done = false;
    sched.tween(r, {.x = 100.f, .alpha = 0.f, .width = 50.f, .time = 500, .delay = 100, .ease = Ease::InOutQuad,
                    .onComplete = [&] { done = true; }});
    run(100);
    EXPECT_NEAR(r->x, 0, 1e-3);
    // 350 ms less the 100 ms delay is half of the 500 ms, where InOutQuad is half way, at 50.
    run(250);
    EXPECT_NEAR(r->x, 50, 2.5);
    EXPECT_FALSE(done);
    run(300);
    EXPECT_FLOAT_EQ(r->x, 100);
    EXPECT_FLOAT_EQ(r->alpha, 0);
    EXPECT_FLOAT_EQ(r->width(), 50);
    EXPECT_TRUE(done);
}

TEST_F(Sched, TweenOnARemovedTargetEndsSilently) {
    auto root = std::make_shared<Group>(nullptr);
    auto r = newRect(*root, 0, 0, 10, 10);
    bool done = false;
    Handle h = sched.tween(r, {.x = 100.f, .time = 500, .onComplete = [&] { done = true; }});
    run(100);
    const float stopped = r->x;
    r->removeSelf(); // the game may still hold the object
    run(1000);
    EXPECT_FLOAT_EQ(r->x, stopped);
    EXPECT_FALSE(done);
    EXPECT_FALSE(h.isActive());
    // and a target that is gone altogether
    auto gone = newRect(*root, 0, 0, 10, 10);
    sched.tween(gone, {.x = 5.f, .time = 100, .onComplete = [&] { done = true; }});
    gone->removeSelf();
    gone.reset();
    run(200);
    EXPECT_FALSE(done);
}

TEST_F(Sched, TweenFromStartsAtTheGivenValues) {
    auto root = std::make_shared<Group>(nullptr);
    auto r = newRect(*root, 40, 0, 10, 10);
    sched.tweenFrom(r, {.x = 0.f, .time = 100});
    // At 17 of 100 ms, x below 20 shows that it began at 0 and not at the rectangle's own 40,
    // which is where it ends.
    run(17);
    EXPECT_LT(r->x, 20);
    run(200);
    EXPECT_FLOAT_EQ(r->x, 40);
}

// What an object starts through its own Tasks ends with it: a timer, a repeating one, a tween's
// completion and a frame listener all stop, also after some already ran and the list was pruned.
TEST_F(Sched, AnObjectsOwnTasksGoWithIt) {
    int calls = 0;
    auto target = std::make_shared<Rect>(5.f, 5.f);
    {
        Tasks own(sched);
        for (int i = 0; i < 100; ++i) own.after(10, [&] { ++calls; });  // finished ones are pruned as it grows
        run(20);
        ASSERT_EQ(calls, 100);
        own.after(500, [&] { ++calls; });
        own.every(100, [&] { ++calls; });
        own.tween(target, {.x = 50.f, .time = 300, .onComplete = [&] { ++calls; }});
        own.onFrame([&](double) { ++calls; });
        EXPECT_EQ(own.liveCount(), 4u);
    }
    EXPECT_EQ(sched.liveCount(), 0u);
    run(1000);
    EXPECT_EQ(calls, 100);

    // Moving work into a Tasks cancels what it held, and the moved work is its own from then on
    // (cancelled here from inside its callback).
    Tasks a(sched), b(sched);
    a.every(100, [&] { ++calls; });
    b.every(100, [&] { a.cancelAll(); });
    a = std::move(b);
    run(1000);
    EXPECT_EQ(calls, 100);
    EXPECT_EQ(sched.liveCount(), 0u);
}
