#pragma once
// How every challenge run ends: the end step decides completed or failed once, records a completion
// (the "compCha" goal first, then the run's flag and achievement), and runs the curtain that shows
// "CHALLENGE" over "COMPLETED!" or "FAILED!"; then the round's results open in their challenge form:
// the run's title, "Return to Challenges" as the only way out, and the reward counted in the coin
// banner. A run scene is a word round whose settings went through `configure`.
#include <functional>
#include <memory>

#include "main.h"
#include "round/modeSettings.h"
#include "round/wordRound.h"
#include "scripts/challengeRuns/challengeTable.h"

namespace quill::challenges {

// Whether the run, as it stands at its end, counts as completed.
using CompletionTest = std::function<bool(qround::WordRound&)>;
// Hell and Obscure: ten or more words solved.
bool tenWordsSolved(qround::WordRound& r);

inline constexpr char kIncompleteSound[] = "soundFx/Event 10.mp3";
inline constexpr char kHeavyClickSound[] = "soundFx/heavyClick.wav";
inline constexpr eng::Color kCompletedGold = eng::rgb255(218, 165, 32);
inline constexpr eng::Color kFailedRed = eng::rgb255(128, 0, 32);
// The curtain's beats, from the end step.
inline constexpr double kCurtainClosedMs = 1500;
inline constexpr double kResultsOpenMs = 3600;

class ChallengeEnding {
public:
    ChallengeEnding(Run run, CompletionTest completed);
    ChallengeEnding(const ChallengeEnding&) = delete;
    ChallengeEnding& operator=(const ChallengeEnding&) = delete;

    // The run's settings with the ending's parts filled in: the results' title and exit, the hidden
    // "Play Again" and its replay name, the screen tag, the ad pacing, the reward and the end step.
    qround::ModeSettings configure(qround::ModeSettings s);
    // At every load of the run scene: no result yet, nothing to pay.
    void reset();
    // The end step after the round has stopped (the round's `customEnd`).
    void endStep(qround::WordRound& r);

    const ChallengeRun& info() const { return challengeRun(run_); }
    int myCValue() const { return myCValue_; }
    // 1 completed, 0 failed, -1 before the end.
    int result() const { return result_; }

private:
    void comChallengeTrans(qround::WordRound& r);
    void dummyFunc(qround::WordRound& r);
    void swipeAway(qround::WordRound& r);

    Run run_;
    CompletionTest completed_;
    int myCValue_ = 0;
    int result_ = -1;
    std::shared_ptr<eng::Rect> leftPanel_, rightPanel_;
    std::shared_ptr<eng::Text> challengeText_, resultText_;
};

// A challenge run scene: one word round under the run's settings, ending through the challenge
// ending. The runs differ only in the settings and completion test they pass in.
class ChallengeRunScene : public GameScene {
public:
    ChallengeRunScene(App& app, Run run, qround::ModeSettings settings, CompletionTest completed);
    void load() override;
    void build(eng::Group& view) override { round_.build(view); }
    qround::WordRound& round() { return round_; }
    ChallengeEnding& ending() { return ending_; }

private:
    ChallengeEnding ending_;  // before the round: the round's settings point into it
    qround::WordRound round_;
};

} // namespace quill::challenges
