/*
 * Shows today's three goals in a panel over the main menu. show reads the saved goals, builds all
 * objects under one group and grows the backing; the contents appear and the close button starts
 * to work only when that tween is done. group_ serves as the open flag: show does nothing while it
 * is set, and close removes the group and clears it. The goals are read once, so an open panel
 * does not follow later progress.
 */
#include "scripts/menuKit/goalsPanel.h"

#include <cmath>

#include "records/goals.h"
#include "records/records.h"
#include "scripts/menuKit/menuServices.h"

namespace quill::menus {

namespace {
// The search goes on behind the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty, since an empty one matches at every position and
// the loop would not end.
void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
}

std::string numberText(double v) {
    // Whole values print without decimals, 3.0 as "3", while 2.5 prints as "2.500000". The bound
    // keeps the cast within the range of long long.
    if (std::floor(v) == v && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    return std::to_string(v);
}
} // namespace

int goalKindIndex(const std::string& kind) { return rec::goalKindNumber(kind); }

std::string goalSentence(int kindIndex, long long target, const std::string& letter) {
    // An unknown kind arrives here as 0 and gives an empty sentence, so goalText is asked only for
    // kinds 1 to 14.
    if (kindIndex < 1 || kindIndex > 14) return "";
    std::string s(rec::goalText(kindIndex));
    replaceAll(s, "[x]", std::to_string(target));
    // Only the first two kinds carry a letter, the front one and the back one.
    if (kindIndex <= 2) replaceAll(s, "[y]", letter);
    return s;
}

void GoalsPanel::show(App& app, eng::Scheduler& sched, eng::Group& view, const Layout& L, float closeX, float closeY,
                      const eng::ObjPtr& veil, std::function<void()> toStore) {
    if (group_) return;
    app_ = &app;
    auto& g = app.g;
    playClick(app);
    const float W = L.W, H = L.H, x0 = L.left, y0 = L.top;
    const bool night = g.isNightMode;
    const eng::Color grey = night ? eng::Color{0.3f, 0.3f, 0.3f, 1} : eng::Color{0.73f, 0.73f, 0.73f, 1};

    group_ = eng::newGroup(view);
    // Under the night veil, like the rest of the menu.
    if (veil && veil->parent() == &view) {
        // Inserting at the veil's own index puts the panel directly beneath it. Without a veil in
        // this view the group stays on top, where it was created.
        const auto& kids = view.children();
        for (std::size_t i = 0; i < kids.size(); ++i)
            if (kids[i] == veil) {
                view.insert(i, group_);
                break;
            }
    }
    auto& grp = *group_;

    auto back = eng::newRect(grp, x0 + W / 2, y0 + H / 2, W, H);
    back->setFillColor(night ? kNightBackground : kWhite);
    back->xScale = back->yScale = 0.3f;
    back->name = "goalsPanel";
    eng::blockTouches(back);

    std::vector<eng::ObjPtr> faders;
    // The disc has to be made before the button to lie beneath it, but its size depends on the
    // button, so it starts with radius 1 and gets the real one below.
    auto closeBack = eng::newCircle(grp, closeX, closeY, 1);
    closeBack->setFillColor(backingCircleColor(app.activeTheme()));
    auto closeBtn = scaledIcon(grp, L, L.icon("x"), closeX, closeY);
    closeBtn->setFillColor(night ? kNightAccent : g.mainCo);
    closeBtn->name = "closeGoals";
    closeBack->setRadius(0.98f * closeBtn->width() * closeBtn->xScale / 2);
    faders.insert(faders.end(), {closeBack, closeBtn});

    const float notch = g.isNotched ? H / 40 : 0;
    auto avatarCircle = eng::newCircle(grp, x0 + W / 2, y0 + H / 10 + H / 25 + notch, H / 10);
    avatarCircle->setFillColor(night ? kNightAccent : g.mainCo);
    // The table in memory wins; the saved one is read only when none is loaded.
    const std::string avatarName = g.avatarOptions ? g.avatarOptions->str(rec::avatar::active, "default")
                                                   : app.records().read(rec::keys::avatarTable)->str(1, "default");
    // The picture is a little smaller than its circle: on a height of 1000 it is 180 wide in a
    // circle of 200. The names with "girl" get 171 and sit 20 higher.
    float side = H / 5 - H / 50;
    float ay = avatarCircle->y;
    if (avatarName.find("girl") != std::string::npos) {
        side *= 0.95f;
        ay -= H / 50;
    }
    auto avatar = eng::newImage(grp, "images/Avatars/" + avatarName + ".png", avatarCircle->x, ay, side, side);
    avatar->name = "goalsAvatar";
    auto title = label(grp, "Daily Goals", "Raleway-Bold", W / 10, x0 + W / 2, avatarCircle->y + H / 10 + H / 20,
                       night ? kNightAccent : g.mainCo);
    faders.insert(faders.end(), {avatarCircle, avatar, title});

    auto goals = app.records().read(rec::keys::goalSaveTable);
    auto letters = app.records().read(rec::keys::operativeLetters);
    const float numSize = W / 10 * (L.iPadClass ? 0.85f : 1.f);
    const float textSize = W / 15 * (L.iPadClass ? 0.85f : 1.f);
    const float boxW = L.iPadClass ? H / 3 + W / 4 : std::min(H / 3, W * 0.68f);
    // The rows end above the promotion banner at the bottom.
    const float top = y0 + 1.2f * H / 3, span = y0 + 0.9f * H - top;
    for (int i = 1; i <= 3; ++i) {
        const std::string kind = goals->str(rec::goals::kindEntry(i), "");
        const int k = goalKindIndex(kind);
        const double target = goals->num(rec::goals::targetEntry(i), 0);
        const double progress = goals->num(rec::goals::progressEntry(i), 0);
        const std::string letter = k == 1 ? letters->str(rec::letters::front, "")
                                 : k == 2 ? letters->str(rec::letters::back, "") : "";
        const bool met = progress >= target;
        // Each row is centred in its third of the span. On a height of 1000 the rows start at 400
        // and span 500, so the centres are near 483, 650 and 817.
        const float rowY = top + span * (i - 0.5f) / 3.f;
        auto square = eng::newRect(grp, x0 + W / 8, rowY, H / 15, H / 15);
        square->setFillColor(night ? kNightAccent : g.backCo);
        auto num = label(grp, std::to_string(i), "Roboto", numSize, square->x, rowY, night ? kNightBackground : g.mainCo);
        eng::Color textCo = met ? grey : (night ? kWhite : g.mainCo);
        // The box is placed by its centre: half the square (H / 30), a gap of W / 20 and half the
        // box width put its left edge just right of the square.
        auto sentence = eng::newText(grp, {.text = goalSentence(k, static_cast<long long>(target), letter),
                                           .font = "Raleway-Bold", .size = textSize,
                                           .x = x0 + W / 8 + H / 30 + W / 20 + boxW / 2,
                                           .y = rowY + (L.iPadClass ? H / 40 : 0), .width = boxW,
                                           .align = eng::Align::Left});
        sentence->setFillColor(textCo);
        sentence->name = "goal" + std::to_string(i);
        // The numbers are captured by value, because the alert can be asked for long after show
        // has returned.
        auto reveal = [&app, i, progress, target] {
            svc::alert(app, "Current Progress: Goal " + std::to_string(i),
                       numberText(progress) + "/" + numberText(target), {"Okay"});
        };
        onTapDo(square, reveal);
        onTapDo(sentence, reveal);
        faders.insert(faders.end(), {square, num, sentence});
    }
    // Hidden until the backing has its full size, as they are not scaled along with it.
    for (auto& o : faders) o->alpha = 0;

    onTapDo(avatar, [&app, toStore] {
        svc::alert(app, "Customize with a new Avatar!", "Would you like to switch your avatar?",
                   {"Yeah!", "No Thanks, I don't like fun"}, [toStore](int choice) {
                       // Choice 1 is the first button in the list; any other answer leaves the
                       // panel as it is.
                       if (choice == 1 && toStore) toStore();
                   });
    });

    const bool allMet = goals->num(rec::goals::todayAllMet, 0) == 1;
    // The tween can outlast the panel. A weak pointer lets its callback notice that the group is
    // gone without keeping the group alive itself.
    std::weak_ptr<eng::Group> weak = group_;
    sched.tween(back, {.xScale = 1.f, .yScale = 1.f, .time = 250, .onComplete = [this, weak, faders, closeBtn, allMet] {
                           if (weak.expired()) return;
                           for (auto& o : faders) o->alpha = 1;
                           onTapDo(closeBtn, [this] {
                               playClick(*app_);
                               close();
                           });
                           // This only announces the reward; no coins are credited here. It
                           // appears at each opening while the saved flag is 1.
                           if (allMet) {
                               svc::alert(*app_, "You've completed today's goals!",
                                          "You have been awarded 5 coins for your noble efforts! Please check back "
                                          "tomorrow for more goals!",
                                          {"Okay!"});
                               app_->playSound(kCompletedSound);
                           }
                       }});
}

void GoalsPanel::close() {
    if (!group_) return;
    // Taking the group off the display is not enough: group_ must be dropped too, or show would
    // keep returning early.
    group_->removeSelf();
    group_.reset();
}

} // namespace quill::menus
