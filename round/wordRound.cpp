#include "round/wordRound.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

#include "engine/engine.h"
#include "platform/services.h"
#include "records/records.h"
#include "round/builtinWords.h"
#include "round/coinBanner.h"
#include "round/results.h"

namespace qround {

namespace {

constexpr eng::Color kDayBackground = eng::rgb255(239, 250, 240);
constexpr eng::Color kMainColour = eng::rgb255(149, 41, 56);
constexpr eng::Color kLight = eng::rgb255(239, 250, 240);
constexpr eng::Color kNightBackground = eng::rgb255(29, 30, 26);
constexpr eng::Color kNightAccent = eng::rgb255(205, 55, 100);

// Backing colours of the X and skip circles, row n for active theme n.
const std::array<eng::Color, 19> kBackingColours = {
    eng::rgb255(239, 250, 240), eng::rgb255(247, 202, 201), eng::rgb255(145, 168, 208), eng::rgb255(250, 224, 60),
    eng::rgb255(118, 206, 148), eng::rgb255(240, 128, 128), eng::rgb255(216, 191, 216), eng::rgb255(255, 235, 205),
    eng::rgb255(216, 191, 216), eng::rgb255(245, 222, 179), eng::rgb255(230, 193, 92),  eng::rgb255(115, 250, 194),
    eng::rgb255(77, 184, 72),   eng::rgb255(64, 64, 65),    eng::rgb255(178, 162, 138), eng::rgb255(59, 85, 97),
    eng::rgb255(121, 71, 136),  eng::rgb255(179, 163, 139), eng::rgb255(93, 186, 184)};

const char* const kHolidayBackgrounds[] = {"halBackground",  "thanksBackground",  "christBackground",
                                           "valBackground",  "patrickBackground", "easterBackground"};

const std::string kClick = "soundFx/Button 5.mp3";
const std::string kWrong = "soundFx/Wrong 5.mp3";
const std::string kCompleted = "soundFx/Event 3.mp3";
const std::array<std::string, 3> kCorrect = {"soundFx/Right 2.mp3", "soundFx/Right 4.mp3", "soundFx/Right 5.mp3"};

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

} // namespace

int coinsForWords(int numWords) { return std::min(10, std::max(0, numWords * 10 / 12)); }

std::string dayKeyFromDate(const quill::MyDate& d) {
    if (d.isEmpty()) return "";
    auto two = [](const std::string& s) { return s.size() >= 2 ? s : std::string(2 - s.size(), '0') + s; };
    return d.year + two(d.day) + two(d.month);
}

int get_days_in_month(int month, int year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return days[month - 1];
}

bool isNextDay(const std::string& stored, const std::string& today) {
    if (stored.size() != 8 || today.size() != 8) return false;
    auto num = [](const std::string& s, size_t pos, size_t n) {
        int v = 0;
        for (size_t i = pos; i < pos + n; ++i) {
            if (s[i] < '0' || s[i] > '9') return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    const int sy = num(stored, 0, 4), sd = num(stored, 4, 2), sm = num(stored, 6, 2);
    const int ty = num(today, 0, 4), td = num(today, 4, 2), tm = num(today, 6, 2);
    if (sy < 0 || sd < 0 || sm < 0 || ty < 0 || td < 0 || tm < 0) return false;
    const int last = get_days_in_month(sm, sy);
    if (sd < last) return ty == sy && tm == sm && td == sd + 1;
    if (sd == last && sm >= 1 && sm <= 11) return ty == sy && tm == sm + 1 && td == 1;
    if (sd == 31 && sm == 12) return ty == sy + 1 && tm == 1 && td == 1;
    return false;
}

WordRound::WordRound(quill::GameScene& scene, ModeSettings settings) : scene_(scene), settings_(std::move(settings)) {}
WordRound::~WordRound() = default;

bool WordRound::isIPadClass() const {
    return isIPadClassScreen(layout_.geometry.screenWidth, layout_.geometry.screenHeight, scene_.app().g.oniPad);
}

// ---------------------------------------------------------------- load

void WordRound::load() {
    auto& eng = scene_.engine();
    auto& services = app().services();
    // Geometry first, before anything else of the screen.
    ScreenInput in;
    in.contentWidth = eng.width();
    in.contentHeight = eng.height();
    in.isAndroid = eng.device().platformName == "Android";
    if (g().geo.screenYNotch) in.screenYNotch = *g().geo.screenYNotch;
    layout_.geometry = computeGeometry(in);
    {
        auto& geo = g().geo;
        const auto& s = layout_.geometry;
        geo.centerX = float(s.centerX), geo.centerY = float(s.centerY);
        geo.screenX = float(s.screenX), geo.screenY = float(s.screenY);
        geo.screenWidth = float(s.screenWidth), geo.screenHeight = float(s.screenHeight);
        geo.screenLeft = float(s.screenLeft), geo.screenTop = float(s.screenTop);
        geo.screenRight = float(s.screenRight), geo.screenBottom = float(s.screenBottom);
    }
    if (settings_.drawRule != DrawRule::PreDrawnSeeded) services.random().seed(uint64_t(eng.clock().epochSeconds()));
    g().testAmazon = targetStore() == "amazon";
    g().currentScreen = settings_.screenTag;
    numSkips = 0;
    numCorrect = 0;

    auto& records = app().records();
    themeTable_ = records.read(rec::keys::themeTable);
    settingsTable_ = records.read(rec::keys::settingsTable);
    g().isNightMode = settingsTable_->flag(rec::settings::nightMode, false);
    g().isSoundFxOn = settingsTable_->flag(rec::settings::soundFx, true);
    g().isMusicOn = settingsTable_->flag(rec::settings::music, true);
    achTable_ = records.achTable();
    statTable_ = records.statTable(rec::stats::menuFillLength);

    // The profile of this load also picks the ad units.
    layout_.profile = deviceProfile(layout_.geometry.screenWidth, layout_.geometry.screenHeight, in);
    layout_.ratios = scaleMe(layout_.geometry.screenWidth, layout_.geometry.screenHeight, layout_.profile);
    g().isNotched = layout_.profile.isNotched;
    const auto& units = services.config().adUnits(layout_.profile.swizz);
    if (!services.ads().isInitialised()) services.ads().init(units.appId, [](const plat::AdEvent&) {});
    services.ads().load("interstitial", units.interstitial);

    const auto wordsDir = eng.resources();
    dictTable = buildDictionary(wordsDir);
    if (dictTable.empty()) std::cerr << "word round: no words in " << fiveWordListFile << "\n";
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
    const float W = float(layout_.geometry.screenWidth), H = float(layout_.geometry.screenHeight);
    const float top = float(layout_.geometry.screenTop), left = float(layout_.geometry.screenLeft);
    const auto& profile = layout_.profile;
    const float scale = float(layout_.ratios.scale);
    const bool notched = profile.isNotched;

    // Every game starts afresh, also a rebuild without a load.
    allWordsTable.clear();
    attemptTable.clear();
    iteratorCheck = 1;
    dReps.clear();
    nReps.clear();
    list25.clear();
    completionTable.clear();
    numWords = 0;
    currentScore = 0;
    numSkips = 0;
    numCorrect = 0;
    myActives = 0;
    isDestroy = false;
    numLives = 1;
    ended_ = false;
    heartbeatStopped_ = false;
    currentBoard.clear();
    letterChoice = {"", "", ""};
    choseWord.clear();
    resetWordState();
    results_.reset();
    banner_.reset();
    for (auto& o : letterObjs) o.reset();
    for (auto& o : letterObjsBacking) o.reset();
    switch (settings_.wordSource) {
    case WordSource::GameDictionary:
    case WordSource::ObscureList: listOfWordsDup = WordPool(gameDictTable.words()); break;
    case WordSource::BuiltinList: listOfWordsDup = WordPool(builtinWordPool()); break;
    case WordSource::Custom:
        listOfWordsDup = WordPool(settings_.fillPool ? settings_.fillPool(*this) : std::vector<std::string>{});
        break;
    }

    const int theme = rec::activeTheme(*themeTable_);
    background = eng::newRect(view, float(layout_.geometry.centerX), float(layout_.geometry.centerY), W, H);
    background->setFillColor(kDayBackground);
    background->setTag("themeType", "backgroundR");
    background->name = "background";
    if (theme == 8) {
        background->fillImage = "images/spaceBackground.png";
    } else if (theme >= 13 && theme <= 18) {
        background->fillImage = std::string("images/") + kHolidayBackgrounds[theme - 13] + ".png";
        // The theme colouring leaves these pictures alone: drawn as they are, not tinted by the day colour.
        background->setFillColor(1, 1, 1);
    }

    titleBanner = eng::newRect(view, left + W / 2, top + H / 22, W / 2, H / 11);
    titleBanner->setFillColor(kMainColour);
    titleBanner->setTag("themeType", "buttons");
    const std::string banner = settings_.bannerTitle.empty() ? settings_.title : settings_.bannerTitle;
    titleText = eng::newText(view, {.text = banner, .font = "GeosansLight", .size = W / 10, .x = titleBanner->x, .y = titleBanner->y});
    if (settings_.bannerTitleWhite) titleText->setFillColor(1, 1, 1);
    else titleText->setFillColor(kLight);
    titleText->setTag("themeType", "titleText");
    titleText->name = "bannerTitle";

    const float infoY = top + 2.75f * H / 11;
    infoBanner = eng::newRect(view, left + W / 2, infoY, 0.75f * W, 2.25f * H / 11);
    infoBanner->setFillColor(kMainColour);
    infoBanner->setTag("themeType", "buttons");
    float infoSize = W / 12;
    if (settings_.smallInfoOnIPadFlag ? isIPadClass() : isIPadClassScreen(W, H, false)) infoSize = W / 15;
    auto infoLine = [&](const std::string& text, float y) {
        auto t = eng::newText(view, {.text = text, .font = "GeosansLight", .size = infoSize, .x = left + W / 2, .y = y});
        t->setFillColor(kLight);
        t->setTag("themeType", "titleText");
        return t;
    };
    totTime = settings_.clockRule.start;
    clockText = infoLine("Time: " + formatTime(), infoY);
    const float lineH = clockText->height();
    if (settings_.showsScoreLine || settings_.livesRule.hearts > 0) {
        clockText->y = infoY - lineH;
        wordsText = infoLine("", infoY);
        if (settings_.showsScoreLine) scoreText = infoLine("Score: 0", infoY + lineH);
    } else {
        clockText->y = infoY - lineH / 2;
        wordsText = infoLine("", infoY + lineH / 2);
    }
    wordsText->name = "wordsLine";
    clockText->name = "clockLine";
    if (scoreText) scoreText->name = "scoreLine";
    setWordsLine();

    const float bankY = top + 6.75f * H / 11;
    const float infoTopEdge = infoY - 2.25f * H / 22;
    const float bankBottom = bankY + H / 44;
    helpText = eng::newText(view, {.text = "", .font = "GeosansLight", .size = W / 14, .x = left + W / 2, .y = 0});
    helpText->y = (infoTopEdge + bankBottom) / 2 + helpText->height() / 2;
    helpText->setFillColor(1, 1, 1);
    helpText->setTag("themeType", "buttonText");
    helpText->name = "helpLine";

    bankBanner = eng::newRect(view, left + W / 2, bankY, W / 2, H / 22);
    bankBanner->setFillColor(kMainColour);
    bankBanner->setTag("themeType", "buttons");
    bankText = eng::newText(view, {.text = "Letter  Bank", .font = "GeosansLight", .size = W / 15, .x = bankBanner->x, .y = bankY});
    bankText->setFillColor(1, 1, 1);
    bankText->setTag("themeType", "titleText");

    wordDisplay = eng::newText(view, {.text = "", .font = "GeosansLight", .size = W / 8, .x = left + W / 2, .y = top + H / 2});
    wordDisplay->isVisible = false;

    // The X and skip with their circles, in the theme's backing colour.
    const eng::Color backing = kBackingColours[size_t(std::clamp(theme, 0, 18))];
    auto cornerButton = [&](const std::string& icon, float x, std::shared_ptr<eng::Circle>& circle) {
        const std::string path = iconPath(profile, icon);
        const eng::Point size = scene_.engine().imageSize(path);
        const float edge = (size.x > 0 ? size.x : 182.f * scale) * scale;
        circle = eng::newCircle(view, x, top + H / 22, edge * 0.55f);
        circle->setFillColor(backing);
        auto img = eng::newImage(view, path, x, top + H / 22, edge, edge);
        img->setTag("themeType", "buttons");
        return img;
    };
    skipButton = cornerButton("skip", left + W - W / 10, skipBacking);
    skipButton->name = "skipButton";
    skipButton->onTap([this](const eng::TapEvent&) { skipWord(); return true; });
    xButton = cornerButton("x", left + W / 10, xBacking);
    xButton->name = "xButton";

    wordRow = eng::newGroup(view);
    wordRow->name = "wordRow";
    if (settings_.livesRule.hearts > 0) buildHearts();

    startGame();
    xButton->onTap([this](const eng::TapEvent&) { goHome(); return true; });

    veil = eng::newRect(view, float(layout_.geometry.centerX), float(layout_.geometry.centerY), W, H);
    veil->setFillColor(0, 0, 0, 1);
    veil->alpha = 0;
    veil->name = "nightVeil";

    applyTheme();
    nightMode();
    if (settings_.watchesPause) {
        pauseListener = scene_.sched().onFrame([this](double) {
            std::array<RoundTimer*, 5> timers = {&changeTimer, &giveTimer, &ayeTimer, &mlTimer, &gameTimer};
            for (RoundTimer* t : timers) {
                if (!t->isActive()) continue;
                if (g().universalPause && !t->isPaused) { t->handle.pause(); t->isPaused = true; }
                else if (!g().universalPause && t->isPaused) { t->handle.resume(); t->isPaused = false; }
            }
        });
    }
    gameTimer.handle = scene_.sched().every(1000, [this] { updateGame(); });
    gameTimer.isPaused = false;

    // The permanent outlines over the five slots of the word row.
    for (int k = 1; k <= 5; ++k) {
        const std::string path = iconPath(profile, "blankLetterOutlineFlat");
        auto o = eng::newImage(view, path, left + (2 * k - 1) * W / 10, top + H / 2);
        o->xScale = o->yScale = scale;
        o->name = "outline";
    }
    if (notched) {
        for (eng::DisplayObject* o : {static_cast<eng::DisplayObject*>(xButton.get()), static_cast<eng::DisplayObject*>(skipButton.get()),
                                      static_cast<eng::DisplayObject*>(xBacking.get()), static_cast<eng::DisplayObject*>(skipBacking.get()),
                                      static_cast<eng::DisplayObject*>(titleBanner.get()), static_cast<eng::DisplayObject*>(titleText.get())})
            o->y += H / 18;
        for (eng::DisplayObject* o : {static_cast<eng::DisplayObject*>(infoBanner.get()), static_cast<eng::DisplayObject*>(clockText.get()),
                                      static_cast<eng::DisplayObject*>(wordsText.get())})
            o->y += H / 35;
        if (scoreText) scoreText->y += H / 35;
        for (auto& h : livesImages)
            if (h) h->y += H / 35;
        helpText->y += H / 50;
    }
    app().inHouseAd(view);
    if (settings_.livesRule.hearts > 0) heartbeat(false);
    // Nothing to deal (an empty or missing word list): the game ends the normal way once the screen is up.
    if (choseWord.empty()) scene_.sched().after(0, [this] { killClock(); });
}

// ---------------------------------------------------------------- dealing

void WordRound::resetWordState() {
    usedWords.clear();
    removedLetters.clear();
    playLetters.clear();
    locationTable.clear();
    letterChoice = {"", "", ""};
    tempNewString.clear();
}

void WordRound::startGame() {
    if (settings_.drawRule == DrawRule::PreDrawnSeeded) {
        choosePositions();
        if (list25.empty()) {
            std::cerr << "word round: nothing to draw the positions from\n";
            return;
        }
        iteratorCheck = 1;
    } else if (listOfWordsDup.empty()) {
        std::cerr << "word round: the word pool is empty\n";
        return;
    }
    dealTarget(true);
}

void WordRound::choosePositions() {
    if (!seeded) seeded = SeededGenerator(0);
    std::vector<std::string> pool = listOfWordsDup.words();
    SeededDraw d = chooseWords(*seeded, pool, settings_.preDrawCount);
    listOfWordsDup = WordPool(std::move(pool));
    list25 = d.list25;
    dReps = d.dReps;
    nReps = d.nReps;
    allWordsTable = d.list25;
    attemptTable.assign(list25.size(), 0);
    completionTable.assign(list25.size(), false);  // resetComplTable
}

void WordRound::generateWord() {
    attemptTable.push_back(0);
    const auto n = int64_t(listOfWordsDup.size());
    const auto i = app().services().random().range(1, n);
    choseWord = listOfWordsDup.take(size_t(i - 1));
    allWordsTable.push_back(choseWord);
}

void WordRound::drawBlanks() {
    auto& rng = app().services().random();
    const int blanks = int(rng.range(settings_.blankRule.minBlanks, settings_.blankRule.maxBlanks));
    const int layout = int(rng.range(1, 4));
    dReps.push_back(blanks);
    nReps.push_back(layout);
}

void WordRound::dealTarget(bool tilesNow) {
    int blanks = 2, layout = 1;
    if (settings_.drawRule == DrawRule::PreDrawnSeeded) {
        const size_t p = size_t(iteratorCheck - 1);
        choseWord = list25[p];
        blanks = dReps[p];
        layout = nReps[p];
    } else {
        generateWord();
        drawBlanks();
        blanks = dReps.back();
        layout = nReps.back();
    }
    SplicedWord s = spliceWord(choseWord, blanks, layout);
    tempNewString = s.pattern;
    locationTable.clear();
    for (size_t pos : s.locationTable) locationTable.push_back(int(pos) + 1);
    removedLetters = s.removedLetters;
    guessBuffer = tempNewString;
    if (wordDisplay) wordDisplay->setText(guessBuffer);
    myActives = blanksNow();
    createWordGuess(tempNewString);
    generateLetters();
    if (tilesNow) makeLetters();
}

void WordRound::generateLetters() {
    const int b = blanksNow();
    std::string fillers;
    if (settings_.drawRule == DrawRule::PreDrawnSeeded && seeded) {
        fillers = drawFillers(b, *seeded);
    } else {
        auto& rng = app().services().random();
        fillers = drawFillers(b, [&rng](int lo, int hi) { return int(rng.range(lo, hi)); });
    }
    playLetters = fillers + removedLetters;
    shuffleTiles(playLetters);
}

void WordRound::shuffleTiles(std::string& letters) {
    auto& rng = app().services().random();
    rng.seed(uint64_t(scene_.engine().clock().epochSeconds()));
    for (size_t i = letters.size(); i >= 2; --i) {
        const auto j = size_t(rng.range(1, int64_t(i)));
        std::swap(letters[i - 1], letters[j - 1]);
    }
}

float WordRound::tileRadius(const std::string& path) const {
    const eng::Point size = scene_.engine().imageSize(path);
    const float h = size.y > 0 ? size.y : 96.f;
    return 0.4f * h * float(layout_.geometry.screenWidth / layout_.profile.hizzy);
}

void WordRound::createWordGuess(const std::string& pattern) {
    const float W = float(layout_.geometry.screenWidth), H = float(layout_.geometry.screenHeight);
    const float left = float(layout_.geometry.screenLeft), top = float(layout_.geometry.screenTop);
    const float scale = float(layout_.ratios.scale);
    wordRow->clear();
    wordRow->setTag("target", choseWord);
    wordRow->setTag("pattern", pattern);
    for (int k = 1; k <= 5 && k <= int(pattern.size()); ++k) {
        const char c = pattern[size_t(k - 1)];
        const float x = left + (2 * k - 1) * W / 10, y = top + H / 2;
        const std::string path = c == '_' ? iconPath(layout_.profile, "blankLetterOutlineFlat")
                                          : letterTilePath(layout_.profile, upper(c));
        auto circle = eng::newCircle(*wordRow, x, y, tileRadius(path));
        circle->setFillColor(1, 1, 1);
        if (c == '_') circle->isVisible = false;
        auto img = eng::newImage(*wordRow, path, x, y);
        img->xScale = img->yScale = scale;
        img->setTag("themeType", "buttons");
        if (c != '_') {
            img->setFillColor(kMainColour);
            img->setTag("letter", std::string(1, c));
        }
        wordGuessLetters[size_t(k - 1)] = img;
        wordGuessLettersBacking[size_t(k - 1)] = circle;
    }
}

void WordRound::makeLetters() {
    if (ended_ || !view_) return;
    const float W = float(layout_.geometry.screenWidth), H = float(layout_.geometry.screenHeight);
    const float left = float(layout_.geometry.screenLeft), top = float(layout_.geometry.screenTop);
    const float scale = float(layout_.ratios.scale);
    destroyLetters();
    for (int i = 1; i <= 10 && i <= int(playLetters.size()); ++i) {
        const char c = playLetters[size_t(i - 1)];
        const std::string path = letterTilePath(layout_.profile, upper(c));
        const float x = left + (i <= 5 ? (2 * i - 1) * W / 10 : (2 * (i - 5) - 1) * W / 10);
        const float y = top + (i <= 5 ? 2.2f * H / 3 : 2.5f * H / 3);
        auto circle = eng::newCircle(*view_, x, y, tileRadius(path));
        circle->setFillColor(1, 1, 1);
        auto tile = eng::newImage(*view_, path, x, y);
        tile->xScale = tile->yScale = scale;
        tile->setFillColor(kMainColour);
        tile->setTag("themeType", "buttons");
        tile->setTag("type", std::string(1, c));
        tile->setTag("num", std::to_string(i));
        tile->name = "tile" + std::to_string(i);
        tile->onTap([this, i](const eng::TapEvent&) { decideChoice(i); return true; });
        tile->toFront();
        letterObjs[size_t(i - 1)] = tile;
        letterObjsBacking[size_t(i - 1)] = circle;
        letterLocationsX[size_t(i - 1)] = x;
        letterLocationsY[size_t(i - 1)] = y;
    }
}

void WordRound::destroyLetters() {
    for (size_t i = 0; i < 10; ++i) {
        if (letterObjs[i]) {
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

void WordRound::playClick() { app().playSound(kClick); }
void WordRound::playCorrect() {
    auto& rng = app().services().random();
    rng.seed(uint64_t(scene_.engine().clock().epochSeconds()));
    app().playSound(kCorrect[size_t(rng.range(1, 3) - 1)]);
}
void WordRound::playWrong() {
    app().services().random().seed(uint64_t(scene_.engine().clock().epochSeconds()));
    app().playSound(kWrong);
}

std::string WordRound::pick(const std::vector<std::string>& list) {
    if (list.empty()) return "";
    return list[size_t(app().services().random().range(1, int64_t(list.size())) - 1)];
}

void WordRound::decideChoice(int num) {
    if (myActives <= 0 || ended_) return;
    auto& tile = letterObjs[size_t(num - 1)];
    if (!tile) return;
    playClick();
    const int b = blanksNow();
    for (int k = 0; k < b && k < 3; ++k) {
        if (letterChoice[size_t(k)].empty()) {
            letterChoice[size_t(k)] = tile->tag("type");
            break;
        }
    }
    tile->clearListeners();
    if (!g().isNightMode)
        for (size_t i = 0; i < 10; ++i) {
            if (letterObjsBacking[i]) letterObjsBacking[i]->toFront();
            if (letterObjs[i]) letterObjs[i]->toFront();
        }
    // Counted before the placing: the last blank's judging sets it for what follows.
    --myActives;
    putBackLetters(num);
}

void WordRound::putBackLetters(int num) {
    int k = 0;
    for (const auto& c : letterChoice)
        if (!c.empty()) ++k;
    if (k < 1 || k > int(locationTable.size())) return;
    const int p = locationTable[size_t(k - 1)];
    const float W = float(layout_.geometry.screenWidth), H = float(layout_.geometry.screenHeight);
    const float x = float(layout_.geometry.screenLeft) + (2 * p - 1) * W / 10;
    const float y = float(layout_.geometry.screenTop) + H / 2;
    auto& tile = letterObjs[size_t(num - 1)];
    auto& circle = letterObjsBacking[size_t(num - 1)];
    scene_.sched().tween(tile, {.x = x, .y = y, .time = 500, .ease = eng::Ease::OutQuad});
    if (circle) scene_.sched().tween(circle, {.x = x, .y = y, .time = 500, .ease = eng::Ease::OutQuad});
    guessBuffer[size_t(p - 1)] = tile->tag("type")[0];
    wordDisplay->setText(guessBuffer);
    if (k == blanksNow()) checkWin();
}

void WordRound::checkWin() {
    const std::string guess = guessBuffer;
    const size_t idx = size_t(iteratorCheck - 1);
    if (idx < attemptTable.size()) attemptTable[idx] += 1;
    const int attempts = idx < attemptTable.size() ? attemptTable[idx] : 0;
    bool accepted = guess == choseWord;
    if (!accepted && settings_.acceptRule == AcceptRule::ValidWord)
        accepted = isValidGuess(guess, choseWord, listOfWordsDup, dictTable);

    if (accepted) {
        if (!settings_.sendsLetterGoals || settings_.sendsLetterGoals(*this)) {
            app().decideGoals(false, "letterFront", guess);
            app().decideGoals(false, "letterBack", guess);
        }
        std::string message;
        if (settings_.livesRule.hearts > 0) {
            numCorrect += 1;
            if (numCorrect != settings_.livesRule.mendAfter) message = pick(settings_.praise);
            else if (numLives > 1) message = settings_.newLife;
            else message = settings_.onFire;
            if (numCorrect == settings_.livesRule.mendAfter && numLives > 1) {
                numLives -= 1;
                replaceHeart(numLives, true);
                applyTheme();
                nightMode();
                numCorrect = 0;
            }
        } else {
            message = pick(settings_.praise);
            if (settings_.scoreRule == ScoreRule::SecondsLeft) {
                message += " " + std::to_string(totTime) + "pts";
                currentScore += totTime;
            }
        }
        showHelp(message);
        if (settings_.firstAttemptSlot && attempts == 1) {
            markAch(settings_.firstAttemptSlot);
            saveRecord(rec::keys::achTable);
        }
        if (settings_.lateSolveSlot && attempts > 5) {
            markAch(settings_.lateSolveSlot);
            saveRecord(rec::keys::achTable);
        }
        playCorrect();
        isDestroy = true;
        ayeTimer.handle = scene_.sched().after(1000, [this] { nextRound(); });
        ayeTimer.isPaused = false;
        numWords += 1;
        if (idx < completionTable.size()) completionTable[idx] = true;
        setWordsLine();
        const std::string up = toUpperWord(guess);
        if (up != toUpperWord(choseWord) && !usedWord(usedWords, up)) {
            statTable_->set(rec::stats::numNotRightClose, rec::statEntry(*statTable_, rec::stats::numNotRightClose) + 1);
            usedWords.push_back(up);
        }
        return;
    }

    showHelp(pick(settings_.rejection) + settings_.rejectionSuffix);
    playWrong();
    isDestroy = false;
    bool tilesGoHome = true;
    if (settings_.livesRule.hearts > 0) {
        numCorrect = 0;
        if (numLives <= settings_.livesRule.hearts) {
            replaceHeart(numLives, false);
            numLives += 1;
            applyTheme();
            nightMode();
        }
        tilesGoHome = numLives <= settings_.livesRule.hearts;
    }
    if (tilesGoHome) {
        giveTimer.handle = scene_.sched().after(1000, [this] { giveItBack(); });
        giveTimer.isPaused = false;
    }
    changeTimer.handle = scene_.sched().after(1000, [this] {
        guessBuffer = tempNewString;
        wordDisplay->setText(guessBuffer);
    });
    changeTimer.isPaused = false;
    myActives = 0;
    letterChoice = {"", "", ""};
}

void WordRound::giveItBack() {
    if (!isDestroy) {
        myActives = blanksNow();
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
    for (auto& o : wordGuessLetters) o.reset();
    for (auto& o : wordGuessLettersBacking) o.reset();
    isDestroy = false;
}

void WordRound::showHelp(const std::string& text) {
    helpText->setText(text);
    helpText->alpha = 1;
    scene_.sched().after(2000, [this] {
        if (helpText) helpText->alpha = 0;
    });
}

// ---------------------------------------------------------------- time, skip, next word, end

std::string WordRound::formatTime() const {
    const int t = std::max(0, totTime);
    const int s = t % 60, m = (t - s) / 60;
    return std::to_string(m) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

void WordRound::setClockLine() {
    if (clockText) clockText->setText("Time: " + formatTime());
}

void WordRound::setWordsLine() {
    if (!wordsText) return;
    std::string t = "Words: " + std::to_string(numWords);
    if (settings_.wordsOutOf > 0) t += "/" + std::to_string(settings_.wordsOutOf);
    wordsText->setText(t);
}

std::optional<std::size_t> WordRound::nextPosition() const {
    return circulateCheck(completionTable, size_t(iteratorCheck - 1));
}

bool WordRound::isPoolEmptyForNext() const {
    if (settings_.drawRule == DrawRule::PreDrawnSeeded) return !nextPosition().has_value();
    return listOfWordsDup.empty();
}

void WordRound::nextRound() {
    if (ended_) return;
    // Nothing left to deal ends the game the normal way.
    if (isPoolEmptyForNext()) {
        killClock();
        return;
    }
    giveItBack();
    if (settings_.scoreRule == ScoreRule::SecondsLeft && scoreText) scoreText->setText("Score: " + std::to_string(int(currentScore)));
    if (settings_.clockRule.resetEachWord) {
        totTime = settings_.clockRule.start;
        setClockLine();
    }
    if (settings_.drawRule == DrawRule::PreDrawnSeeded) iteratorCheck = int(*nextPosition()) + 1;
    else iteratorCheck += 1;
    resetWordState();
    dealTarget(false);
    mlTimer.handle = scene_.sched().after(100, [this] { makeLetters(); });
    mlTimer.isPaused = false;
    nightMode();
    nightTimer.handle = scene_.sched().after(100, [this] { nightMode(); });
    nightTimer.isPaused = false;
}

void WordRound::cancelPendingSteps() {
    for (RoundTimer* t : {&ayeTimer, &giveTimer, &changeTimer, &mlTimer, &nightTimer}) t->cancel();
}

void WordRound::skipWord() {
    if (ended_) return;
    // The judged word's pending steps belong to it; they must not act on the next target.
    cancelPendingSteps();
    showHelp("Skip!");
    numSkips += 1;
    playClick();
    if (settings_.skipRule == SkipRule::BreaksHeart) {
        if (numLives <= settings_.livesRule.hearts) {
            replaceHeart(numLives, false);
            numLives += 1;
        } else {
            skipButton->clearListeners();
        }
        std::vector<eng::ObjPtr> hearts(livesImages.begin(), livesImages.end());
        app().setTheme(hearts);
    }
    if (isPoolEmptyForNext()) {
        killClock();
        return;
    }
    isDestroy = true;
    giveItBack();
    if (settings_.scoreRule == ScoreRule::SecondsLeft && scoreText) scoreText->setText("Score: " + std::to_string(int(currentScore)));
    if (settings_.drawRule == DrawRule::PreDrawnSeeded) iteratorCheck = int(*nextPosition()) + 1;
    else iteratorCheck += 1;
    resetWordState();
    myActives = 0;
    dealTarget(true);
    nightMode();
}

void WordRound::updateGame() {
    if (ended_) return;
    totTime += settings_.clockRule.step;
    setClockLine();
    switch (settings_.endRule) {
    case EndRule::ClockZero:
        if (totTime == 0) {
            if (settings_.clockEndEvents) settings_.clockEndEvents(*this);
            killClock();
        }
        break;
    case EndRule::ClockOrHearts:
        if (totTime <= 0 || numLives > settings_.livesRule.hearts) {
            currentScore = numWords;
            if (settings_.clockEndEvents) settings_.clockEndEvents(*this);
            killClock();
        }
        break;
    case EndRule::AllSolved: break;
    }
}

void WordRound::goHome() {
    if (ended_) return;
    playClick();
    g().universalPause = false;
    for (RoundTimer* t : {&changeTimer, &giveTimer, &ayeTimer, &mlTimer, &gameTimer}) t->cancel();
    killClock();
}

void WordRound::killClock() {
    if (ended_) return;
    ended_ = true;
    // Every pending step of the screen, not only the clock: nothing deals or repaints under the results.
    for (RoundTimer* t : {&gameTimer, &ayeTimer, &giveTimer, &changeTimer, &mlTimer, &nightTimer}) t->cancel();
    myActives = 0;
    if (skipButton) skipButton->clearListeners();
    if (xButton) xButton->clearListeners();
    app().playSound(kCompleted);
    for (auto& h : scaleUp) h.cancel();
    for (auto& h : scaleDown) h.cancel();
    heartbeatStopped_ = true;
    // Every record the end changes (statistics, achievements, coins, goals, the day played) reaches
    // the file in one transaction: a kill during the end keeps all of it or none.
    plat::SaveBatch batch(app().records().store());
    if (settings_.customEnd) settings_.customEnd(*this);
    else standardEnd();
}

void WordRound::submitScore(const std::string& key, double value) {
    auto& services = app().services();
    const std::string id = services.config().leaderboardId(key, targetStore());
    if (id.empty()) {
        std::cerr << "word round: no leaderboard id for \"" << key << "\"\n";
        return;
    }
    services.gameService().submitScore(id, std::int64_t(std::llround(value)), [](bool) {});
}

void WordRound::standardEnd() {
    if (!settings_.leaderboard.empty()) {
        submitScore(settings_.leaderboard, settings_.leaderboardValue ? settings_.leaderboardValue(*this) : currentScore);
        currentBoard = settings_.leaderboard;
    }
    destroyLetters();
    if (settings_.endGoalEvents) settings_.endGoalEvents(*this);
    resultsScreen();
    if (settings_.endRecords) settings_.endRecords(*this);
    saveRecord(rec::keys::achTable);
    saveRecord(rec::keys::statTable);
}

void WordRound::openResults() {
    destroyLetters();
    resultsScreen();
}

bool WordRound::allAtMostOneGuess() const {
    return std::all_of(attemptTable.begin(), attemptTable.end(), [](int a) { return a <= 1; });
}

void WordRound::markAch(std::size_t slot) { rec::setUnlockMe(*achTable_, slot); }

void WordRound::saveRecord(const char* key) { app().records().save(key); }

// ---------------------------------------------------------------- results

void WordRound::resultsScreen() {
    std::optional<CoinAward> award;
    if (settings_.coinRule) award = settings_.coinRule(*this);
    if (settings_.pacesAds) {
        auto& rng = app().services().random();
        const auto draw = rng.range(1, 100);
        int& n = g().numCanAdPlay;
        if (n > 0) {
            n -= 1;
        } else if (draw <= 70 || n <= -2) {
            auto& ads = app().services().ads();
            if (ads.isLoaded("interstitial")) ads.show("interstitial");
            n = 3;
        } else {
            n -= 1;
        }
    }
    results_ = std::make_unique<ResultsOverlay>(*this);
    results_->show();
    if (titleText) applyTheme();
    if (award) {
        const double balance = rec::statEntry(*themeTable_, rec::theme::coins);
        if (award->creditFirst) {
            themeTable_->set(rec::theme::coins, balance + award->coins);
            saveRecord(rec::keys::themeTable);
            banner_ = std::make_unique<CoinBanner>(scene_, layout_, *themeTable_);
            banner_->show(award->coins, award->oldTotal);
        } else {
            banner_ = std::make_unique<CoinBanner>(scene_, layout_, *themeTable_);
            banner_->show(award->coins, balance);
            themeTable_->set(rec::theme::coins, balance + award->coins);
            saveRecord(rec::keys::themeTable);
        }
    }
}

// ---------------------------------------------------------------- colours

std::vector<eng::ObjPtr> WordRound::themeList() const {
    std::vector<eng::ObjPtr> list = {xButton, skipButton, titleBanner, background, infoBanner, helpText,
                                     scoreText, bankBanner, wordsText, titleText, bankText, clockText};
    if (results_ && results_->title()) list.push_back(results_->title());
    for (const auto& t : letterObjs) list.push_back(t);
    for (const auto& t : wordGuessLetters) list.push_back(t);
    if (settings_.livesRule.hearts > 0)
        for (const auto& h : livesImages) list.push_back(h);
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    return list;
}

void WordRound::applyTheme() { app().setTheme(themeList()); }

void WordRound::nightMode() {
    if (!veil) return;
    if (g().isNightMode) {
        background->setFillColor(kNightBackground);
        for (auto& t : {clockText, wordsText, scoreText})
            if (t) t->setFillColor(1, 1, 1);
        for (eng::DisplayObject* o : {static_cast<eng::DisplayObject*>(xButton.get()), static_cast<eng::DisplayObject*>(skipButton.get()),
                                      static_cast<eng::DisplayObject*>(titleBanner.get()), static_cast<eng::DisplayObject*>(infoBanner.get()),
                                      static_cast<eng::DisplayObject*>(bankBanner.get())})
            if (o) o->setFillColor(kNightAccent);
        for (auto& t : letterObjs)
            if (t) t->setFillColor(kNightAccent);
        for (auto& t : wordGuessLetters)
            if (t && !t->isRemoved()) t->setFillColor(kNightAccent);
        helpText->setFillColor(0.69f, 0.69f, 0.69f);
        for (auto& h : livesImages)
            if (h) h->setFillColor(0, 0, 0);
        veil->alpha = 0.4f;
        veil->toFront();
    } else {
        veil->alpha = 0;
        if (g().isThemed) {
            std::vector<eng::ObjPtr> list = themeList();
            if (settings_.livesRule.hearts > 0)
                list.erase(std::remove_if(list.begin(), list.end(),
                                          [this](const eng::ObjPtr& o) {
                                              return std::find(livesImages.begin(), livesImages.end(), o) != livesImages.end();
                                          }),
                           list.end());
            app().setTheme(list);
        }
    }
}

// ---------------------------------------------------------------- hearts

void WordRound::buildHearts() {
    const float W = float(layout_.geometry.screenWidth), H = float(layout_.geometry.screenHeight);
    const float left = float(layout_.geometry.screenLeft);
    for (int i = 1; i <= settings_.livesRule.hearts && i <= 3; ++i) {
        auto h = eng::newImage(*view_, iconPath(layout_.profile, "heart"), 0, 0);
        const float x = left + W / 4 + (float(i) - 0.5f) * W / 6;
        h->x = x;
        h->y = wordsText->y + h->height() + (H / 11) / 3;
        h->setTag("themeType", "background");
        h->name = "heart" + std::to_string(i);
        livesImages[size_t(i - 1)] = h;
    }
}

void WordRound::replaceHeart(int slot, bool whole) {
    if (slot < 1 || slot > 3 || !livesImages[size_t(slot - 1)]) return;
    auto& old = livesImages[size_t(slot - 1)];
    const float x = old->x, y = old->y;
    scene_.sched().cancelTweensOf(old.get());
    // The new heart takes the old one's place in the drawing order.
    eng::Group* parent = old->parent();
    size_t index = parent ? parent->numChildren() : 0;
    if (parent)
        for (size_t i = 0; i < parent->numChildren(); ++i)
            if (parent->child(i) == old) index = i;
    old->removeSelf();
    auto h = eng::newImage(*view_, iconPath(layout_.profile, whole ? "heart" : "brokenHeart"), x, y);
    view_->insert(index, h);
    h->xScale = h->yScale = 1.5f;
    h->setTag("themeType", "background");
    h->name = std::string(whole ? "heart" : "brokenHeart") + std::to_string(slot);
    old = h;
}

// One phase of the beat: shrink to 1 (grow=false) or swell to 1.5; heart 3 starts the next phase.
void WordRound::heartbeat(bool grow) {
    if (ended_ || heartbeatStopped_) return;
    const int hearts = settings_.livesRule.hearts;
    if (numLives > hearts) {
        heartbeatStopped_ = true;
        return;
    }
    for (int i = numLives; i <= hearts; ++i) {
        auto& h = livesImages[size_t(i - 1)];
        if (!h) continue;
        const float s = grow ? 1.5f : 1.f;
        eng::TweenParams p{.xScale = s, .yScale = s, .time = grow ? 600.0 : 500.0};
        // The last heart drives the beat; breaking it mid-phase removes its tween, and the beat stops.
        if (i == hearts) p.onComplete = [this, grow] { heartbeat(!grow); };
        (grow ? scaleDown : scaleUp)[size_t(i - 1)] = scene_.sched().tween(h, p);
    }
}

} // namespace qround
