#pragma once
// Easing curves as pure functions of progress, so they can be checked by table.

namespace eng {

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad, OutInQuad,
    InCubic, OutCubic, InOutCubic, OutInCubic,
    InExpo, OutExpo, InOutExpo, OutInExpo,
    InSine, OutSine, InOutSine, OutInSine,
};

// Maps progress t in [0,1] to eased progress; t outside is clamped. ease(e,0)=0, ease(e,1)=1.
float ease(Ease e, float t);

} // namespace eng
