/*
 * Feeds synthetic taps and touches to a headless 200 x 300 engine and checks how the display tree
 * answers: who hears a tap, what is drawn over what, and how texts, scroll views and sprites
 * measure and move. Each test builds its objects on the stage of a fresh engine, sends input by
 * screen point, and compares what the listeners recorded, in order, with the expected list. A
 * listener's return value steers the flow: true stops the tap there, false lets it go on to the
 * next taker.
 */
#include <vector>

#include "engine/scrollView.h"
#include "fixture.h"

using namespace eng;
using enginetest::EngineFixture;

namespace {
// Records which objects heard a tap, in order; `consume` decides whether each stops it.
struct TapLog {
    std::vector<std::string> heard;
    TapListener listener(const std::string& who, bool consume) {
        // The listener keeps a pointer to this log but its own copy of the name, so the log must
        // stay in place for as long as taps can arrive.
        return [this, who, consume](const TapEvent&) {
            heard.push_back(who);
            return consume;
        };
    }
};
} // namespace

TEST_F(EngineFixture, TapGoesToTheTopmostTakerAndStopsWhenConsumed) {
    Group& stage = engine->stage();
    TapLog log;
    auto bottom = newRect(stage, 100, 100, 80, 80);
    auto middle = newRect(stage, 100, 100, 80, 80);
    auto top = newRect(stage, 100, 100, 80, 80);
    bottom->onTap(log.listener("bottom", true));
    middle->onTap(log.listener("middle", true));
    top->onTap(log.listener("top", false)); // does not consume: it goes on below
    engine->tap(100, 100);
    // "bottom" is missing because "middle" returned true; the false from "top" only passed the tap
    // one step down.
    EXPECT_EQ(log.heard, (std::vector<std::string>{"top", "middle"}));
}

TEST_F(EngineFixture, HiddenTransparentAndListenerlessObjectsLetTapsThrough) {
    Group& stage = engine->stage();
    TapLog log;
    auto under = newRect(stage, 100, 100, 80, 80);
    under->onTap(log.listener("under", true));
    auto clear = newRect(stage, 100, 100, 80, 80);
    clear->alpha = 0;
    clear->onTap(log.listener("clear", true));
    auto hidden = newRect(stage, 100, 100, 80, 80);
    hidden->isVisible = false;
    hidden->onTap(log.listener("hidden", true));
    newRect(stage, 100, 100, 80, 80); // a cover without a handler
    auto group = newGroup(stage);
    group->alpha = 0; // a transparent group hides its children from taps too
    newRect(*group, 100, 100, 80, 80)->onTap(log.listener("inGroup", true));
    engine->tap(100, 100);
    // Each covering listener would have consumed the tap, so "under" alone in the log shows that
    // none of them was reached.
    EXPECT_EQ(log.heard, (std::vector<std::string>{"under"}));
}

TEST_F(EngineFixture, HitShapesFollowTransformsAndEdges) {
    Group& stage = engine->stage();
    struct Case {
        float x, y;
        bool circle, rect, rotated;
    };
    // The rim counts as a hit: (50,70) is exactly 20 from the centre. (65,65) is about 21.2 away,
    // so it misses although a 40 x 40 box would hold it.
    auto circle = newCircle(stage, 50, 50, 20);
    auto g = newGroup(stage);
    g->x = 150;
    g->y = 150;
    g->xScale = g->yScale = 2;
    // Positions are centres, so on screen this spans x 130 to 170 and y 140 to 160: (131,141) and
    // (169,159) are just inside, (172,150) just outside.
    auto rect = newRect(*g, 0, 0, 20, 10); // 40 x 20 on screen round (150,150)
    auto rotated = newRect(stage, 100, 250, 60, 10);
    // It turns about its centre and covers x 95 to 105, y 220 to 280. (100,225) hits only because
    // of the turn, and (120,250) would hit only without it.
    rotated->rotation = 90; // now 10 wide, 60 tall
    std::vector<std::string> heard;
    circle->onTap([&](const TapEvent&) { heard.push_back("circle"); return true; });
    rect->onTap([&](const TapEvent&) { heard.push_back("rect"); return true; });
    rotated->onTap([&](const TapEvent&) { heard.push_back("rotated"); return true; });
    const Case cases[] = {
        {50, 50, true, false, false},   {50, 70, true, false, false},  // on the rim
        {65, 65, false, false, false},  // inside the circle's box, outside the circle
        {131, 141, false, true, false}, {169, 159, false, true, false}, {172, 150, false, false, false},
        {100, 225, false, false, true}, {120, 250, false, false, false},
    };
    for (const auto& c : cases) {
        // The three listeners share this list, so it is emptied before each point.
        heard.clear();
        engine->tap(c.x, c.y);
        std::vector<std::string> want;
        if (c.circle) want.push_back("circle");
        if (c.rect) want.push_back("rect");
        if (c.rotated) want.push_back("rotated");
        EXPECT_EQ(heard, want) << c.x << "," << c.y;
    }
}

TEST_F(EngineFixture, GroupListenerHearsTapsOnItsChildrenAfterThem) {
    auto g = newGroup(engine->stage());
    auto child = newRect(*g, 60, 60, 40, 40);
    std::vector<std::string> heard;
    child->onTap([&](const TapEvent&) { heard.push_back("child"); return false; });
    g->onTap([&](const TapEvent&) { heard.push_back("group"); return true; });
    engine->tap(60, 60);
    // The child covers 40 to 80 both ways. A group has no area of its own to hit, so this tap adds
    // nothing to the list.
    engine->tap(150, 150); // outside every child
    EXPECT_EQ(heard, (std::vector<std::string>{"child", "group"}));
}

TEST_F(EngineFixture, FocusedObjectGetsLaterTouchPhases) {
    auto a = newRect(engine->stage(), 50, 50, 40, 40);
    std::vector<Phase> phases;
    a->onTouch([&](const TouchEvent& e) {
        phases.push_back(e.phase);
        // Focus is taken on Began, while the finger is still on the object; without it the Moved
        // and Ended at (190,290) would miss the box, which reaches only to 70.
        if (e.phase == Phase::Began) engine->setFocus(a);
        return true;
    });
    engine->touch(Phase::Began, 50, 50);
    engine->touch(Phase::Moved, 190, 290); // far off the object
    engine->touch(Phase::Ended, 190, 290);
    engine->touch(Phase::Moved, 190, 290); // focus is released at the end
    EXPECT_EQ(phases, (std::vector<Phase>{Phase::Began, Phase::Moved, Phase::Ended}));
}

TEST_F(EngineFixture, DrawOrderIsInsertionOrderAndCanBeChanged) {
    Group& stage = engine->stage();
    auto a = newRect(stage, 0, 0, 1, 1), b = newRect(stage, 0, 0, 1, 1), c = newRect(stage, 0, 0, 1, 1);
    auto order = [&] {
        std::string s;
        // Children are listed from back to front, so the last letter is the topmost object.
        for (auto& o : stage.children()) s += o == a ? "a" : o == b ? "b" : "c";
        return s;
    };
    EXPECT_EQ(order(), "abc");
    a->toFront();
    EXPECT_EQ(order(), "bca");
    c->toBack();
    EXPECT_EQ(order(), "cba");
    // The object is already a child, so inserting moves it instead of adding it twice: "cba"
    // without a is "cb", and index 1, counted from zero, gives "cab".
    stage.insert(1, a);
    EXPECT_EQ(order(), "cab");
    b->removeSelf();
    EXPECT_EQ(order(), "ca");
    // The test's own pointer keeps the object alive after it has left the stage, so it can still
    // be asked.
    EXPECT_TRUE(b->isRemoved());
}

TEST_F(EngineFixture, TextIsMeasuredAndWraps) {
    auto one = newText(engine->stage(), {.text = "Hello", .size = 20});
    auto wide = newText(engine->stage(), {.text = "Hello there, this is a longer line", .size = 20});
    auto boxed = newText(engine->stage(), {.text = "Hello there, this is a longer line", .size = 20, .width = 100});
    EXPECT_GT(one->width(), 20);
    EXPECT_GT(wide->width(), one->width());
    // A text given a width reports that width, not the length of its longest line. The other
    // checks are loose bounds, so they do not hang on exact font metrics.
    EXPECT_FLOAT_EQ(boxed->width(), 100);
    EXPECT_GT(boxed->height(), one->height() * 1.5f); // wrapped onto several lines
    one->setText("Hello, world");
    EXPECT_GT(one->width(), 40);
}

TEST_F(EngineFixture, ScrollViewDragsWithinItsContentAndSpringsBack) {
    Scheduler sched(engine->clock());
    // This scheduler belongs to the test, which has to step it by hand for the spring-back below.
    auto view = newScrollView(engine->stage(), sched, {.left = 0, .top = 50, .width = 200, .height = 100, .bottomPadding = 20});
    for (int i = 0; i < 10; ++i) newRect(view->content(), 100, 15 + i * 30.f, 180, 30); // 300 tall
    // 300 of rows plus 20 of padding, less the 100 that the viewport shows, leaves 220 to scroll.
    EXPECT_FLOAT_EQ(view->maxScroll(), 300 + 20 - 100);
    int rowTaps = 0;
    // Counts and consumes in one expression: the raised count is above zero, so it returns true.
    view->content().children()[0]->onTap([&](const TapEvent&) { return ++rowTaps > 0; });
    // The viewport starts at y 50, so screen y 65 is content y 15, the centre of the first row.
    engine->tap(100, 65); // the first row, through the scroll view
    EXPECT_EQ(rowTaps, 1);
    engine->touch(Phase::Began, 100, 140);
    engine->touch(Phase::Moved, 100, 40);
    engine->touch(Phase::Ended, 100, 40);
    // A finger moving up from 140 to 40 scrolls the content on by the same 100.
    EXPECT_FLOAT_EQ(view->scrollY(), 100);
    engine->touch(Phase::Began, 100, 140);
    engine->touch(Phase::Moved, 100, -400); // far past the end: it resists, then springs back
    engine->touch(Phase::Ended, 100, -400);
    // Must be read before the clock moves, as the steps below bring the view back to its limit.
    EXPECT_GT(view->scrollY(), view->maxScroll());
    for (int i = 0; i < 30; ++i) {
        // Time goes first, then the step, so that each step sees a new frame time.
        engine->clock().advance(Clock::kFrameMs);
        sched.step();
    }
    EXPECT_FLOAT_EQ(view->scrollY(), view->maxScroll());
    engine->tap(100, 200); // below the viewport: clipped away
    EXPECT_EQ(rowTaps, 1);
}

TEST_F(EngineFixture, SpriteLoopsForwardAndForthAndBack) {
    // Four frames in 400 ms are 100 ms each, so the loop is back at frame 0 at 400 ms.
    auto fwd = newSprite(engine->stage(), "sheet.png", 10, 4, 400, SheetLoop::Forward);
    // There and back takes six steps, 0 1 2 3 2 1, since neither end frame is repeated; 600 ms
    // again makes 100 ms a step.
    auto bounce = newSprite(engine->stage(), "sheet.png", 10, 4, 600, SheetLoop::Bounce);
    std::vector<int> f, b;
    for (double t = 0; t < 600; t += 100) {
        f.push_back(fwd->frameAt(t));
        b.push_back(bounce->frameAt(t));
    }
    EXPECT_EQ(f, (std::vector<int>{0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(b, (std::vector<int>{0, 1, 2, 3, 2, 1}));
}
