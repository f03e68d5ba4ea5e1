/*
 * Gives a mode's hooks their access to the round by handing nearly every call straight to
 * `WordRound`, so a change in behaviour belongs there. The word tests do a little more: they
 * combine the target and pool from the shared state with the round's dictionary. The context holds
 * only references, so it must not outlive the round or the state.
 */
#include "round/roundContext.h"

#include "round/wordLists.h"
#include "round/wordRound.h"

namespace qround {

const ModeSettings& RoundContext::settings() const { return round_.settings(); }
quill::App& RoundContext::app() { return round_.app(); }
quill::Globals& RoundContext::g() { return round_.g(); }
plat::Table& RoundContext::statTable() { return round_.statTable(); }
plat::Table& RoundContext::themeTable() { return round_.themeTable(); }
void RoundContext::markAch(std::size_t slot) { round_.markAch(slot); }
void RoundContext::saveRecord(const char* key) { round_.saveRecord(key); }
void RoundContext::submitScore(const std::string& key, double value) { round_.submitScore(key, value); }
std::string RoundContext::targetStore() const { return round_.targetStore(); }
void RoundContext::showHelp(const std::string& text) { round_.showHelp(text); }
void RoundContext::openResults() { round_.openResults(); }
void RoundContext::stopSteps() { round_.stopSteps(); }
eng::Group& RoundContext::group() { return round_.group(); }
const quill::ScreenLayout& RoundContext::layout() const { return round_.layout(); }
eng::Scheduler& RoundContext::sched() { return round_.sched(); }
void RoundContext::freezeTiles() { round_.freezeTiles(); }
void RoundContext::removeTiles() { round_.destroyLetters(); }
bool RoundContext::won() const { return round_.won(); }
bool RoundContext::allAtMostOneGuess() const { return round_.allAtMostOneGuess(); }
bool RoundContext::isValidWord(const std::string& guess) const {
    return isValidGuess(guess, state.word.choseWord, state.listOfWordsDup, round_.dictionary());
}
bool RoundContext::isPoolWord(const std::string& guess) const { return checkDictionary(state.listOfWordsDup, guess, state.word.choseWord); }
// The list is in upper case, so "crane" is looked up as "CRANE"; `isValidWord` and `isPoolWord`
// pass the guess on as it is.
bool RoundContext::isDictionaryWord(const std::string& guess) const { return round_.dictionary().contains(toUpperWord(guess)); }
void RoundContext::showLines() { round_.showLines(); }
const WordList& RoundContext::dictionary() const { return round_.dictionary(); }
const RoundLook& RoundContext::look() const { return round_.look(); }
SeededGenerator& RoundContext::seeded() {
    // Made on first use and kept in the round, so later calls carry on one sequence; a new
    // generator per call would repeat the same first draws. One already set keeps its position.
    if (!round_.seeded) round_.seeded = SeededGenerator(0);
    return *round_.seeded;
}

} // namespace qround
