#pragma once
// How every challenge run ends: the end step decides completed or failed once, records a completion
// (the "compCha" goal first, then the run's flag and achievement) and credits its reward, all in one
// save, and runs the curtain that shows
// "CHALLENGE" over "COMPLETED!" or "FAILED!"; then the round's results open in their challenge form:
// the run's title, "Return to Challenges" as the only way out, and the reward counted in the coin
// banner. A run scene is a word round whose settings went through `configure`.
#include <functional>
#include <memory>

#include "main.h"
#include "round/modeSettings.h"
#include "round/roundScene.h"
#include "scripts/challengeRuns/challengeTable.h"

namespace quill::challenges {

// Whether the run, as it stands at its end, counts as completed.
using CompletionTest = std::function<bool(qround::RoundContext&)>;
// Hell and Obscure: ten or more words solved.
bool tenWordsSolved(qround::RoundContext& r);

inline constexpr char kCompletedSound[] = "soundFx/Event 3.mp3";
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
    // The hooks call into `ending`, which may be built after the settings.
    static qround::ModeSettings configure(ChallengeEnding* ending, Run run, qround::ModeSettings s);
    // At every load of the run scene: no result yet, nothing to pay.
    void reset();
    // The end step after the round has stopped (the round's `customEnd`).
    void endStep(qround::RoundContext& r);

    const ChallengeRun& info() const { return challengeRun(run_); }
    // 1 completed, 0 failed, -1 before the end.
    int result() const { return result_; }

private:
    void comChallengeTrans(qround::RoundContext& r);
    void dummyFunc(qround::RoundContext& r);
    void swipeAway(qround::RoundContext& r);

    Run run_;
    CompletionTest completed_;
    int myCValue_ = 0;
    double paidFrom_ = 0;  // the balance the reward was added to
    int result_ = -1;
    std::shared_ptr<eng::Rect> leftPanel_, rightPanel_;
    std::shared_ptr<eng::Text> challengeText_, resultText_;
};

// A challenge run scene: one word round under the run's settings, ending through the challenge
// ending. The runs differ only in the settings and completion test they pass in.
class ChallengeRunScene : public qround::RoundScene {
public:
    ChallengeRunScene(App& app, Run run, qround::ModeSettings settings, CompletionTest completed);
    ChallengeEnding& ending() { return ending_; }

protected:
    void loaded() override;

private:
    ChallengeEnding ending_;
};

} // namespace quill::challenges
