/*
 * Builds the settings the lean screens start from and tests whether a guess is a known word other
 * than the target. The settings come back by value, so a mode can change its copy without
 * affecting the others.
 */
#include "scripts/leanRound.h"

#include "round/roundLook.h"
#include "round/wordLists.h"
#include "sceneNames.h"

namespace quill {

qround::ModeSettings leanSettings() {
    qround::ModeSettings m;
    m.wordSource = qround::WordSource::BuiltinList;
    m.drawRule = qround::DrawRule::UniformPool;
    m.acceptRule = qround::AcceptRule::TargetOnly;
    m.scoreRule = qround::ScoreRule::None;
    m.skipRule.click = false;
    m.quiet = true;
    m.keepsRecords = false;
    m.pacesAds = false;
    m.loadsAds = false;
    m.endSound = false;
    m.watchesPause = true;
    m.firstAttemptSlot = 0;
    m.lateSolveSlot = 0;
    m.profileTable = ProfileTable::Lean;
    m.look = [] { return qround::leanLook(); };
    m.results = {.titleBanner = false, .themed = false, .promoBanner = false, .testerBar = true, .previewRows = 6, .rowsPerPage = 12,
                 .exitAloneInMiddle = false};
    m.exitButton = {.label = "Continue", .scene = scene::kPlayMenu, .effect = eng::Effect::Fade};
    return m;
}

bool isOtherWord(qround::RoundContext& r, const std::string& guess) {
    const std::string& target = r.state.word.choseWord;
    if (guess == target) return false;
    // The pool list is asked first; the dictionary lookup runs only when that fails, and it gets
    // the guess in upper case.
    return qround::checkDictionary(r.state.listOfWordsDup, guess, target) || r.dictionary().contains(qround::toUpperWord(guess));
}

} // namespace quill
