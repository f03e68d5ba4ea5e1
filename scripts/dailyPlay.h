#pragma once
// Daily Play: the same 25 words for every player on a calendar day, against a clock that counts up.
#include <optional>
#include <string>

#include "main.h"
#include "round/roundScene.h"

namespace quill {

class DailyPlay : public qround::RoundScene {
public:
    explicit DailyPlay(App& app);

    // The day key of this load ("YYYYDDMM").
    const std::string& tempString() const { return tempString_; }

protected:
    void loaded() override;
    void beforeBuild() override;

private:
    static qround::ModeSettings settings(DailyPlay* self);
    void endStep(qround::RoundContext& r);

    std::string tempString_;
    std::optional<std::string> lastSavedRandomSeed_;
    bool firstDayVar_ = false;
    bool canShow_ = false;
    double lastAmount_ = 0;
};

} // namespace quill
