/*
 * Plays one word game on a scene. Loading reads the word lists and saved settings, and building
 * then makes the screen, deals the first set and starts a one-second tick, so the load has to come
 * first. A tapped tile flies to the next blank; filling the last blank has the board judge the
 * letters, and after a second a solve leads to the next deal while a miss sends the tiles home.
 * state_ and set_ hold the game and the set in play, and the mode's settings, board and look
 * supply the rules and the drawing. Game timing runs on steps_, which can be paused, while tweens
 * and screen delays run on the scene's scheduler. An end rule met on a tick, a lack of words and
 * the X button lead to killClock.
 */
#include "round/wordRound.h"

#include <algorithm>
#include <iostream>

#include "engine/engine.h"
#include "platform/services.h"
#include "records/records.h"
#include "round/builtinWords.h"
#include "round/coinBanner.h"
#include "round/hearts.h"
#include "round/results.h"
#include "round/tileCell.h"
#include "round/wordRow.h"

namespace qround {

namespace {

const std::string kClick = "soundFx/Button 5.mp3";
const std::string kWrong = "soundFx/Wrong 5.mp3";
const std::array<std::string, 3> kCorrect = {"soundFx/Right 2.mp3", "soundFx/Right 4.mp3", "soundFx/Right 5.mp3"};

} // namespace

WordRound::WordRound(quill::GameScene& scene, ModeSettings settings)
    : scene_(scene), settings_(std::move(settings)), steps_(scene.app().engine().clock()) {}
WordRound::~WordRound() = default;


// ---------------------------------------------------------------- load

void WordRound::load() {
    auto& eng = scene_.engine();
    auto& services = app().services();
    // Geometry first, before anything else of the screen.
    const ScreenLayout& screen = scene_.app().layoutScreen(settings_.profileTable);
    // Two sources of chance: the shared service generator, and this round's own `seeded`, used
    // when the draws must be repeatable. A pre-drawn mode that does not ask for a clock seed
    // leaves both untouched here.
    if (settings_.drawRule != DrawRule::PreDrawnSeeded) services.random().seed(uint64_t(eng.clock().epochSeconds()));
    else if (settings_.seedFromClock) seeded = SeededGenerator(eng.clock().epochSeconds());
    if (settings_.shuffleSeed == ShuffleSeed::DateProduct) {
        // Taken once a visit: a run across midnight keeps the day it started on.
        const eng::DateTime d = eng.clock().utc();
        g().myDate = {std::to_string(d.year), quill::App::formatNumber(d.month), quill::App::formatNumber(d.day)};
        dateSeed_ = dateProductSeed(d.year, d.month, d.day);
        g().rSeed = static_cast<long long>(dateSeed_);
    }
    g().testAmazon = targetStore() == "amazon";
    g().currentScreen = settings_.screenTag;

    // build() dereferences themeTable_ under this same flag, so the tables have to be read before
    // the screen is made.
    if (settings_.keepsRecords) {
        auto& records = app().records();
        themeTable_ = records.read(rec::keys::themeTable);
        settingsTable_ = records.read(rec::keys::settingsTable);
        g().isNightMode = settingsTable_->flag(rec::settings::nightMode, false);
        g().isSoundFxOn = settingsTable_->flag(rec::settings::soundFx, true);
        g().isMusicOn = settingsTable_->flag(rec::settings::music, true);
        achTable_ = records.achTable();
        statTable_ = records.statTable(rec::stats::menuFillLength);
    }

    if (settings_.loadsAds) {
        // The profile of this load also picks the ad units.
        const auto& units = services.config().adUnits(screen.profile.swizz);
        // The ads service belongs to the app, not to this round, so a second visit finds it
        // initialised and only loads a new interstitial.
        if (!services.ads().isInitialised()) services.ads().init(units.appId, [](const plat::AdEvent&) {});
        services.ads().load("interstitial", units.interstitial);
    }

    const auto wordsDir = eng.resources();
    // An empty list is logged and the load goes on; a game that then has nothing to deal is ended
    // by build().
    dictTable = buildDictionary(wordsDir);
    if (dictTable.empty()) std::cerr << "word round: no words in " << fiveWordListFile << "\n";
    // The built-in and custom sources leave gameDictTable alone, since sourceWords() gets their
    // words without it.
    if (settings_.wordSource == WordSource::GameDictionary) {
        gameDictTable = buildGameDictionary(wordsDir);
        if (gameDictTable.empty()) std::cerr << "word round: no words in " << gameDictionaryFile << "\n";
    } else if (settings_.wordSource == WordSource::ObscureList) {
        gameDictTable = WordList(buildObscureList(wordsDir));
    }
}

std::string WordRound::targetStore() const { return scene_.app().services().system().targetStore(); }

// ---------------------------------------------------------------- build

void WordRound::build(eng::Group& view) {
    view_ = &view;
    const float W = float(layout().geometry.screenWidth), H = float(layout().geometry.screenHeight);
    const float top = float(layout().geometry.screenTop), left = float(layout().geometry.screenLeft);
    // Comes before the look: takeLook() writes the clock and words lines at once, from the totals
    // set here.
    resetGame();
    look_ = settings_.look ? settings_.look() : themedLook();
    takeLook(look_->build(view, app(), settings_));
    wordDisplay = eng::newText(view, {.text = "", .font = "GeosansLight", .size = W / 8, .x = left + W / 2, .y = top + H / 2});
    wordDisplay->isVisible = false;

    wordRow = eng::newGroup(view);
    wordRow->name = "wordRow";
    hearts_ = std::make_unique<Hearts>(scene_.sched(), state_, settings_.livesRule);
    // Placed from the words line, so takeLook() must have run, and a look used with hearts has to
    // supply that line.
    if (hearts_->any()) hearts_->build(view, layout(), wordsText->y);

    // With a deferred start the screen is made with no set dealt and no tick running; beginPlay()
    // does both later.
    begun_ = !settings_.deferredStart;
    if (begun_) startGame();
    if (xButton) xButton->onTap([this](const eng::TapEvent&) { goHome(); return true; });
    look_->finish(view, app(), hearts_->objects());

    applyTheme();
    nightMode();
    // startSteps() cancels everything on steps_, so the tick has to be added after it or it would
    // be lost.
    startSteps();
    if (begun_) gameTimer = steps_.every(1000, [this] { updateGame(); });

    // The permanent outlines over the board's cells, there for the whole game.
    outlines_.clear();
    // Asked for after startGame(), because the board works them out from the set just dealt; with
    // a deferred start that set is still empty.
    for (const auto& at : board_->outlines(context_, set_)) {
        auto o = eng::newImage(view, look_->outlinePicture(layout()), at.x, at.y);
        o->xScale = o->yScale = look_->tileScale(layout());
        o->name = "outline";
        outlines_.push_back(o);
    }
    if (hearts_->any()) hearts_->beat(false);
    look_->addLast(view, app());
    // The results open with no transition: a window gets their fixed parts ready during the game.
    if (!app().engine().isHeadless()) {
        resultsAhead_ = ResultsOverlay(context_).fixedParts();
        if (settings_.results.promoBanner) app().inHouseAdPictures(*resultsAhead_);
        if (settings_.coinRule && settings_.keepsRecords)
            CoinBanner(scene_, layout(), *themeTable_).prepareParts(*resultsAhead_, 0);
        app().engine().prepareAhead(resultsAhead_);
    }
    // Nothing to deal (an empty or missing word list): the game ends the normal way once the screen is up.
    if (begun_ && state_.word.choseWord.empty() && !abandoned_) scene_.sched().after(0, [this] { killClock(); });
}

void WordRound::resetGame() {
    // Every game starts afresh, also a rebuild without a load.
    state_ = {};
    results_.reset();
    banner_.reset();
    for (auto& o : letterObjs) o.reset();
    for (auto& o : letterObjsBacking) o.reset();
    abandoned_ = false;
    // The board is made before the pool is filled, and a custom fillPool hook therefore runs with
    // the new board and a cleared state in place.
    board_ = settings_.board ? settings_.board() : std::make_unique<WordRow>();
    set_ = {};
    cells_.clear();
    // Takes the words from the lists kept by load(), so a rebuild gets a full pool again without
    // reading a file.
    state_.listOfWordsDup = WordPool(sourceWords());
    state_.totTime = settings_.clockRule.start;
}

void WordRound::takeLook(const LookObjects& look) {
    lookObjects_ = look;
    clockText = look.clockLine;
    wordsText = look.wordsLine;
    scoreText = look.scoreLine;
    helpText = look.helpLine;
    titleText = look.title;
    xButton = look.xButton;
    skipButton = look.skipButton;
    // Fills the new lines at once; otherwise the clock line would stay as the look made it until
    // the first tick.
    setClockLine();
    setWordsLine();
    if (skipButton && settings_.skipRule.shown) skipButton->onTap([this](const eng::TapEvent&) { skipWord(); return true; });
}

void WordRound::startSteps() {
    steps_.cancelAll();
    steps_.setPaused(false);
    stepper_.cancel();
    // The pause flag is read before each step, so a pause set since the last frame already holds
    // this one. Modes that do not watch the flag keep their clock running through it.
    stepper_ = scene_.sched().onFrame([this](double) {
        if (settings_.watchesPause) steps_.setPaused(g().universalPause);
        steps_.step();
    });
}

void WordRound::beginPlay() {
    // A second call would deal again and add a second tick, making the clock run at double speed.
    if (begun_ || state_.ended) return;
    begun_ = true;
    startGame();
    gameTimer = steps_.every(1000, [this] { updateGame(); });
    if (state_.word.choseWord.empty()) scene_.sched().after(0, [this] { killClock(); });
}

std::vector<std::string> WordRound::sourceWords() {
    // Two sources share one table because load() puts whichever list the mode uses into
    // gameDictTable. A custom source without a hook gives an empty pool.
    switch (settings_.wordSource) {
    case WordSource::GameDictionary:
    case WordSource::ObscureList: return gameDictTable.words();
    case WordSource::BuiltinList: return builtinWordPool();
    case WordSource::Custom: return settings_.fillPool ? settings_.fillPool(context_) : std::vector<std::string>{};
    }
    return {};
}

// Replaces the whole pool, so words dealt earlier can come up again. The list sources are copied
// from memory, while a custom source has its hook called once more.
void WordRound::refillPool() {
    std::cerr << "word round: the pool is read again\n";
    state_.listOfWordsDup = WordPool(sourceWords());
}

// ---------------------------------------------------------------- dealing

void WordRound::resetWordState() { state_.word = {}; }

void WordRound::startGame() {
    switch (board_->start(context_)) {
    case BoardStart::Deal: dealTarget(true); break;
    case BoardStart::Nothing: break;
    case BoardStart::TooFew: {
        // Nothing is dealt and the clock never runs; the hook leaves once the screen is up.
        abandoned_ = true;
        // With `ended` set, updateGame(), skipWord() and goHome() return at once. `abandoned_` is
        // what keeps build() from scheduling killClock() on top of the hook.
        state_.ended = true;
        const std::size_t drawn = state_.list25.size();
        // Called without a check, so a mode whose board can report too few words must supply this
        // hook. The count is captured now, not when the hook runs.
        scene_.sched().after(0, [this, drawn] { settings_.tooFewWords(context_, drawn); });
        break;
    }
    }
}

void WordRound::dealTarget(bool tilesNow) {
    set_ = board_->deal(context_);
    // advanceWord() has already cleared choseWord when a later deal comes up empty, so it is the
    // filled allWordsTable that tells such a deal from the first one.
    if (set_.empty()) {
        std::cerr << "word round: the board has nothing left to deal\n";
        // The first deal ends once the screen is up (the build sees no target); later ones at once.
        if (!state_.word.choseWord.empty() || !state_.allWordsTable.empty()) killClock();
        return;
    }
    // A set marked kAppend gets new rows, and `entry` becomes the index of its first word. With 3
    // rows present, a two-word set gets entry 3 and fills rows 3 and 4 with zero attempts. Both
    // tables grow together, so one index serves both. A set that brings its own entry keeps the
    // attempts already counted there.
    if (set_.entry == BoardSet::kAppend) {
        set_.entry = state_.attemptTable.size();
        for (const auto& w : set_.words) {
            state_.allWordsTable.push_back(w);
            state_.attemptTable.push_back(0);
        }
    }
    state_.word.choseWord = set_.words.front();
    state_.word.playLetters = set_.tiles;
    // A set asking for zero passes is still shuffled once.
    for (int p = 0; p < std::max(1, set_.shufflePasses); ++p) shuffleTiles(state_.word.playLetters);
    state_.word.placed.clear();
    // Counts the blanks still open, which can be fewer than the tiles in the bank. It gates the
    // taps: at zero decideChoice() ignores them.
    state_.word.myActives = int(set_.fillOrder.size());
    if (wordDisplay) wordDisplay->setText(state_.word.guessBuffer);
    showBoard();
    if (tilesNow) makeLetters();
}

void WordRound::showBoard() {
    wordRow->clear();
    cells_.clear();
    // The first word is tagged "target" and the following ones "target2", "target3" and so on.
    for (size_t i = 0; i < set_.words.size(); ++i) wordRow->setTag(i == 0 ? "target" : "target" + std::to_string(i + 1), set_.words[i]);
    if (!set_.pattern.empty()) wordRow->setTag("pattern", set_.pattern);
    // cells_ stays in the order of set_.cells. A zero `shown` marks a blank, which gets a cell but
    // no letter tag.
    for (const auto& c : set_.cells) {
        TileCell cell = makeCell(*wordRow, app(), *look_, c.at, c.shown);
        if (c.shown) cell.image->setTag("letter", std::string(1, c.shown));
        cells_.push_back(std::move(cell));
    }
}

// Fisher-Yates from the end, with 1-based draws: for "ABCD", i = 4 and j = 2 swap D and B to give
// "ADCB", and then i = 3 works on the first three. Fewer than two letters stay as they are.
void WordRound::shuffleTiles(std::string& letters) {
    if (settings_.shuffleSeed == ShuffleSeed::Generator) {
        // If nothing has filled the generator by the first shuffle it starts from 0, so the order
        // repeats from game to game. It is not reseeded between shuffles; each one draws on from
        // the last.
        if (!seeded) seeded = SeededGenerator(0);
        for (size_t i = letters.size(); i >= 2; --i) {
            const auto j = size_t(seeded->random(1, int(i)));
            std::swap(letters[i - 1], letters[j - 1]);
        }
        return;
    }
    auto& rng = app().services().random();
    // The clock's second is the default, also for a fixed seed without its hook. Seeding before
    // each shuffle makes equal seeds and equal lengths give the same reordering, so a second pass
    // with the same seed applies that reordering again. The generator is shared, so later draws
    // elsewhere continue from this seed.
    uint64_t seed = uint64_t(scene_.engine().clock().epochSeconds());
    if (settings_.shuffleSeed == ShuffleSeed::DateProduct) seed = dateSeed_;
    else if (settings_.shuffleSeed == ShuffleSeed::Fixed && settings_.fixedShuffleSeed) seed = settings_.fixedShuffleSeed();
    rng.seed(seed);
    for (size_t i = letters.size(); i >= 2; --i) {
        const auto j = size_t(rng.range(1, int64_t(i)));
        std::swap(letters[i - 1], letters[j - 1]);
    }
}

// `i` is 1-based: five places to a row, each centred in a fifth of the width. With W = 320, H =
// 480 and no offsets, place 1 is (32, 352), place 5 is (288, 352) and place 6 starts the second
// row at (32, 400).
eng::Point WordRound::bankPlace(int i) const {
    const float W = float(layout().geometry.screenWidth), H = float(layout().geometry.screenHeight);
    const float left = float(layout().geometry.screenLeft), top = float(layout().geometry.screenTop);
    return {left + (i <= 5 ? (2 * i - 1) * W / 10 : (2 * (i - 5) - 1) * W / 10), top + (i <= 5 ? 2.2f * H / 3 : 2.5f * H / 3)};
}

void WordRound::makeLetters() {
    // advanceWord() may have put this call on a timer, and the game can end before it fires.
    if (state_.ended || !view_) return;
    destroyLetters();
    // The tile arrays hold ten slots, so letters past the tenth get no tile.
    for (int i = 1; i <= 10 && i <= int(state_.word.playLetters.size()); ++i) {
        const char c = state_.word.playLetters[size_t(i - 1)];
        const auto [x, y] = bankPlace(i);
        TileCell cell = makeCell(*view_, app(), *look_, {x, y}, c);
        auto& tile = cell.image;
        tile->setTag("type", std::string(1, c));
        tile->setTag("num", std::to_string(i));
        tile->name = "tile" + std::to_string(i);
        tile->onTap([this, i](const eng::TapEvent&) { decideChoice(i); return true; });
        tile->toFront();
        letterObjs[size_t(i - 1)] = tile;
        letterObjsBacking[size_t(i - 1)] = cell.backing;
        // The home place is kept because the tile itself moves to a blank; giveItBack() sends it
        // back here after a miss.
        letterLocationsX[size_t(i - 1)] = x;
        letterLocationsY[size_t(i - 1)] = y;
    }
}

void WordRound::destroyLetters() {
    for (size_t i = 0; i < 10; ++i) {
        if (letterObjs[i]) {
            // Tweens are cancelled before the object goes, since a tile can be removed while still
            // flying. Empty slots are skipped, so a repeated call does nothing.
            scene_.sched().cancelTweensOf(letterObjs[i].get());
            letterObjs[i]->clearListeners();
            letterObjs[i]->removeSelf();
            letterObjs[i].reset();
        }
        if (letterObjsBacking[i]) {
            scene_.sched().cancelTweensOf(letterObjsBacking[i].get());
            letterObjsBacking[i]->removeSelf();
            letterObjsBacking[i].reset();
        }
    }
}

// ---------------------------------------------------------------- placing and judging

void WordRound::playClick() {
    if (!settings_.quiet) app().playSound(kClick);
}
void WordRound::playCorrect() {
    if (settings_.quiet) return;
    auto& rng = app().services().random();
    // Reseeds the shared generator, so solves within one second play the same sound.
    rng.seed(uint64_t(scene_.engine().clock().epochSeconds()));
    app().playSound(kCorrect[size_t(rng.range(1, 3) - 1)]);
}
void WordRound::playWrong() {
    if (settings_.quiet) return;
    // Nothing is drawn here, but the reseeding still decides what the next draw from the shared
    // generator gives.
    app().services().random().seed(uint64_t(scene_.engine().clock().epochSeconds()));
    app().playSound(kWrong);
}

std::string WordRound::pick(const std::vector<std::string>& list) {
    // An empty list has no valid range to draw from, so it gives an empty message.
    if (list.empty()) return "";
    return list[size_t(app().services().random().range(1, int64_t(list.size())) - 1)];
}

void WordRound::decideChoice(int num) {
    // Between the last placed letter and the next deal or giveItBack() no blank is open, and taps
    // on the remaining tiles end here.
    if (state_.word.myActives <= 0 || state_.ended) return;
    auto& tile = letterObjs[size_t(num - 1)];
    if (!tile) return;
    playClick();
    const char letter = tile->tag("type")[0];
    // The size before the letter is added is the 0-based index of the blank being filled, so the
    // append has to follow.
    board_->place(context_, set_, state_.word.placed.size(), letter);
    state_.word.placed += letter;
    // A placed tile must not be used twice; giveItBack() attaches the tap again after a miss.
    tile->clearListeners();
    // Each backing is raised just before its own tile, so the letter ends up above it. With a
    // veiled look at night the stacking stays as it is, since raising tiles would lift them over
    // whatever covers them.
    if (!g().isNightMode || !look_->veiled())
        for (size_t i = 0; i < 10; ++i) {
            if (letterObjsBacking[i]) letterObjsBacking[i]->toFront();
            if (letterObjs[i]) letterObjs[i]->toFront();
        }
    // Counted before the placing: the last blank's judging sets it for what follows.
    --state_.word.myActives;
    putBackLetters(num);
}

// Sends the tile to its blank, not to the bank. fillOrder maps the k-th letter to a cell: with
// fillOrder {1, 3}, the second letter goes to set_.cells[3].
void WordRound::putBackLetters(int num) {
    const size_t k = state_.word.placed.size();
    if (k < 1 || k > set_.fillOrder.size()) return;
    const eng::Point at = set_.cells[set_.fillOrder[k - 1]].at;
    scene_.sched().tween(letterObjs[size_t(num - 1)], {.x = at.x, .y = at.y, .time = 500, .ease = eng::Ease::OutQuad});
    if (auto& circle = letterObjsBacking[size_t(num - 1)])
        scene_.sched().tween(circle, {.x = at.x, .y = at.y, .time = 500, .ease = eng::Ease::OutQuad});
    wordDisplay->setText(state_.word.guessBuffer);
    // Judged at once, while the last tile is still flying.
    if (k == set_.fillOrder.size()) checkWin();
}

void WordRound::checkWin() {
    // Every entry of the set takes the attempt: a board's words are judged together.
    for (size_t e = set_.entry; e < set_.entry + set_.words.size() && e < state_.attemptTable.size(); ++e) state_.attemptTable[e] += 1;
    // Read after the increment, so the attempt being judged is included and a first try gives 1.
    const int attempts = set_.entry < state_.attemptTable.size() ? state_.attemptTable[set_.entry] : 0;
    const Judgement judged = board_->judge(context_, set_, state_.word.placed);
    if (judged.verdict == Verdict::Solved) applySolve(attempts);
    else applyMiss(judged);
}

void WordRound::applySolve(int attempts) {
    // The bonus is added first and a reset then overwrites it: from 42 with a bonus of 5 the clock
    // reads 47, or the start value when the mode resets. A seconds-left score is taken from this
    // new value in solveMessage().
    state_.totTime += settings_.clockRule.onAccept;
    if (settings_.clockRule.resetOnAccept) state_.totTime = settings_.clockRule.start;
    if (settings_.keepsRecords && (!settings_.sendsLetterGoals || settings_.sendsLetterGoals(context_))) {
        for (const auto& w : board_->goalWords(set_, state_.word.placed)) {
            app().decideGoals(false, "letterFront", w);
            app().decideGoals(false, "letterBack", w);
        }
    }
    // solveMessage() also updates the hearts' streak and the score, so it must run exactly once
    // for a solve.
    showHelp(solveMessage());
    if (settings_.keepsRecords && settings_.firstAttemptSlot && attempts == 1) {
        markAch(settings_.firstAttemptSlot);
        saveRecord(rec::keys::achTable);
    }
    // More than 5 means the sixth attempt or later.
    if (settings_.keepsRecords && settings_.lateSolveSlot && attempts > 5) {
        markAch(settings_.lateSolveSlot);
        saveRecord(rec::keys::achTable);
    }
    // Follows the praise because it reseeds the shared generator; swapping the two would change
    // which phrase is picked.
    playCorrect();
    // Tells giveItBack() to remove the tiles instead of returning them.
    state_.word.isDestroy = true;
    ayeTimer = steps_.after(1000, [this] { nextRound(); });
    state_.numWords += 1;
    board_->solved(context_, set_, state_.word.placed);
    setWordsLine();
    if (settings_.solved) settings_.solved(context_);
}

// The help line of a solve: the streak the hearts keep, or praise with the points it earned.
std::string WordRound::solveMessage() {
    // Points are added only when the streak has nothing to report; the other outcomes return their
    // message before the score is touched.
    switch (hearts_->accepted()) {
    case Hearts::Streak::Praise: return pick(settings_.praise);
    case Hearts::Streak::OnFire: return settings_.onFire;
    case Hearts::Streak::NewLife:
        applyTheme();
        nightMode();
        return settings_.newLife;
    case Hearts::Streak::None: break;
    }
    std::string message = pick(settings_.praise);
    if (settings_.scoreRule == ScoreRule::SecondsLeft) {
        message += " " + std::to_string(state_.totTime) + "pts";
        state_.currentScore += state_.totTime;
    }
    return message;
}

void WordRound::applyMiss(const Judgement& judged) {
    // A refused guess costs no time, but it goes on to the hearts and the return of the tiles just
    // as a rejected one does.
    if (judged.verdict == Verdict::Refused) {
        if (!judged.message.empty()) showHelp(judged.message);
        if (judged.sound) playWrong();
    } else {
        state_.totTime += settings_.clockRule.onReject;
        floorClock();
        showHelp(pick(settings_.rejection) + settings_.rejectionSuffix);
        if (settings_.wrongSound) playWrong();
    }
    state_.word.isDestroy = false;
    if (hearts_->missed()) {
        applyTheme();
        nightMode();
    }
    // With every heart broken the tiles stay in the blanks until the end.
    if (!hearts_->allBroken()) giveTimer = steps_.after(1000, [this] { giveItBack(); });
    changeTimer = steps_.after(1000, [this] {
        state_.word.guessBuffer = state_.word.tempNewString;
        wordDisplay->setText(state_.word.guessBuffer);
    });
    // No blank is open during the second before the tiles return, so taps are ignored until
    // giveItBack() sets the count again. Clearing `placed` makes the next attempt start at the
    // first blank.
    state_.word.myActives = 0;
    state_.word.letterChoice = {};
    state_.word.placed.clear();
}

void WordRound::giveItBack() {
    // One method for two endings: after a miss the tiles fly home and can be tapped again, and
    // with isDestroy set the row and tiles are removed.
    if (!state_.word.isDestroy) {
        state_.word.myActives = int(set_.fillOrder.size());
        for (size_t i = 0; i < 10; ++i) {
            auto& tile = letterObjs[i];
            if (!tile) continue;
            scene_.sched().tween(tile, {.x = letterLocationsX[i], .y = letterLocationsY[i], .time = 500, .ease = eng::Ease::OutQuad});
            if (letterObjsBacking[i])
                scene_.sched().tween(letterObjsBacking[i],
                                     {.x = letterLocationsX[i], .y = letterLocationsY[i], .time = 500, .ease = eng::Ease::OutQuad});
            const int num = int(i) + 1;
            tile->onTap([this, num](const eng::TapEvent&) { decideChoice(num); return true; });
        }
        return;
    }
    destroyLetters();
    wordRow->clear();
    cells_.clear();
    state_.word.isDestroy = false;
}

void WordRound::showHelp(const std::string& text) {
    if (settings_.quiet || !helpText) return;
    helpText->setText(text);
    helpText->alpha = 1;
    // Runs on the scene's scheduler, so pausing steps_ does not hold the message on screen. Only
    // the alpha changes; the text stays in the object.
    scene_.sched().after(2000, [this] {
        if (helpText) helpText->alpha = 0;
    });
}

// ---------------------------------------------------------------- time, skip, next word

std::string WordRound::formatTime() const {
    // 125 gives "2:05" and a negative clock shows "0:00". Hours are not split off, so 3600 gives
    // "60:00".
    const int t = std::max(0, state_.totTime);
    const int s = t % 60, m = (t - s) / 60;
    return std::to_string(m) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

void WordRound::setClockLine() {
    if (clockText) clockText->setText(look_->clockText(formatTime()));
}

void WordRound::floorClock() {
    // Matters to the clockZero end rule, which tests for exactly 0: a clock at 2 that loses 5
    // becomes 0 instead of jumping past it to -3.
    if (settings_.clockRule.floorAtZero && state_.totTime < 0) state_.totTime = 0;
}

void WordRound::showLines() {
    setClockLine();
    setWordsLine();
    if (scoreText) scoreText->setText(look_->scoreText(int(state_.currentScore)));
}

void WordRound::setWordsLine() {
    if (!wordsText) return;
    wordsText->setText(look_->wordsText(state_.numWords, settings_.wordsOutOf));
}

void WordRound::nextRound() {
    if (state_.ended) return;
    if (!roomForNext(0)) return;
    creditNextWord();
    // The solved word's tiles are gone; the next set's come 100 ms after its row.
    advanceWord(true);
}

bool WordRound::roomForNext(std::size_t refillAt) {
    // `refillAt` is the pool size at which a refill is due: nextRound() passes 0 and waits for an
    // empty pool, while skipWord() passes 1 and refills with one word left.
    if (settings_.refillsPool && settings_.drawRule == DrawRule::UniformPool && state_.listOfWordsDup.size() <= refillAt) refillPool();
    if (board_->hasNext(context_)) return true;
    // Nothing left to deal ends the game the normal way.
    killClock();
    return false;
}

void WordRound::creditNextWord() {
    if (settings_.beforeNextWord) settings_.beforeNextWord(context_);
    if (settings_.clockRule.resetEachWord) {
        state_.totTime = settings_.clockRule.start;
        setClockLine();
    }
}

void WordRound::advanceWord(bool tilesLater) {
    // Forces the removing branch of giveItBack(), also for a skipped word that was not solved.
    state_.word.isDestroy = true;
    giveItBack();
    if (settings_.scoreRule == ScoreRule::SecondsLeft && scoreText) scoreText->setText(look_->scoreText(int(state_.currentScore)));
    // The board moves on while state_.word still holds the finished word. The reset must then come
    // before the deal, which fills the same fields.
    board_->moveOn(context_);
    resetWordState();
    dealTarget(!tilesLater);
    if (tilesLater) mlTimer = steps_.after(100, [this] { makeLetters(); });
    nightMode();
    // The paint above runs before the delayed tiles exist, so a second one is scheduled to reach
    // them.
    if (tilesLater) nightTimer = scene_.sched().after(100, [this] { nightMode(); });
}

void WordRound::cancelPendingSteps() {
    // gameTimer is left out on purpose of the clock: it keeps ticking through a skip.
    for (eng::Handle* t : {&ayeTimer, &giveTimer, &changeTimer, &mlTimer, &nightTimer}) t->cancel();
}

void WordRound::skipWord() {
    if (state_.ended || !begun_) return;
    // The judged word's pending steps belong to it; they must not act on the next target. A solve
    // waiting for its next word still earns what that next word would have given it.
    const bool solvePending = ayeTimer.isActive();
    cancelPendingSteps();
    if (solvePending && settings_.beforeNextWord) creditNextWord();
    showHelp(settings_.skipRule.message);
    state_.numSkips += 1;
    state_.totTime += settings_.clockRule.onSkip;
    floorClock();
    if (settings_.skipRule.click) playClick();
    if (settings_.skipRule.cost == SkipCost::BreaksHeart) {
        // When breakNext() returns false the button loses its tap, so no further skip can be made
        // with it.
        if (!hearts_->breakNext()) skipButton->clearListeners();
        app().setTheme(hearts_->objects());
    }
    if (!roomForNext(1)) return;
    advanceWord(settings_.skipRule.tilesLater);
}

void WordRound::updateGame() {
    if (state_.ended) return;
    if (settings_.beforeTick) settings_.beforeTick(context_);
    // Checked again because the beforeTick hook may itself have ended the game.
    if (state_.ended) return;
    state_.totTime += settings_.clockRule.step;
    floorClock();
    setClockLine();
    const EndRule& end = settings_.endRule;
    // Judged after the step and the floor, so a clock going from 1 to 0 ends on that same tick.
    // With 3 hearts the game ends once numLives reaches 4, and a wordsToWin of 0 turns that rule
    // off.
    const bool over = (end.clockZero && state_.totTime == 0) || (end.clockOut && state_.totTime <= 0) ||
                      (end.heartsGone && settings_.livesRule.hearts > 0 && state_.numLives > settings_.livesRule.hearts) ||
                      (end.wordsToWin > 0 && state_.numWords >= end.wordsToWin);
    if (!over) return;
    // A words-solved score is filled in only here, before the end hook and killClock() run.
    if (settings_.scoreRule == ScoreRule::WordsSolved) state_.currentScore = state_.numWords;
    if (settings_.clockEndEvents) settings_.clockEndEvents(context_);
    killClock();
}

void WordRound::goHome() {
    if (state_.ended) return;
    if (settings_.xRule.click) playClick();
    // The pause flag is global and would otherwise stay set after this round is left.
    if (settings_.xRule.clearsPause) g().universalPause = false;
    steps_.cancelAll();
    killClock();
}

void WordRound::freezeTiles() {
    // The tiles stay visible where they are and only stop answering taps.
    for (auto& tile : letterObjs)
        if (tile) tile->clearListeners();
}

void WordRound::stopSteps() {
    // Dropping the frame callback too means steps added afterwards will not run until startSteps()
    // is called again.
    steps_.cancelAll();
    stepper_.cancel();
}

// ---------------------------------------------------------------- colours

std::vector<eng::ObjPtr> WordRound::boardObjects() const {
    std::vector<eng::ObjPtr> list;
    if (results_ && results_->title()) list.push_back(results_->title());
    for (const auto& t : letterObjs) list.push_back(t);
    for (const auto& c : cells_) list.push_back(c.image);
    // Unused letter slots are null, and so may be a cell's image; callers get only real objects.
    // The backings are not part of this list.
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    return list;
}

std::vector<eng::ObjPtr> WordRound::themeList() const {
    // Gathered afresh on each call, because tiles and cells are replaced with every deal.
    std::vector<eng::ObjPtr> list = look_ ? look_->themed() : std::vector<eng::ObjPtr>{};
    const auto board = boardObjects();
    list.insert(list.end(), board.begin(), board.end());
    if (hearts_)
        for (const auto& h : hearts_->objects()) list.push_back(h);
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    return list;
}

void WordRound::applyTheme() {
    if (look_ && look_->wearsTheme()) app().setTheme(themeList());
}

// Called again after each deal, since newly made tiles and cells have not been painted yet.
void WordRound::nightMode() {
    // The hearts keep their colour by day; at night their role paints them.
    if (look_ && view_) look_->paint(*view_, app(), boardObjects());
}

} // namespace qround
