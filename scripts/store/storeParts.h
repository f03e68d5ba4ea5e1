#pragma once
// What the store scene lends the parts it holds (its two tabs, the COINS overlay, the prize spin):
// the coin purse with every count of it on show, the frame's objects, the pager, and the few calls
// a tab makes back into the scene. Each part keeps its own state and gets only these.
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "main.h"
#include "platform/value.h"
#include "scripts/menuKit/menuKit.h"

namespace quill::store {

class Pager;

// The coin balance, entry 1 of the live themeTable, and the counts of it the store shows.
class Purse {
public:
    explicit Purse(plat::TablePtr themes) : themes_(std::move(themes)) {}
    int balance() const;
    // Not saved: the caller saves the record with the rest of its change.
    void setBalance(int coins);
    // Takes `price` when the balance covers it and shows the new balance on every count.
    bool spend(int price);
    const plat::TablePtr& record() const { return themes_; }

    // A count shown from now on, until `forget` (its tab or page goes).
    void show(const std::shared_ptr<eng::Text>& count);
    void forget(const std::shared_ptr<eng::Text>& count);
    // Every count on show takes the balance.
    void refresh();
    // No count is on show any more (the store is being left).
    void forgetAll() { counts_.clear(); }

private:
    plat::TablePtr themes_;
    std::vector<std::weak_ptr<eng::Text>> counts_;
};

// The store's frame, made once per build; the tabs and pages stand their headers by it.
struct Frame {
    std::shared_ptr<eng::Rect> background, banner, veil;
    std::shared_ptr<eng::Image> back;
    std::shared_ptr<eng::Circle> backing;
};

// The coin icon and count right of the title banner; each tab makes its own.
struct CoinHeader {
    std::shared_ptr<eng::Image> icon;
    std::shared_ptr<eng::Text> count;
    // Removes both; the count leaves the purse.
    void remove(Purse& purse);
};

// What a tab calls back into the scene for.
class TabHost {
public:
    // The header's coin icon and count, on show in the purse; a tap on them opens the COINS overlay.
    virtual CoinHeader makeCoinHeader() = 0;
    // setTheme on the store's themed objects (the frame's and the tab's); a picture theme keeps
    // the background white under its picture.
    virtual void theme() = 0;
    // After a palette change: `theme`, the back button's backing, the tab bar and the night look.
    virtual void repaint() = 0;
    // The night colours by tag, and the veil over everything shown (by night only).
    virtual void nightMode() = 0;
    // Too few coins: the alert whose "Get Coins" opens the COINS overlay.
    virtual void shortOfCoins() = 0;

protected:
    ~TabHost() = default;
};

// Everything a tab is given for its life.
struct TabKit {
    App& app;
    const menus::Layout& L;
    float notch;  // how far a notched screen lowers the top row
    eng::Group& view;  // the scene's group of this build
    const Frame& frame;
    Pager& pager;
    Purse& purse;
    plat::TablePtr avatars;  // the live avatarTable
    TabHost& host;
};

// One of the store's tabs, built by its constructor and removed by `remove`.
class Tab {
public:
    virtual ~Tab() = default;
    // The objects setTheme colours on this tab, those of an open detail page included.
    virtual void addThemed(std::vector<eng::ObjPtr>& objects) const = 0;
    // Removes everything the tab made; its coin count leaves the purse.
    virtual void remove() = 0;
};

// What both detail pages show: a dark backdrop that takes every touch, the name banner, the close
// X on its disc and the live coin count.
struct PageHeader {
    std::shared_ptr<eng::Group> group;
    std::shared_ptr<eng::Rect> banner;
    std::shared_ptr<eng::Image> x, coin;
    std::shared_ptr<eng::Circle> xCircle;
    std::shared_ptr<eng::Text> count;
};
// Makes the page's group in the scene and its header; the X and the coin count are named after the
// page ("closePackPage", "packPageCoins"), and the count is on show in the purse.
PageHeader makePageHeader(const TabKit& kit, const std::string& name);

} // namespace quill::store
