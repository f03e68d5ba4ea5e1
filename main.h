#pragma once
// The app shell: the shared globals every scene reads, the shared functions, and start-up.
// The process entry point, main(), is in cli/quillora.cpp.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/value.h"
#include "screen.h"

namespace plat {
class Services;  // platform/services.h: store, audio, alerts, ads, purchases, game service, ...
class Playlist;  // platform/audio.h
} // namespace plat

namespace rec {
class Records;
}

namespace quill {

// A calendar date as the menus hand it over: four-digit year, two-digit month and day; all "" when emptied.
struct MyDate {
    std::string year, month, day;
    bool isEmpty() const { return year.empty(); }
};

// Screen geometry in device pixels, recomputed at every scene load.
struct Geometry {
    float centerX = 0, centerY = 0;
    float screenX = 0, screenY = 0;
    float screenWidth = 0, screenHeight = 0;
    float screenLeft = 0, screenTop = 0, screenRight = 0, screenBottom = 0;
    std::optional<float> screenYNotch; // set by the main menu's load only
};

// The shared globals, under their game names. One instance, owned by the App, lives for the run.
struct Globals {
    // set by start-up
    int numCanAdPlay = 1;
    bool firstPass = true;
    bool hasBought = false;
    bool oniPad = false;
    plat::TablePtr avatarOptions, themeOptions, savedOptions, trackedStats;
    bool isThemed = false;
    bool isNightMode = false, isSoundFxOn = true, isMusicOn = true;
    std::vector<eng::Color> backgroundColors, buttonColors, buttonTextColors;
    eng::Color backCo, mainCo;
    std::shared_ptr<plat::Playlist> music;

    Geometry geo;

    // navigation and hand-over values
    std::string currentScreen;
    std::string lastScreen;
    std::string lastPage;
    bool changeAvi = false;
    bool openStore = false;
    MyDate myDate;
    std::vector<int> myDecided; // Combo rules: handicap, blanks, clock rule, each 1-3
    int wordComplete = 0;       // words a Combo run needs
    int isHost = 0, isGuest = 0;
    std::optional<std::string> matchId, myPlayerId, otherPlayerId;
    std::string myName, theirName;
    int numMode = 5;
    long long rSeed = 0;
    bool universalPause = false;
    bool testAmazon = false;
    bool isNotched = false;
    std::function<void()> mfunc; // the theme store's prize spin
    std::function<void()> gFunc; // the theme store's greying of the video row

    // the text dialog
    bool isBarActive = false;             // false while a dialog is open, true once a button closed it
    std::weak_ptr<eng::Group> lastPopUp;  // the most recent dialog, for closePopUp()
};

class App;

// Base of every game scene: the engine scene plus the app it belongs to.
class GameScene : public eng::Scene {
public:
    explicit GameScene(App& app) : app_(app) {}
    App& app() { return app_; }
    Globals& g();

protected:
    App& app_;
};

// Owns the shared state and offers the shared functions. Scenes receive it at construction.
class App {
public:
    App(eng::Engine& engine, plat::Services& services);
    ~App();

    eng::Engine& engine() { return engine_; }
    plat::Services& services() { return services_; }
    rec::Records& records();
    Globals g;

    // Start-up, once per launch: records, theme colours, playlist, the first scene, its music.
    void start();
    // The same as steps, in their order: start() runs them back to back; a window shows a frame
    // between them.
    using StartStep = void (App::*)();
    static const std::vector<StartStep>& startSteps();

    // Recolours the tagged objects of the list from the palettes (and refreshes backCo/mainCo).
    void setTheme(const std::vector<eng::ObjPtr>& objects);
    // Adds the cross-promotion banner at the bottom of a screen.
    void inHouseAd(eng::Group& group);
    // Every banner inHouseAd may show, at its place, drawing no random number: for a window to
    // get ready ahead.
    void inHouseAdPictures(eng::Group& group);
    // The daily goals: init (main menu, every build) or one goal event.
    void decideGoals(bool init, const std::string& kind, const plat::Value& value = {});
    // The banner that slides down announcing "Goal 1", "Goal 2" or "Goal 3".
    void popUpBoys(const std::string& text);
    // Replaces `music` with one looping track (the caller stopped and destroyed the old one).
    void newSong(const std::string& path);
    // A whole number as text with a leading "0" when it has one digit.
    static std::string formatNumber(long long n);
    // The same on a number's text: "3" gives "03"; any other text comes back unchanged.
    static std::string formatNumber(const std::string& text);
    // The 1-based position of the last element equal to n, or -1 when absent.
    static int isInListNum(const std::vector<int>& list, int n);
    // Plays a sound effect when sound effects are on.
    void playSound(const std::string& path);

    // Lays the screen out for this load: geometry, image set and scale, published in `g.geo` and
    // `g.isNotched`. Every scene's load calls it once; `screen()` then answers until the next load.
    const ScreenLayout& layoutScreen(ProfileTable table = ProfileTable::Standard);
    const ScreenLayout& screen() const { return screen_; }
    // The active theme 0..18 from the live themeTable (a damaged value reads as 0).
    int activeTheme() const;

private:
    // Start-up's steps: the records and the colours they give; the playlist and the first scene;
    // the theme's music.
    void startRecords();
    void startScene();
    void startMusic();
    // The shared palettes `backgroundColors`, `buttonColors` and `buttonTextColors`, built anew.
    void rebuildPalettes();
    std::shared_ptr<eng::Rect> adBanner(eng::Group& group, const std::string& picture);
    eng::Engine& engine_;
    plat::Services& services_;
    std::unique_ptr<rec::Records> records_;
    ScreenLayout screen_;
};

inline Globals& GameScene::g() { return app_.g; }

} // namespace quill
