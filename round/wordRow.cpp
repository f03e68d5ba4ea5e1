/*
 * Runs a row of blanked letters from draw to verdict, either with targets taken at random from a
 * pool or with positions drawn ahead from a seeded generator. A start checks that there is
 * something to deal, and in the seeded mode it also draws every position. A deal then turns the
 * current position into a pattern, a fill order and a bank, which placing, judging and recording a
 * solve read back. The round state carries everything between these steps, above all
 * iteratorCheck, the position on show counted from 1. Moving on relies on an earlier check that a
 * next position exists.
 */
#include "round/wordRow.h"

#include <algorithm>
#include <iostream>

#include "platform/services.h"
#include "records/records.h"
#include "round/roundContext.h"
#include "round/roundLook.h"
#include "round/seededRandom.h"
#include "round/wordLists.h"

namespace qround {

void WordBoard::moveOn(RoundContext& r) { r.state.iteratorCheck += 1; }

// Takes the outlines from the first set's own cells, so a board whose later sets lie elsewhere
// needs its own override.
std::vector<eng::Point> WordBoard::outlines(RoundContext&, const BoardSet& first) const {
    std::vector<eng::Point> out;
    for (const auto& c : first.cells) out.push_back(c.at);
    return out;
}

// An entry in the rule wins even when its list is empty, and deal then leaves the word unblanked.
// The reference may point into the rule, so it must not outlive it.
const std::vector<std::vector<std::size_t>>& layoutsFor(const BlankRule& rule, int blanks) {
    const auto it = rule.layouts.find(blanks);
    return it != rule.layouts.end() ? it->second : blankLayouts(blanks);
}

namespace {

bool preDrawn(const RoundContext& r) { return r.settings().drawRule == DrawRule::PreDrawnSeeded; }

// The next pre-drawn position after the one on show, if any is left.
std::optional<std::size_t> nextPosition(const RoundContext& r) {
    const RoundState& st = r.state;
    if (!r.settings().preDrawWraps) {
        // iteratorCheck counts from 1, so read as an index from 0 it already names the following
        // position: with 3 on show, index 3 is the fourth word.
        const auto next = size_t(st.iteratorCheck);
        if (next < st.list25.size()) return next;
        return std::nullopt;
    }
    // The wrapping search works on indexes from 0, hence the 1 taken off here and added again in
    // moveOn.
    return circulateCheck(st.completionTable, size_t(st.iteratorCheck - 1));
}

} // namespace

// The pool mode only needs a word left. The seeded mode has to draw its positions first, because
// both of its checks look at the size of the drawn list.
BoardStart WordRow::start(RoundContext& r) {
    const ModeSettings& s = r.settings();
    if (!preDrawn(r)) {
        if (!r.state.listOfWordsDup.empty()) return BoardStart::Deal;
        std::cerr << "word round: the word pool is empty\n";
        return BoardStart::Nothing;
    }
    choosePositions(r);
    // Tested before the empty case, so a mode with tooFewWords set reports TooFew even when
    // nothing at all was drawn.
    if (s.tooFewWords && r.state.list25.size() < s.preDrawCount) {
        std::cerr << "word round: " << r.state.list25.size() << " words for a draw of " << s.preDrawCount << "\n";
        return BoardStart::TooFew;
    }
    if (r.state.list25.empty()) {
        std::cerr << "word round: nothing to draw the positions from\n";
        return BoardStart::Nothing;
    }
    r.state.iteratorCheck = 1;
    return BoardStart::Deal;
}

void WordRow::choosePositions(RoundContext& r) {
    RoundState& st = r.state;
    // chooseWords works on a plain vector, and the pool is rebuilt afterwards from what that
    // vector then holds.
    std::vector<std::string> pool = st.listOfWordsDup.words();
    SeededDraw d = chooseWords(r.seeded(), pool, r.settings().preDrawCount, r.settings().blankRule.counts);
    st.listOfWordsDup = WordPool(std::move(pool));
    st.list25 = d.list25;
    st.dReps = d.dReps;
    st.nReps = d.nReps;
    // A mode that lists solved words gets no targets here, since solved appends its words one by
    // one.
    if (!r.settings().row.listsSolvedWords) st.allWordsTable = d.list25;
    // The attempt and completion tables get one entry per drawn position, so the same index serves
    // them and list25.
    st.attemptTable.assign(st.list25.size(), 0);
    st.completionTable.assign(st.list25.size(), false);  // nothing of the new draw solved yet
}

// One target from the pool, uniformly, with its blank count and layout.
void WordRow::drawTarget(RoundContext& r) {
    RoundState& st = r.state;
    auto& rng = r.app().services().random();
    st.attemptTable.push_back(0);
    const auto n = int64_t(st.listOfWordsDup.size());
    // The draw runs from 1 to n and is shifted to an index from 0. The pool must hold a word,
    // which start and hasNext check beforehand.
    st.word.choseWord = st.listOfWordsDup.take(size_t(rng.range(1, n) - 1));
    st.allWordsTable.push_back(st.word.choseWord);
    const auto& counts = r.settings().blankRule.counts;
    // Each entry of counts is equally likely, so a repeated number weighs more: 2, 2, 3 gives two
    // blanks two times in three. An empty list means two blanks.
    const int blanks = counts.empty() ? 2 : counts[size_t(rng.range(0, int64_t(counts.size()) - 1))];
    // The upper bound is held at 1 so that the range stays valid when there are no layouts.
    const int layout = int(rng.range(1, std::max<int64_t>(1, int64_t(layoutsFor(r.settings().blankRule, blanks).size()))));
    st.dReps.push_back(blanks);
    st.nReps.push_back(layout);
}

// The bank: the blanked letters with fillers, or ten drawn letters when the mode draws them all.
std::string WordRow::drawTiles(RoundContext& r) const {
    auto& rng = r.app().services().random();
    auto engineDraw = [&rng](int lo, int hi) { return int(rng.range(lo, hi)); };
    if (r.settings().row.tilesAllDrawn) {
        if (!preDrawn(r)) return drawVowelTiles(engineDraw);
        // Taken by reference, so the draws move the round's own generator on instead of a copy
        // that would repeat itself.
        SeededGenerator& seeded = r.seeded();
        return drawVowelTiles([&seeded](int lo, int hi) { return seeded.random(lo, hi); });
    }
    // Reads locationTable and removedLetters, so deal must have filled both before it asks for the
    // bank.
    const int blanks = int(r.state.word.locationTable.size());
    const std::string fillers = preDrawn(r) ? drawFillers(blanks, r.seeded()) : drawFillers(blanks, engineDraw);
    return fillers + r.state.word.removedLetters;
}

BoardSet WordRow::deal(RoundContext& r) {
    RoundState& st = r.state;
    const size_t p = size_t(st.iteratorCheck - 1);
    // A pre-drawn target is read at index p, while a pool target has just been appended to its
    // tables and is read from their end.
    if (preDrawn(r)) st.word.choseWord = st.list25[p];
    else drawTarget(r);
    const int blanks = preDrawn(r) ? st.dReps[p] : st.dReps.back();
    const int layout = preDrawn(r) ? st.nReps[p] : st.nReps.back();
    const auto& layouts = layoutsFor(r.settings().blankRule, blanks);
    // Layout numbers count from 1. A number outside the list leaves the word whole, with no blanks
    // and no removed letters.
    const SplicedWord s = layout >= 1 && size_t(layout) <= layouts.size() ? splicePositions(st.word.choseWord, layouts[size_t(layout - 1)])
                                                                        : SplicedWord{st.word.choseWord, {}, {}};
    st.word.tempNewString = s.pattern;
    st.word.locationTable.clear();
    // The state keeps blank positions from 1 and the set's fillOrder keeps them from 0: blanks at
    // the second and fourth letters are 2 and 4 here, but 1 and 3 there.
    for (size_t pos : s.locationTable) st.word.locationTable.push_back(int(pos) + 1);
    st.word.removedLetters = s.removedLetters;
    st.word.guessBuffer = s.pattern;

    BoardSet set;
    set.words = {st.word.choseWord};
    set.pattern = s.pattern;
    set.entry = p;
    for (int k = 1; k <= 5 && k <= int(s.pattern.size()); ++k) {
        const char c = s.pattern[size_t(k - 1)];
        // A blank cell carries a zero character instead of the underscore used in the pattern.
        set.cells.push_back({r.look().rowPlace(r.layout(), k), c == '_' ? char(0) : c});
    }
    for (size_t pos : s.locationTable) set.fillOrder.push_back(pos);
    set.tiles = drawTiles(r);
    return set;
}

bool WordRow::hasNext(RoundContext& r) const {
    if (preDrawn(r)) return nextPosition(r).has_value();
    return !r.state.listOfWordsDup.empty();
}

void WordRow::moveOn(RoundContext& r) {
    // Dereferences the result unchecked, so hasNext must have returned true for the same state.
    if (preDrawn(r)) r.state.iteratorCheck = int(*nextPosition(r)) + 1;
    else r.state.iteratorCheck += 1;
}

std::vector<eng::Point> WordRow::outlines(RoundContext& r, const BoardSet&) const {
    // The five slots, whether or not a target is dealt yet.
    std::vector<eng::Point> out;
    for (int k = 1; k <= 5; ++k) out.push_back(r.look().rowPlace(r.layout(), k));
    return out;
}

// Here k counts blanks, not letters of the word. If fillOrder is 1, 3, the tile placed with k = 1
// lands at index 3 of the guess buffer. Each write has its own bounds check, so one may happen
// without the other.
void WordRow::place(RoundContext& r, const BoardSet& set, std::size_t k, char letter) {
    if (k < r.state.word.letterChoice.size()) r.state.word.letterChoice[k] = std::string(1, letter);
    if (k < set.fillOrder.size() && set.fillOrder[k] < r.state.word.guessBuffer.size()) r.state.word.guessBuffer[set.fillOrder[k]] = letter;
}

// With pattern "h_l_o" and placed "el" the result is "hello". Too few letters leave the later
// underscores standing, and surplus letters are ignored.
std::string WordRow::filled(const std::string& pattern, const std::string& placed) {
    std::string out = pattern;
    size_t k = 0;
    for (auto& c : out)
        if (c == '_' && k < placed.size()) c = placed[k++];
    return out;
}

// The comparison with the target is exact, including case. Hitting the target settles the matter
// unless the mode has a judge that also wants to rule on targets. In other cases the judge decides
// alone, and the dictionary is asked only when there is no judge.
Judgement WordRow::judge(RoundContext& r, const BoardSet& set, const std::string& placed) {
    const ModeSettings& s = r.settings();
    const std::string guess = filled(set.pattern, placed);
    Judgement judged{.verdict = guess == set.words.front() ? Verdict::Solved : Verdict::Wrong};
    if (judged.verdict == Verdict::Solved && !(s.judge && s.row.judgesTarget)) return judged;
    if (s.judge) return s.judge(r, guess);
    if (s.acceptRule == AcceptRule::ValidWord && r.isValidWord(guess)) judged.verdict = Verdict::Solved;
    return judged;
}

std::vector<std::string> WordRow::goalWords(const BoardSet& set, const std::string& placed) const {
    return {filled(set.pattern, placed)};
}

void WordRow::solved(RoundContext& r, const BoardSet& set, const std::string& placed) {
    const ModeSettings& s = r.settings();
    RoundState& st = r.state;
    const std::string guess = filled(set.pattern, placed);
    // The bounds check matters because entry is set for pool deals too, where choosePositions has
    // not sized this table.
    if (set.entry < st.completionTable.size()) st.completionTable[set.entry] = true;
    if (s.row.showsSolvingWord && preDrawn(r) && set.entry < st.allWordsTable.size()) st.allWordsTable[set.entry] = guess;
    if (s.row.listsSolvedWords) st.allWordsTable.push_back(guess);
    const std::string up = toUpperWord(guess);
    // Counts an accepted word other than the target, once per word. Both sides are upper-cased so
    // that a difference in case alone does not make another word, and usedWords therefore stores
    // the upper-case form.
    if (s.keepsRecords && s.row.countsOtherValidWords && up != toUpperWord(st.word.choseWord) && !usedWord(st.word.usedWords, up)) {
        auto& stats = r.statTable();
        stats.set(rec::stats::numNotRightClose, rec::statEntry(stats, rec::stats::numNotRightClose) + 1);
        st.word.usedWords.push_back(up);
    }
}

} // namespace qround
