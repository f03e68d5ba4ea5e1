#pragma once
// The six challenges as data: what the challenges menu sells (cards, rules, prices) and what each
// run's ending pays and records. The menu writes no completion record; the runs do, at their end.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/display.h"
#include "sceneNames.h"

namespace quill::challenges {

enum class Run { Obscure, SandBox, CrossWord, Hell, Enigma, Combo };
inline constexpr std::size_t kRunCount = 6;

// Paying for a card enters its run's scene (`challengeRun(run).scene`); Combo's rule draw comes first.
struct ChallengeCard {
    Run run;
    const char* picture;       // "images/<picture>.png"
    eng::Color intro;          // the disc that shrinks away at the build
    const char* overlayTitle;  // the rule overlay's title
    int price;                 // coins
    const char* rules;
};

// The cards in the menu's order: Obscure, SandBox, CrossWord, Hell, Enigma, Combo.
const std::array<ChallengeCard, kRunCount>& challengeCards();
const ChallengeCard& challengeCard(Run run);

// What a run's ending needs of it. Its replay name and screen tag are in its scene's row.
struct ChallengeRun {
    const char* scene;       // the run's scene, one of scene::k...
    const char* title;       // the results' title
    int reward;              // coins paid back when completed: the entry price
    std::size_t statFlag;    // statTable completion flag
    std::size_t achSlot;     // achTable slot earned on completion
    bool pacesAds;           // the results run the interstitial pacing
};
const ChallengeRun& challengeRun(Run run);
// The run's name: under its card, and the one the goals know it by.
std::string_view runName(Run run);

} // namespace quill::challenges
