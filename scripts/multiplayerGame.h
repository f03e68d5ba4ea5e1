#pragma once
// The two-player match: the host's and the guest's screen are one lean round with a role. Both play
// the same five words from the host's seed, each solve shows on the other's right-hand side, and
// both compare the same scores at the end. Moves travel over the game service's room; every
// received move is checked before it counts. A room lost (the service gone) or an opponent's seat
// given up without an end stops the play at once.
#include <memory>
#include <optional>
#include <string>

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
    static constexpr double kEndWaitMs = 3000;    // a device's wait for the other's end before comparing

    MultiplayerGame(App& app, Role role);
    void build(eng::Group& view) override;
    // One room message: acted on only when it comes from the opponent in this match and has the shape
    // and values of a known move; anything else is logged and dropped.
    void reactMove(const plat::RoomMessage& m);

    Role role() const { return role_; }
    long long seed() const { return rSeed_; }
    int opponentScore() const { return oppScore_; }
    int opponentWordsLeft() const { return oppWords_; }
    // "YOUWIN", "TiedGame" or "YOULOSE" once compared, else "".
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
    void countdownTick();
    void startPlay();
    void giveUpWaiting();
    void matchEnd();
    void compareAndSpell();
    void opponentEnded();
    void watchRoom();
    void showOpponent();
    void drop(const std::string& why, const std::string& text) const;
    eng::ObjPtr named(const std::string& name) const;

    Role role_;
    std::optional<std::string> room_, other_;
    std::string myScoreAction_, myWordsAction_, theirScoreAction_, theirWordsAction_;
    long long rSeed_ = 0;
    bool haveSeed_ = false;  // the seed the words come from is known (the host's own, or received)
    bool drawn_ = false;     // the words are drawn; no seed changes them any more
    bool holding_ = false;   // the guest's countdown waits at 0 for the host's seed
    bool ended_ = false, gotEnd_ = false, sentEnd_ = false, compared_ = false;
    int oppScore_ = 0, oppWords_ = kWords, step_ = 0;
    std::string outcome_;
    eng::Handle countdown_, seedWait_, endWait_, overTimer_, roomWatch_;
    std::shared_ptr<eng::Text> countdownText_, oppWordsText_, oppScoreText_;
    std::vector<eng::ObjPtr> hidden_;  // shown when the play begins
};

} // namespace quill
