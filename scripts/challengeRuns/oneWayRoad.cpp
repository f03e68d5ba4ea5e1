/*
 * Sets up a round of 25 seeded words and supplies its two seeds. The constructor passes the rules
 * to the base class, and `loaded` later seeds the words and stores the date seed that the rules
 * read through a callback.
 */
#include "scripts/challengeRuns/oneWayRoad.h"

#include "engine/engine.h"
#include "round/roundLook.h"
#include "round/seededRandom.h"
#include "scripts/leanRound.h"
#include "scripts/navigation.h"

namespace quill {

OneWayRoad::OneWayRoad(App& app) : RoundScene(app, settings(this)) {}

// Runs before this object's own members are initialised, so `self` may only be stored here, not
// read.
qround::ModeSettings OneWayRoad::settings(OneWayRoad* self) {
    qround::ModeSettings m = leanSettings();
    m.drawRule = qround::DrawRule::PreDrawnSeeded;
    m.preDrawCount = 25;
    // Counts up from 0 across the whole run; a new word doesn't restart it.
    m.clockRule = {.start = 0, .step = +1, .resetEachWord = false};
    m.endRule = {.allSolved = true};
    m.showsScoreLine = false;
    m.wordsOutOf = 25;
    m.shuffleSeed = qround::ShuffleSeed::Fixed;
    // Reads the seed when asked, so it gets the value set by `loaded`, not the one at
    // construction.
    m.fixedShuffleSeed = [self] { return self->dateSeed_; };
    m.title = "One Way Road Challenge";
    setScreenNames(m, scene::kOneWayRoad);
    m.exitButton = {.label = "Continue", .scene = scene::kChallengesMenu, .effect = eng::Effect::Fade};
    m.look = [] { return qround::leanLook({.skip = false, .letterFolder = "Letters"}); };
    return m;
}

void OneWayRoad::loaded() {
    // The words come from seed 21 for every player on every day; the bank order from today's date.
    const auto d = engine().clock().utc();
    g().myDate = {std::to_string(d.year), App::formatNumber(d.month), App::formatNumber(d.day)};
    // Uses the UTC date, so players in different time zones get the same seed at the same moment.
    dateSeed_ = qround::dateProductSeed(d.year, d.month, d.day);
    round().seedWith(21);
}

} // namespace quill
