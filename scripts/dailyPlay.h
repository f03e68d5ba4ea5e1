#pragma once
// Daily Play: the same 25 words for every player on a calendar day, against a clock that counts up.
#include <optional>
#include <string>

#include "main.h"
#include "round/wordRound.h"

namespace quill {

class DailyPlay : public GameScene {
public:
    explicit DailyPlay(App& app);
    void load() override;
    void build(eng::Group& view) override;
    qround::WordRound& round() { return round_; }

    // The day key of this load ("YYYYDDMM").
    const std::string& tempString() const { return tempString_; }

private:
    qround::ModeSettings settings();
    void endStep(qround::WordRound& r);

    qround::WordRound round_;
    std::string tempString_;
    std::optional<std::string> lastSavedRandomSeed_;
    bool firstDayVar_ = false;
    bool canShow_ = false;
    double lastAmount_ = 0;
};

} // namespace quill
