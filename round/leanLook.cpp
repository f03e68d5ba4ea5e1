#include <algorithm>

#include "main.h"
#include "round/roundLook.h"
#include "theme.h"

namespace qround {
namespace {

using quill::kBlack;
using quill::kNightBackground;
using quill::kWhite;
constexpr eng::Color kNightTiles{75 / 255.f, 75 / 255.f, 75 / 255.f, 1};
constexpr eng::Color kEndGrey{123 / 255.f, 123 / 255.f, 123 / 255.f, 1};
constexpr eng::Color kSkipDay{0.86f, 0.16f, 0.16f, 1};
constexpr eng::Color kSkipNight{149 / 255.f, 41 / 255.f, 56 / 255.f, 1};

// The lean letters are the 256 px pictures of the "-2560" set. The profile's scale suits them only
// where its reference is as wide as a tablet's; elsewhere it would run them into each other, so a
// letter is at most an eighth of the screen across (the word row's places are W/7.2 apart) and
// a 10.5th of its height (the bank's rows are H/10 apart).
constexpr float kLetterPicture = 256;
constexpr float kWidthsPerLetter = 8, kHeightsPerLetter = 10.5f;
// The end and skip circles across, in letters.
constexpr float kEndAcross = 1, kSkipAcross = 0.8f;

class LeanLook : public RoundLook {
public:
    explicit LeanLook(LeanOptions o) : o_(std::move(o)) {}

    LookObjects build(eng::Group& view, quill::App& app, const ModeSettings& settings) override {
        const auto& geo = app.screen().geometry;
        const float W = float(geo.screenWidth), H = float(geo.screenHeight);
        const float top = float(geo.screenTop), left = float(geo.screenLeft);
        const std::string font = o_.match ? "Kronika" : "GeosansLight";
        const float size = o_.match ? W / 9 : W / 10;

        background_ = eng::newRect(view, float(geo.centerX), float(geo.centerY), W, H);
        background_->setFillColor(quill::kDayBackground);
        background_->name = "background";

        auto line = [&](const std::string& name, float x, float y) {
            auto t = eng::newText(view, {.text = "", .font = font, .size = size, .x = x, .y = y});
            t->setFillColor(kBlack);
            t->name = name;
            texts_.push_back(t);
            return t;
        };
        const float firstY = top + H / 14;
        LookObjects out;
        if (o_.match) {
            // Own words left and score on the left, the clock in the middle; the scene adds the
            // opponent's pair on the right.
            out.wordsLine = line("wordsLeftP1", left + W / 6, firstY);
            out.scoreLine = line("scoreLeft", left + W / 6, firstY + 1.3f * size);
            out.scoreLine->setText(scoreText(0));
            out.clockLine = line("timerDisplay", left + W / 2, firstY);
        } else {
            float clockY = firstY;
            if (settings.showsScoreLine) {
                out.scoreLine = line("scoreDisplay", left + W / 2, firstY);
                out.scoreLine->setText(scoreText(0));
                clockY = firstY + 1.3f * size;
            }
            out.clockLine = line("timerDisplay", left + W / 2, clockY);
            out.wordsLine = line("wordsLeft", left + W - W / 10, firstY);
        }
        const float letter = kLetterPicture * tileScale(app.screen());
        if (o_.endCircle) {
            end_ = eng::newCircle(view, left + W / 10, firstY, kEndAcross * letter / 2);
            end_->setFillColor(kBlack);
            end_->name = "backButton";
            out.xButton = end_;
        }
        const eng::Point lastPlace = rowPlace(app.screen(), 5);
        skip_ = eng::newCircle(view, left + W - W / 14, lastPlace.y, kSkipAcross * letter / 2);
        skip_->setFillColor(kSkipDay);
        skip_->setStrokeColor(kBlack);
        skip_->strokeWidth = letter / 15;
        skip_->name = "skipButton";
        if (o_.skip) out.skipButton = skip_;
        else skip_->alpha = 0;
        return out;
    }

    void finish(eng::Group&, quill::App&, const std::vector<eng::ObjPtr>&) override {}

    std::string clockText(const std::string& time) const override { return time; }
    // With a goal the count shows what is left of it.
    std::string wordsText(int words, int outOf) const override { return std::to_string(outOf > 0 ? outOf - words : words); }
    std::string scoreText(int score) const override { return std::to_string(score); }
    std::vector<eng::ObjPtr> themed() const override { return {}; }

    void paint(eng::Group&, quill::App& app, const std::vector<eng::ObjPtr>& extra) override {
        // Night mode repaints; the day colours are the ones the screen was built in.
        if (!app.g.isNightMode || !background_) return;
        background_->setFillColor(kNightBackground);
        for (auto& t : texts_)
            if (t) t->setFillColor(kWhite);
        if (end_) {
            end_->setFillColor(kEndGrey);
            end_->setStrokeColor(kWhite);
            end_->strokeWidth = skip_->strokeWidth;
        }
        skip_->setFillColor(kSkipNight);
        for (const auto& o : extra)
            if (auto img = std::dynamic_pointer_cast<eng::Image>(o)) img->setFillColor(kNightTiles);
    }

    // The large letter pictures, sized for the screen whatever its image set.
    std::string tilePicture(const quill::ScreenLayout&, char letter) const override {
        return "images/" + o_.letterFolder + "/letter" + std::string(1, letter) + "Flat-2560.png";
    }
    std::string outlinePicture(const quill::ScreenLayout&) const override {
        return "images/Android/blankLetterOutlineFlat-2560.png";
    }
    // `scaleMe` of the lean profile, held to what keeps the letters apart.
    float tileScale(const quill::ScreenLayout& s) const override {
        const float W = float(s.geometry.screenWidth), H = float(s.geometry.screenHeight);
        const float apart = std::min(W / kWidthsPerLetter, H / kHeightsPerLetter) / kLetterPicture;
        return std::min(float(s.ratios.scale), apart);
    }
    bool tileBacking() const override { return false; }
    // A third of the way down, the places closer together than the themed round's.
    eng::Point rowPlace(const quill::ScreenLayout& s, int k) const override {
        const auto& g = s.geometry;
        return {float(g.screenLeft + g.screenWidth / 2 + (k - 3) * g.screenWidth / 7.2),
                float(g.screenTop + g.screenHeight / 3)};
    }
    bool wearsTheme() const override { return false; }
    bool veiled() const override { return false; }

private:
    LeanOptions o_;
    std::shared_ptr<eng::Rect> background_;
    std::shared_ptr<eng::Circle> end_, skip_;
    std::vector<std::shared_ptr<eng::Text>> texts_;
};

} // namespace

std::unique_ptr<RoundLook> leanLook(LeanOptions options) { return std::make_unique<LeanLook>(std::move(options)); }

} // namespace qround
