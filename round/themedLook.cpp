/*
 * Builds and recolours the theme-coloured dressing of a round screen: backdrop, title banner, info
 * lines, help line, bank banner and the two corner buttons. The build makes these objects from
 * fractions of the screen size and hands the ones the round writes to or listens on back as shared
 * pointers. The finishing step then adds the night veil and applies the notch shifts, so it has to
 * follow the build. Painting can be repeated and picks night colours, theme colours or neither,
 * but does nothing until the veil exists.
 */
#include <algorithm>

#include "main.h"
#include "records/records.h"
#include "round/roundLook.h"
#include "theme.h"

namespace qround {
namespace {

using quill::NightRole;
using quill::setNightRole;

using quill::kDayBackground;  // also the light text of the banners
// The day fill of the three banners; theme colouring reaches them later through their "buttons"
// tag.
constexpr eng::Color kMainColour = quill::kDefaultMain;

class ThemedLook : public RoundLook {
public:
    explicit ThemedLook(ThemedOptions o) : o_(o) {}

    LookObjects build(eng::Group& view, quill::App& app, const ModeSettings& settings) override {
        // The backdrop is built first because later objects are drawn over earlier ones.
        const Frame f = frameOf(app.screen());
        buildBackdrop(view, app, settings, f);
        buildInfo(view, app.screen(), settings, f);
        buildBank(view, f);
        buildCorners(view, app, settings, f);
        // The background, the info lines and the help line get their night roles where they are
        // made; these five share one role, so they are set together here.
        for (const eng::ObjPtr& o : std::initializer_list<eng::ObjPtr>{x_, skip_, titleBanner_, infoBanner_, bankBanner_})
            setNightRole(o, NightRole::Accent);
        // scoreLine is null when the mode shows no score line, while the other members are always
        // filled.
        return {.clockLine = clock_, .wordsLine = words_, .scoreLine = score_, .helpLine = help_, .title = title_,
                .xButton = x_, .skipButton = skip_, .infoPanel = infoBanner_};
    }

    void finish(eng::Group& view, quill::App& app, const std::vector<eng::ObjPtr>& hearts) override {
        const auto& screen = app.screen();
        // Made here rather than in the build, so that the veil comes after the board and hearts in
        // the view.
        veil_ = quill::newNightVeil(view, screen.geometry, false);
        // The shifts are added to the present positions, so a second call on the same objects
        // would move them twice. With a height of 2100 and the default shares, the info banner
        // drops by 60 and the help line by 42, while the bank banner stays put.
        if (screen.profile.isNotched) {
            const float H = float(screen.geometry.screenHeight);
            // The title and the backing circles only copied their positions at creation and don't
            // follow the banner or the buttons, so each is moved by itself.
            for (const eng::ObjPtr& o : std::initializer_list<eng::ObjPtr>{x_, skip_, xBacking_, skipBacking_, titleBanner_, title_})
                o->y += H * o_.notch.topRow;
            for (const eng::ObjPtr& o : std::initializer_list<eng::ObjPtr>{infoBanner_, clock_, words_}) o->y += H * o_.notch.info;
            if (score_) score_->y += H * o_.notch.info;
            for (const auto& h : hearts)
                if (h) h->y += H * o_.notch.info;
            help_->y += H * o_.notch.help;
        }
    }

    void addLast(eng::Group& view, quill::App& app) override { app.inHouseAd(view); }

    std::string clockText(const std::string& time) const override { return "Time: " + time; }
    std::string wordsText(int words, int outOf) const override {
        // Counting down from 10 with 3 words solved and outOf 0 gives "Words: 7"; a positive outOf
        // adds "/" and the total.
        if (o_.wordsLeftFrom > 0) words = o_.wordsLeftFrom - words;
        return "Words: " + std::to_string(words) + (outOf > 0 ? std::string("/").append(std::to_string(outOf)) : "");
    }
    std::string scoreText(int score) const override { return "Score: " + std::to_string(score); }

    // The score entry can be null, so a caller has to skip nulls. The backing circles are left
    // out: they take the theme's backing colour at build.
    std::vector<eng::ObjPtr> themed() const override {
        return {x_, skip_, titleBanner_, background_, infoBanner_, help_, score_, bankBanner_, words_, title_, bankText_, clock_};
    }

    void paint(eng::Group& view, quill::App& app, const std::vector<eng::ObjPtr>& extra) override {
        if (!veil_) return;
        // Night wins over a theme: while it is on, the theme colouring is not run at all.
        const bool night = app.g.isNightMode;
        // Night colours come from the objects' night roles; the veil then covers the whole round.
        if (night) {
            quill::paintNight(view);
        } else if (app.g.isThemed) {
            std::vector<eng::ObjPtr> list = themed();
            list.insert(list.end(), extra.begin(), extra.end());
            // Nulls come from a missing score line or from the round's extra objects, and are
            // dropped before the theme code sees the list.
            list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
            app.setTheme(list);
        }
        quill::setNightVeil(*veil_, night);
        // Objects added since the last pass would otherwise lie above the veil and stay bright.
        if (night) veil_->toFront();
    }

private:
    struct Frame {
        float W, H, top, left;
    };
    static Frame frameOf(const quill::ScreenLayout& s) {
        const auto& g = s.geometry;
        return {float(g.screenWidth), float(g.screenHeight), float(g.screenTop), float(g.screenLeft)};
    }

    // The background and the title banner with its title.
    void buildBackdrop(eng::Group& view, quill::App& app, const ModeSettings& settings, const Frame& f) {
        const auto& geo = app.screen().geometry;
        const int theme = app.activeTheme();
        background_ = eng::newRect(view, float(geo.centerX), float(geo.centerY), f.W, f.H);
        background_->setFillColor(quill::kDayBackground);
        // Two different tests on the backdrop: every value but ThemeColour passes true to the
        // picture choice, yet only HolidayPictures gets the "backgroundR" tag and the white fill.
        const bool holidays = settings.backdrop != Backdrop::ThemeColour;
        background_->setTag("themeType", settings.backdrop == Backdrop::HolidayPictures ? "backgroundR" : "background");
        background_->name = "background";
        setNightRole(background_, NightRole::Background);
        background_->fillImage = quill::themeBackground(theme, holidays);
        // "backgroundR" keeps the holiday pictures as they are drawn, not tinted by the day colour.
        if (quill::isPictureTheme(theme) && settings.backdrop == Backdrop::HolidayPictures) background_->setFillColor(quill::kWhite);

        // The centre lies half the banner's height below the top, so the banner touches the
        // screen's top edge: with a height of 1100 it spans 0 to 100. The corner buttons use the
        // same centre line.
        titleBanner_ = eng::newRect(view, f.left + f.W / 2, f.top + f.H / 22, f.W / 2, f.H / 11);
        titleBanner_->name = "titleBanner";
        titleBanner_->setFillColor(kMainColour);
        titleBanner_->setTag("themeType", "buttons");
        const std::string banner = settings.bannerTitle.empty() ? settings.title : settings.bannerTitle;
        title_ = eng::newText(view, {.text = banner, .font = "GeosansLight", .size = f.W / 10, .x = titleBanner_->x, .y = titleBanner_->y});
        title_->setFillColor(o_.whiteBannerTitle ? quill::kWhite : kDayBackground);
        title_->setTag("themeType", "titleText");
        title_->name = "bannerTitle";
    }

    // The info banner with the clock, words and score lines; two lines sit apart when there is no third.
    void buildInfo(eng::Group& view, const quill::ScreenLayout& screen, const ModeSettings& settings, const Frame& f) {
        const float infoY = f.top + 2.75f * f.H / 11;
        infoBanner_ = eng::newRect(view, f.left + f.W / 2, infoY, 0.75f * f.W, 2.25f * f.H / 11);
        infoBanner_->name = "infoBanner";
        infoBanner_->setFillColor(kMainColour);
        infoBanner_->setTag("themeType", "buttons");
        float infoSize = f.W / 12;
        // A width of 1200 gives text of size 100, or 80 on the screens that take the smaller size.
        if (o_.infoSizeByPixels ? quill::isIPadClassScreen(f.W, f.H, false) : screen.iPadClass) infoSize = f.W / 15;
        auto infoLine = [&](const std::string& text, float y) {
            auto t = eng::newText(view, {.text = text, .font = "GeosansLight", .size = infoSize, .x = f.left + f.W / 2, .y = y});
            t->setFillColor(kDayBackground);
            t->setTag("themeType", "titleText");
            setNightRole(t, NightRole::Text);
            return t;
        };
        // The clock is made first, with real text, because its measured height sets the spacing of
        // all the lines.
        clock_ = infoLine(clockText("0:00"), infoY);
        const float lineH = clock_->height();
        // Hearts ask for the three-row layout even without a score line, which leaves the third
        // row free of text. With infoY 275 and a line height of 80, the rows lie at 195, 275 and
        // 355; two lines alone lie at 235 and 315.
        if (settings.showsScoreLine || settings.livesRule.hearts > 0) {
            clock_->y = infoY - lineH;
            words_ = infoLine("", infoY);
            if (settings.showsScoreLine) score_ = infoLine(scoreText(0), infoY + lineH);
        } else {
            clock_->y = infoY - lineH / 2;
            words_ = infoLine("", infoY + lineH / 2);
        }
        words_->name = "wordsLine";
        clock_->name = "clockLine";
        if (score_) score_->name = "scoreLine";
    }

    // The help line between the info banner and the bank, and the bank's banner.
    void buildBank(eng::Group& view, const Frame& f) {
        // Must match the banner centre used for the info lines, or the help line drifts from its
        // place.
        const float infoY = f.top + 2.75f * f.H / 11;
        const float bankY = f.top + 6.75f * f.H / 11;
        const float infoTopEdge = infoY - 2.25f * f.H / 22;
        const float bankBottom = bankY + f.H / 44;
        help_ = eng::newText(view, {.text = "", .font = "GeosansLight", .size = f.W / 14, .x = f.left + f.W / 2, .y = 0});
        // Set after creation because the text's height is needed. With a height of 1100, the info
        // banner's top is 162.5 and the bank's bottom 700, so the midpoint is 431.25, plus half
        // the text height.
        help_->y = (infoTopEdge + bankBottom) / 2 + help_->height() / 2;
        help_->setFillColor(quill::kWhite);
        help_->setTag("themeType", "buttonText");
        help_->name = "helpLine";
        setNightRole(help_, NightRole::Help);

        bankBanner_ = eng::newRect(view, f.left + f.W / 2, bankY, f.W / 2, f.H / 22);
        bankBanner_->name = "bankBanner";
        bankBanner_->setFillColor(kMainColour);
        bankBanner_->setTag("themeType", "buttons");
        bankText_ = eng::newText(view, {.text = "Letter  Bank", .font = "GeosansLight", .size = f.W / 15, .x = bankBanner_->x, .y = bankY});
        bankText_->setFillColor(quill::kWhite);
        bankText_->setTag("themeType", "titleText");
    }

    // The X and skip with their circles, in the theme's backing colour.
    void buildCorners(eng::Group& view, quill::App& app, const ModeSettings& settings, const Frame& f) {
        const auto& screen = app.screen();
        const float scale = float(screen.ratios.scale);
        const eng::Color backing = quill::backingCircleColor(app.activeTheme());
        // Makes the circle before the image so that it lies behind, and hands it back through the
        // reference parameter.
        auto cornerButton = [&](const std::string& icon, float x, std::shared_ptr<eng::Circle>& circle) {
            const std::string path = quill::iconPath(screen.profile, icon);
            const eng::Point size = app.engine().imageSize(path);
            // Only the picture's width counts, as the button is drawn square; a width of zero uses
            // the fixed fallback. An edge of 100 gives a circle of radius 55, which shows 5 beyond
            // each side.
            const float edge = (size.x > 0 ? size.x : 182.f * scale) * scale;
            circle = eng::newCircle(view, x, f.top + f.H / 22, edge * 0.55f);
            circle->setFillColor(backing);
            auto img = eng::newImage(view, path, x, f.top + f.H / 22, edge, edge);
            img->setTag("themeType", "buttons");
            return img;
        };
        skip_ = cornerButton("skip", f.left + f.W - f.W / 10, skipBacking_);
        skip_->name = "skipButton";
        skipBacking_->name = "skipBacking";
        // Hidden rather than left out, so the notch shift and the night role can use both objects
        // without null checks.
        if (!settings.skipRule.shown) skip_->isVisible = skipBacking_->isVisible = false;
        x_ = cornerButton("x", f.left + f.W / 10, xBacking_);
        x_->name = "xButton";
        xBacking_->name = "xBacking";
    }

    // Shared with the round through the returned objects, and null until the build has run.
    std::shared_ptr<eng::Rect> background_, titleBanner_, infoBanner_, bankBanner_, veil_;
    std::shared_ptr<eng::Text> title_, clock_, words_, score_, help_, bankText_;
    std::shared_ptr<eng::Image> x_, skip_;
    std::shared_ptr<eng::Circle> xBacking_, skipBacking_;
    ThemedOptions o_;
};

} // namespace

std::unique_ptr<RoundLook> themedLook(ThemedOptions options) { return std::make_unique<ThemedLook>(options); }

} // namespace qround
