#pragma once
// One Way Road: the same 25 words for everyone, in a fixed order, with no skip and only the target
// accepted, against a clock that counts up.
#include <cstdint>

#include "round/roundScene.h"

namespace quill {

class OneWayRoad : public qround::RoundScene {
public:
    explicit OneWayRoad(App& app);
    // The shuffle seed of this load, from today's UTC date.
    std::uint64_t dateSeed() const { return dateSeed_; }

protected:
    void loaded() override;

private:
    static qround::ModeSettings settings(OneWayRoad* self);
    std::uint64_t dateSeed_ = 0;
};

} // namespace quill
