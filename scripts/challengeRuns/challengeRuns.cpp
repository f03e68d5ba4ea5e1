#include "scripts/challengeRuns/challengeRuns.h"

#include <algorithm>
#include <cstring>

#include "records/records.h"
#include "round/wordLists.h"

namespace quill::challenges {

using qround::Judgement;
using qround::RoundContext;
using qround::Verdict;

namespace {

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
    m.countsOtherValidWords = false;
    m.praise = {"Fantastic!", "Great!", "Good Job!", "Correct!", "You're on a roll!"};
    m.rejection = {"Nope!", "Try Again!", "Not Quite!", "Keep Trying!"};
    return m;
}

} // namespace

bool startsWithRareLetter(const std::string& upperWord) {
    return !upperWord.empty() && std::strchr(kRareLetters, upperWord[0]) != nullptr;
}

qround::ModeSettings hellSettings() {
    qround::ModeSettings m = challengeBase();
    m.clockRule = {.start = 15, .step = -1, .resetEachWord = false, .onAccept = 10, .onReject = -5, .onSkip = -2};
    m.endRule = {.clockOut = true, .wordsToWin = 10};
    m.holidayBackgrounds = false;
    return m;
}

qround::ModeSettings obscureSettings() {
    qround::ModeSettings m = hellSettings();
    m.wordSource = qround::WordSource::ObscureList;
    m.refillsPool = true;
    m.clockRule = {.start = 300, .step = -1, .resetEachWord = false};
    m.endRule = {.clockZero = true, .wordsToWin = 10};
    m.holidayBackgrounds = true;
    // A list word with a common first letter can only be skipped: the rule refuses even the target.
    m.judgesTarget = true;
    m.judge = [](RoundContext& r, const std::string& guess) {
        const std::string up = qround::toUpperWord(guess);
        const bool valid = r.isValidWord(guess);
        const bool fresh = !qround::usedWord(r.state.word.usedWords, up);
        r.state.word.usedWords.push_back(up);
        if (!valid) return Judgement{.verdict = Verdict::Wrong};
        if (startsWithRareLetter(up)) return Judgement{.verdict = Verdict::Solved};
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
    m.endRule = {.clockZero = true, .allSolved = true};
    m.skipSound = false;
    m.xClearsPause = false;
    m.watchesPause = true;
    m.resultsShowSolvingWord = true;
    // The target or a dictionary word solves; a word only the undrawn pool knows is turned away
    // without a word, so the tiles simply come back.
    m.judge = [](RoundContext& r, const std::string& guess) {
        if (r.isDictionaryWord(guess)) return Judgement{.verdict = Verdict::Solved};
        if (r.isPoolWord(guess)) return Judgement{.verdict = Verdict::Refused, .sound = false};
        return Judgement{.verdict = Verdict::Wrong};
    };
    return m;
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
