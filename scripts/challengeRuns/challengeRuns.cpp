/*
 * Builds the rule sets of the challenge runs and the scenes that play them. Each settings function
 * starts from challengeBase or from Hell's settings and overwrites what differs, so a change to
 * Hell also reaches Obscure and Enigma unless they set that field themselves. The make functions
 * pass settings and a completion test to a run scene, which adds the shared ending through
 * ChallengeEnding::configure. CrossWord and Combo have scene classes of their own: one moves the
 * info objects after the build, the other swaps in newly drawn rules before it.
 */
#include "scripts/challengeRuns/challengeRuns.h"

#include <algorithm>
#include <cstring>

#include "engine/engine.h"
#include "platform/services.h"
#include "records/records.h"
#include "round/roundLook.h"
#include "round/wordLists.h"
#include "scripts/challengeRuns/crossBoard.h"

namespace quill::challenges {

using qround::Judgement;
using qround::RoundContext;
using qround::Verdict;

namespace {

// A notch moves only the top row of a run, and less than the main modes'.
constexpr qround::NotchShift kRunNotch{.topRow = 1.f / 25, .info = 0, .help = 0};

// What every challenge run shares with Hell: no score, a words line out of ten, the round's praise
// and rejections, and none of the main modes' statistics.
qround::ModeSettings challengeBase() {
    qround::ModeSettings m;
    m.wordSource = qround::WordSource::GameDictionary;
    m.drawRule = qround::DrawRule::UniformPool;
    m.scoreRule = qround::ScoreRule::None;
    m.showsScoreLine = false;
    m.wordsOutOf = 10;
    m.lateSolveSlot = 0;
    m.row.countsOtherValidWords = false;
    m.look = [] { return qround::themedLook({.notch = kRunNotch}); };
    m.praise = {"Fantastic!", "Great!", "Good Job!", "Correct!", "You're on a roll!"};
    m.rejection = {"Nope!", "Try Again!", "Not Quite!", "Keep Trying!"};
    return m;
}

} // namespace

bool startsWithRareLetter(const std::string& upperWord) {
    // An empty word has to be ruled out first: its [0] is the terminating zero, which strchr finds
    // at the end of kRareLetters, so it would pass as rare. The letters are capitals, so a
    // lower-case word fails.
    return !upperWord.empty() && std::strchr(kRareLetters, upperWord[0]) != nullptr;
}

qround::ModeSettings hellSettings() {
    qround::ModeSettings m = challengeBase();
    // With 8 s left, a solve gives 18, a wrong word after it 13 and a skip 11.
    m.clockRule = {.start = 15, .step = -1, .resetEachWord = false, .onAccept = 10, .onReject = -5, .onSkip = -2};
    m.endRule = {.clockOut = true, .wordsToWin = 10};
    m.backdrop = qround::Backdrop::ThemeColour;
    return m;
}

qround::ModeSettings obscureSettings() {
    qround::ModeSettings m = hellSettings();
    m.wordSource = qround::WordSource::ObscureList;
    m.refillsPool = true;
    m.look = [] { return qround::themedLook(); };  // Obscure moves as the main modes do
    // The whole rule is replaced, not just its start, so Hell's +10, -5 and -2 do not carry over.
    // The end rule below is replaced in the same way.
    m.clockRule = {.start = 300, .step = -1, .resetEachWord = false};
    m.endRule = {.clockZero = true, .wordsToWin = 10};
    m.backdrop = qround::Backdrop::TintedHolidays;
    // A list word with a common first letter can only be skipped: the rule refuses even the target.
    m.row.judgesTarget = true;
    m.judge = [](RoundContext& r, const std::string& guess) {
        const std::string up = qround::toUpperWord(guess);
        const bool valid = r.isValidWord(guess);
        // Looked up before the guess is added to the list; the other way round, no word would ever
        // be fresh.
        const bool fresh = !qround::usedWord(r.state.word.usedWords, up);
        r.state.word.usedWords.push_back(up);
        if (!valid) return Judgement{.verdict = Verdict::Wrong};
        if (startsWithRareLetter(up)) return Judgement{.verdict = Verdict::Solved};
        // Counts a valid word refused for its first letter, once per word and not for the target:
        // a first "TABLE" adds 1, a second adds nothing. The table is only changed in memory here;
        // the ending's end step saves it, after a failed run too.
        if (fresh && up != qround::toUpperWord(r.state.word.choseWord)) {
            auto& st = r.statTable();
            st.set(rec::stats::numNotRightClose, rec::statEntry(st, rec::stats::numNotRightClose) + 1);
        }
        return Judgement{.verdict = Verdict::Refused, .message = kRareLetterMessage};
    };
    return m;
}

qround::ModeSettings enigmaSettings() {
    qround::ModeSettings m = hellSettings();
    m.drawRule = qround::DrawRule::PreDrawnSeeded;
    m.preDrawCount = 10;
    m.seedFromClock = true;
    m.shuffleSeed = qround::ShuffleSeed::DateProduct;
    m.blankRule.counts = {4};
    m.clockRule = {.start = 600, .step = -1, .resetEachWord = false};
    // Replaces Hell's end rule, so the win is no longer a count of ten but every drawn word
    // solved.
    m.endRule = {.clockZero = true, .allSolved = true};
    m.skipRule.click = false;
    m.xRule.clearsPause = false;
    m.watchesPause = true;
    m.row.showsSolvingWord = true;
    // The target or a dictionary word solves; a word only the undrawn pool knows is turned away
    // without a word, so the tiles simply come back.
    m.judge = [](RoundContext& r, const std::string& guess) {
        // The dictionary is asked first because a word may be in the pool as well; with the tests
        // swapped, such a word would be refused instead of solved.
        if (r.isDictionaryWord(guess)) return Judgement{.verdict = Verdict::Solved};
        if (r.isPoolWord(guess)) return Judgement{.verdict = Verdict::Refused, .sound = false};
        return Judgement{.verdict = Verdict::Wrong};
    };
    return m;
}

qround::ModeSettings comboSettings(const ComboRules& r) {
    qround::ModeSettings m = challengeBase();
    m.drawRule = qround::DrawRule::PreDrawnSeeded;
    // Ten words to solve draw 50 targets. The floor of 1 keeps a zero or negative count from
    // giving an empty draw or, once cast to size_t, a huge one.
    m.preDrawCount = 5 * std::size_t(std::max(1, r.words));
    m.preDrawWraps = false;
    m.seedFromClock = true;
    m.shuffleSeed = qround::ShuffleSeed::DateProduct;
    m.blankRule.counts = {std::clamp(r.blanks, 1, 3) + 1};
    m.wordsOutOf = 0;
    // The count is copied into the lambda because the settings outlive the rules they came from:
    // ComboRun's constructor passes a temporary.
    m.look = [left = r.words] { return qround::themedLook({.notch = kRunNotch, .wordsLeftFrom = left}); };
    m.praise = {"Fantastic!", "Great!", "Good Job!", "Correct!"};
    m.wrongSound = false;
    m.xRule = {.click = false, .clearsPause = false};
    m.watchesPause = true;
    m.livesRule.mendAfter = 5;
    m.livesRule.missResetsCount = false;
    m.livesRule.countsWithoutHearts = true;
    // Clock 1 starts from numSeconds, 2 and 3 from the short timeReset. Clock 2 goes back to that
    // start on a solve; clock 3 adds to what is left, so a start of 20 and an increment of 15 turn
    // 6 s left into 21. The handicap switch adds its penalties to this rule, so it has to come
    // after this assignment.
    m.clockRule = {.start = r.clock == 1 ? r.numSeconds : r.timeReset, .step = -1, .resetEachWord = false};
    m.clockRule.floorAtZero = true;
    m.clockRule.resetOnAccept = r.clock == 2;
    if (r.clock == 3) m.clockRule.onAccept = r.incrementTime;
    switch (r.handicap) {
    case 1:
        m.livesRule.hearts = 3;
        m.skipRule.cost = qround::SkipCost::BreaksHeart;
        break;
    case 2: m.skipRule.shown = false; break;
    // Handicap 3 lands here. The two texts spell out the -5 and -2 set beside them, so change them
    // together.
    default:
        m.clockRule.onReject = -5;
        m.clockRule.onSkip = -2;
        m.rejectionSuffix = " -5s";
        m.skipRule.message = "Skip! -2 Seconds";
        break;
    }
    m.endRule = {.clockZero = true, .heartsGone = true, .wordsToWin = r.words};
    return m;
}

qround::ModeSettings sandBoxSettings() {
    qround::ModeSettings m = challengeBase();
    m.wordSource = qround::WordSource::BuiltinList;
    m.drawRule = qround::DrawRule::PreDrawnSeeded;
    m.preDrawCount = 10;
    m.seedFromClock = true;
    m.shuffleSeed = qround::ShuffleSeed::DateProduct;
    m.blankRule.counts = {5};
    m.row.tilesAllDrawn = true;
    // The slot's word is never shown or compared: only the list decides.
    m.row.judgesTarget = true;
    m.judge = [](RoundContext& r, const std::string& guess) {
        return Judgement{.verdict = r.isDictionaryWord(guess) ? Verdict::Solved : Verdict::Wrong};
    };
    m.row.listsSolvedWords = true;
    m.results.attemptsText = "NA";
    m.clockRule = {.start = 300, .step = -1, .resetEachWord = false};
    // The 10 has to agree with tenWordsSolved, the test makeSandBox passes: with 8 here, a run won
    // at eight words would still end as failed.
    m.endRule = {.clockZero = true, .allSolved = true, .wordsToWin = 10};
    m.backdrop = qround::Backdrop::ThemeColour;
    m.watchesPause = true;
    m.xRule.clearsPause = false;
    return m;
}

qround::ModeSettings crossWordSettings() {
    qround::ModeSettings m = challengeBase();
    m.wordSource = qround::WordSource::Custom;
    m.board = [] { return std::make_unique<CrossBoard>(); };
    m.clockRule = {.start = 600, .step = -1, .resetEachWord = false};
    m.endRule = {.clockZero = true, .wordsToWin = 5};
    m.wordsOutOf = 5;
    m.backdrop = qround::Backdrop::ThemeColour;
    // A tick end clears the bank at once; after the X the tiles stay, dead, under the curtain.
    m.clockEndEvents = [](RoundContext& r) { r.removeTiles(); };
    return m;
}

// Completion follows the round's own win, as the end rule asks for 5 and the ten-word test would
// not fit.
CrossWordRun::CrossWordRun(App& app)
    : ChallengeRunScene(app, Run::CrossWord, crossWordSettings(), [](RoundContext& r) { return r.won(); }) {}

void CrossWordRun::afterBuild() {
    const auto& layout = app().screen();
    // The same share of the height that the look moves the top row by, so the board is laid out
    // for the shifted row: 100 px on a notched screen 2500 high, 0 without a notch.
    const float drop = layout.profile.isNotched ? float(layout.geometry.screenHeight) * kRunNotch.topRow : 0;
    const CrossGeometry c = crossGeometry(layout, crossCellSize(app(), layout), drop);
    const qround::LookObjects& look = round().lookObjects();
    if (const auto& panel = look.infoPanel) {
        panel->x = c.info.x;
        panel->y = c.info.y;
        panel->setWidth(c.infoWidth);
        panel->setHeight(c.infoHeight);
    }
    if (look.clockLine && look.wordsLine) {
        // The two lines sit one line height apart around the panel's y: at 400 with a height of 40
        // they go to 380 and 420.
        const float lineH = look.clockLine->height();
        look.clockLine->x = look.wordsLine->x = c.info.x;
        look.clockLine->y = c.info.y - lineH / 2;
        look.wordsLine->y = c.info.y + lineH / 2;
    }
    if (const auto& help = look.helpLine) {
        help->x = c.help.x;
        help->y = c.help.y;
    }
}

// The default rules only serve to construct the round; beforeBuild replaces them.
ComboRun::ComboRun(App& app) : ChallengeRunScene(app, Run::Combo, comboSettings({}), [](RoundContext& r) { return r.won(); }) {}

void ComboRun::beforeBuild() {
    const auto& d = g().myDecided;
    // Back to the defaults first, so without exactly three decided values handicap, blanks and
    // clock are all 1.
    rules_ = {};
    if (d.size() == 3) {
        rules_.handicap = std::clamp(d[0], 1, 3);
        rules_.blanks = std::clamp(d[1], 1, 3);
        rules_.clock = std::clamp(d[2], 1, 3);
    }
    if (g().wordComplete > 0) rules_.words = g().wordComplete;
    auto& rng = app().services().random();
    // Seeded with whole seconds, so two entries within the same second draw the same times. All
    // three times are drawn whichever clock is in play, and each range's upper bound has to match
    // the size of its array.
    rng.seed(uint64_t(engine().clock().epochSeconds()));
    rules_.numSeconds = kComboSeconds[size_t(rng.range(1, 4) - 1)];
    rules_.timeReset = kComboResetSeconds[size_t(rng.range(1, 4) - 1)];
    rules_.incrementTime = kComboIncrementSeconds[size_t(rng.range(1, 3) - 1)];
    // Has to go through configure again: bare Combo settings would lose the title, the exit, the
    // coin rule and the end step.
    round().reconfigure(ChallengeEnding::configure(&ending(), Run::Combo, comboSettings(rules_)));
}

std::unique_ptr<eng::Scene> makeCrossWord(App& app) { return std::make_unique<CrossWordRun>(app); }
std::unique_ptr<eng::Scene> makeCombo(App& app) { return std::make_unique<ComboRun>(app); }
std::unique_ptr<eng::Scene> makeSandBox(App& app) {
    return std::make_unique<ChallengeRunScene>(app, Run::SandBox, sandBoxSettings(), tenWordsSolved);
}

std::unique_ptr<eng::Scene> makeHell(App& app) {
    return std::make_unique<ChallengeRunScene>(app, Run::Hell, hellSettings(), tenWordsSolved);
}
std::unique_ptr<eng::Scene> makeObscure(App& app) {
    return std::make_unique<ChallengeRunScene>(app, Run::Obscure, obscureSettings(), tenWordsSolved);
}
std::unique_ptr<eng::Scene> makeEnigma(App& app) {
    return std::make_unique<ChallengeRunScene>(app, Run::Enigma, enigmaSettings(), [](RoundContext& r) { return r.won(); });
}

} // namespace quill::challenges
