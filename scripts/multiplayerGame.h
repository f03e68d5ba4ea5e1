#pragma once
// The two-player match: the host's and the guest's screen are one lean round with a role. Both play
// the same five words from the host's seed, each solve shows on the other's right-hand side, and
// both compare the same scores at the end. Moves travel over the game service's room; every
// received move is checked before it counts: a score move names the word it was made on, and the
// opponent's scores come no faster than play can make them, so a forged stream cannot count for
// more than the opponent's own play could.
//
// One rule for a link that stalls or drops: the play goes on, the moves waiting to go out, for at
// most kLinkLostMs; then it stops. After its end a side waits kEndWaitMs for the other's end, and
// the room agrees on one verdict for both: the scores when both ends were exchanged, else no
// contest. A side that cannot reach the room for the verdict within kAnswerMs calls it no contest.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nlohmann/json.hpp"
#include "round/roundScene.h"

namespace plat {
struct RoomMessage;
}

namespace quill {

class MultiplayerGame : public qround::RoundScene {
public:
    enum class Role { Host, Guest };
    static constexpr int kWords = 5;              // words of a match
    static constexpr double kSeedWaitMs = 10000;  // the guest's wait for the host's seed after its countdown
    static constexpr double kLinkLostMs = 5000;   // the play with the game network gone, before it stops
    static constexpr double kEndWaitMs = 4000;    // a device's wait for the other's end before it gives up on it
    static constexpr double kAnswerMs = 3000;     // the wait for the room's verdict
    static constexpr int kMoves = 2;              // the version of the moves this game speaks (numbered scores)
    static constexpr double kGuessMs = 1000;      // a judged guess's tiles go home this long before the next can be placed
    static constexpr double kClockSlackMs = 3000; // how far the two sides' countdown ends may lie apart

    MultiplayerGame(App& app, Role role);
    void build(eng::Group& view) override;
    // One room message: acted on only when it comes from the opponent in this match and has the shape
    // and values of a known move; anything else is logged and dropped.
    void reactMove(const plat::RoomMessage& m);

    Role role() const { return role_; }
    long long seed() const { return rSeed_; }
    int opponentScore() const { return oppScore_; }
    int opponentWordsLeft() const { return oppWords_; }
    // "YOUWIN", "TiedGame", "YOULOSE" or "NoContest" once decided, else "".
    const std::string& outcome() const { return outcome_; }

protected:
    void loaded() override;
    void beforeBuild() override;
    void left() override;

private:
    static qround::ModeSettings settings(MultiplayerGame* self, Role role);
    void sendMove(const nlohmann::json& move);
    void sendSeed();
    void sendEnd();
    void sendScore(int points, int word, const std::string& guess);
    void countdownTick();
    void startPlay();
    void giveUpWaiting();
    void matchEnd();
    void settle(const std::string& proposal);
    void verdict(const std::optional<std::string>& agreed);
    void compareAndSpell(bool noContest);
    void opponentEnded();
    void watchRoom();
    void showOpponent();
    void theirScore(int points, int word, const std::string& guess, const std::string& text, double atMs);
    bool paced(double atMs) const;
    void drop(const std::string& why, const std::string& text) const;

    Role role_;
    std::optional<std::string> room_, other_;
    std::string myScoreAction_, myWordsAction_, theirScoreAction_, theirWordsAction_;
    long long rSeed_ = 0;
    bool haveSeed_ = false;  // the seed the words come from is known (the host's own, or received)
    bool drawn_ = false;     // the words are drawn; no seed changes them any more
    bool holding_ = false;   // the guest's countdown waits at 0 for the host's seed
    bool ended_ = false, gotEnd_ = false, sentEnd_ = false, compared_ = false;
    bool seatGone_ = false;    // the opponent's seat was given up (or the room lost) without its end
    bool linkLost_ = false;    // the play stopped because the game network was gone
    bool settling_ = false;    // the verdict was asked of the room
    bool agreedScores_ = false; // the room's verdict: the scores count
    bool numbered_ = false;    // the opponent speaks numbered score moves
    double linkDownSince_ = -1;
    int oppScore_ = 0, oppWords_ = kWords, step_ = 0, oldSolves_ = 0;
    std::array<bool, kWords> theirSolved_{};
    double playFromMs_ = 0;  // this side's countdown end, on its clock: the base of the opponent's pace
    int theirGuesses_ = 0;   // the opponent's score moves counted
    std::vector<std::pair<nlohmann::json, double>> early_; // numbered scores that came before this side's draw, and when
    std::string outcome_;
    eng::Handle countdown_, seedWait_, endWait_, answerWait_, overTimer_, roomWatch_;
    std::shared_ptr<bool> shown_ = std::make_shared<bool>(false); // this visit of the screen is still on
    std::shared_ptr<eng::Text> countdownText_, oppWordsText_, oppScoreText_;
    std::vector<eng::ObjPtr> hidden_;  // shown when the play begins
};

} // namespace quill
