/*
 * Drives scene changes through a running engine and checks what each change creates, stops and
 * frees. Scenes are registered by name, entered with gotoScene, and simulated time moves on only
 * through engine->advance, in milliseconds. Load and build run inside the gotoScene call, while
 * the old scene leaves later, after 50 ms or at the end of an effect. Tests therefore advance
 * between changes, because a change asked for during an effect is refused.
 */
#include "fixture.h"

using namespace eng;
using enginetest::EngineFixture;
using enginetest::LambdaScene;

TEST_F(EngineFixture, ChangeRunsSetUpAndBuilderAtOnceAndFreesTheOldSceneAfterTheFade) {
    auto* a = addScene("a");
    auto* b = addScene("b");
    // Weak, so the test can watch the object's lifetime without prolonging it.
    std::weak_ptr<DisplayObject> aObj;
    a->onBuild = [&](LambdaScene&, Group& v) { aObj = newRect(v, 10, 10, 5, 5); };
    ASSERT_TRUE(engine->scenes().gotoScene("a"));
    engine->advance(100);
    ASSERT_TRUE(engine->scenes().gotoScene("b", "fade"));
    EXPECT_EQ(b->loads, 1); // inside the change call
    EXPECT_EQ(b->builds, 1);
    EXPECT_EQ(engine->scenes().current(), "b");
    engine->advance(300);
    EXPECT_FALSE(aObj.expired()); // still there mid-fade
    // 450 ms in total since the change, by which time the fade must have ended and released the
    // old scene.
    engine->advance(150);
    EXPECT_TRUE(aObj.expired());
    EXPECT_FALSE(engine->scenes().isTransitioning());
}

TEST_F(EngineFixture, PendingTimersAndTweensOfALeftSceneNeverFire) {
    auto* a = addScene("a");
    addScene("b");
    int fired = 0;
    a->onBuild = [&](LambdaScene& s, Group& v) {
        s.sched().after(300, [&] { ++fired; });
        s.sched().every(100, [&] { ++fired; });
        auto r = newRect(v, 0, 0, 5, 5);
        s.sched().tween(r, {.x = 50.f, .time = 2000, .onComplete = [&] { ++fired; }});
    };
    engine->scenes().gotoScene("a");
    // Stops short of the first 100 ms tick. The swap then falls at about 60 + 50 = 110 ms, so that
    // one tick may still run, but the 300 ms timer and the 2000 ms tween may not.
    engine->advance(60);
    const int before = fired;
    engine->scenes().gotoScene("b"); // no effect: the swap after 50 ms
    engine->advance(5000);
    EXPECT_LE(fired, before + 1); // at most the 100 ms tick inside the 50 ms swap window
    const int after = fired;
    // A surviving repeating timer would add about 50 calls here.
    engine->advance(5000);
    EXPECT_EQ(fired, after);
}

TEST_F(EngineFixture, ChangeDuringAnEffectIsIgnoredAndTouchesAreSwallowed) {
    addScene("a");
    auto* b = addScene("b");
    auto* c = addScene("c");
    int taps = 0;
    engine->scenes().gotoScene("a");
    engine->advance(100);
    auto button = newRect(engine->stage(), 100, 100, 200, 300);
    button->onTap([&](const TapEvent&) { return ++taps > 0; });
    ASSERT_TRUE(engine->scenes().gotoScene("b", "moveFromRight"));
    engine->advance(100);
    EXPECT_FALSE(engine->scenes().gotoScene("c", "fade"));
    // A load count of zero shows that the refused change never reached the scene, since an
    // accepted one loads it before returning.
    EXPECT_EQ(c->loads, 0);
    engine->tap(100, 100);
    EXPECT_EQ(taps, 0);
    engine->advance(500);
    EXPECT_EQ(engine->scenes().current(), "b");
    EXPECT_EQ(b->builds, 1);
    EXPECT_TRUE(engine->scenes().gotoScene("c"));
}

TEST_F(EngineFixture, RebuildingTheShownSceneSkipsItsSetUp) {
    auto* a = addScene("a");
    engine->scenes().gotoScene("a");
    engine->advance(100);
    engine->scenes().gotoScene("a");
    engine->advance(100);
    EXPECT_EQ(a->loads, 1);
    EXPECT_EQ(a->builds, 2);
    EXPECT_EQ(engine->stage().numChildren(), 1u); // the first visit's group is gone
}

// A scene entered again onto itself is one object for both visits: whatever effect the change
// plays, the old visit's timers and tweens stop at the change, so none reaches the new visit's state.
TEST_F(EngineFixture, ARebuildStopsTheOldVisitsWorkAtTheChange) {
    auto* a = addScene("a");
    int oldVisit = 0, visits = 0;
    a->onBuild = [&](LambdaScene& s, Group& v) {
        const int visit = ++visits;
        auto r = newRect(v, 0, 0, 5, 5);
        // `visit` is copied because it dies with the builder call, while `visits` is read live. In
        // visit 1 the test is 1 < 1 and adds 0; after a rebuild a leftover callback would see 1 <
        // 2 and add 1.
        s.sched().every(100, [&, visit] { oldVisit += visit < visits; });
        s.sched().tween(r, {.x = 50.f, .time = 2000, .onComplete = [&, visit] { oldVisit += visit < visits; }});
    };
    for (const char* effect : {"", "fade", "moveFromRight"}) {
        SCOPED_TRACE(effect);
        engine->scenes().gotoScene("a");
        // Half of the tween's 2000 ms, so it is still pending at the rebuild; the 3000 ms that
        // follow would let it complete if it survived.
        engine->advance(1000);
        ASSERT_TRUE(engine->scenes().gotoScene("a", effect));
        engine->advance(3000);
        EXPECT_EQ(oldVisit, 0);
    }
}

TEST_F(EngineFixture, UnknownSceneChangesNothing) {
    addScene("a");
    engine->scenes().gotoScene("a");
    engine->advance(100);
    EXPECT_FALSE(engine->scenes().gotoScene("nowhere", "fade"));
    EXPECT_EQ(engine->scenes().current(), "a");
    EXPECT_FALSE(engine->scenes().isTransitioning());
}

TEST_F(EngineFixture, StrayStageObjectsAreAdoptedByTheSceneOfTheirTime) {
    auto* a = addScene("a");
    auto* b = addScene("b");
    std::weak_ptr<DisplayObject> madeWhileA, madeWhileBuildingB;
    a->onBuild = [&](LambdaScene&, Group&) {};
    b->onBuild = [&](LambdaScene&, Group&) { madeWhileBuildingB = newRect(engine->stage(), 0, 0, 1, 1); };
    engine->scenes().gotoScene("a");
    engine->advance(100);
    madeWhileA = newRect(engine->stage(), 0, 0, 1, 1);
    engine->scenes().gotoScene("b");
    engine->advance(100);
    EXPECT_TRUE(madeWhileA.expired());            // went with scene a
    // Must be an ASSERT, as the next line dereferences the locked pointer.
    ASSERT_FALSE(madeWhileBuildingB.expired());   // belongs to b now
    EXPECT_EQ(madeWhileBuildingB.lock()->parent()->name, "b");
}

TEST_F(EngineFixture, SetUpValuesLiveOnBetweenVisits) {
    struct Counter : Scene {
        int visits = 0;
        int notReassigned = 0;
        void load() override { ++visits; }
        void build(Group&) override { ++notReassigned; }
    };
    auto s = std::make_unique<Counter>();
    // Taken before the move, which empties `s`; the scene list owns the object from then on.
    auto* raw = s.get();
    engine->scenes().add("counter", std::move(s));
    addScene("other");
    for (int i = 0; i < 3; ++i) {
        engine->scenes().gotoScene("counter");
        engine->advance(100);
        // Leaving in each round makes the next entry a real visit; going straight back to the
        // shown scene would skip load and leave `visits` at 1.
        engine->scenes().gotoScene("other");
        engine->advance(100);
    }
    EXPECT_EQ(raw->visits, 3);
    EXPECT_EQ(raw->notReassigned, 3);
}
