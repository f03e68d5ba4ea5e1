#pragma once
// The local ad network: a banner strip, a full-screen house interstitial and a rewarded "video",
// drawn in the engine's overlay. Timers run on the engine's app scheduler, so scene changes do not
// cut an ad short. Every call is logged ("ad load interstitial", "ad show rewardedVideo").
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/scheduler.h"

namespace eng {
class Engine;
class Group;
class Text;
} // namespace eng

namespace plat {

class CallLog;

struct AdEvent {
    // "init", "loaded", "failed", "closed" (an interstitial or video went away), "reward" (a video
    // was watched to the end; sent before its "closed"), "clicked".
    std::string phase;
    // "banner", "interstitial", "rewardedVideo"; "" for "init".
    std::string type;
    bool isError = false;
    std::string response; // why, on "failed"
};
using AdListener = std::function<void(const AdEvent&)>;

struct AdSettings {
    double loadMs = 200;              // from load() to "loaded"
    double interstitialCloseMs = 3000; // the close control appears after this countdown
    double videoMs = 5000;            // the video's length; closing before the end pays nothing
    bool failLoads = false;           // every load reports "failed" (tests)
};

struct BannerPlacement {
    std::string position = "bottom"; // "top" or "bottom" of the screen
    std::optional<float> y;          // the banner's top edge in screen pixels, instead of position
};

class Ads {
public:
    Ads(eng::Engine& engine, CallLog& log);
    ~Ads();
    Ads(const Ads&) = delete;
    Ads& operator=(const Ads&) = delete;

    // Starts the network once per run; "init" follows on the next frame. A later init changes
    // nothing and its listener is not used. Logs "ad init <appId>".
    void init(const std::string& appId, AdListener listener);
    bool isInitialised() const { return initialised_; }
    // Requests an ad of a type; "loaded" (or "failed") follows after AdSettings::loadMs. A load of a
    // type already loaded reports "loaded" again. Before init it is refused with "failed".
    void load(const std::string& type, const std::string& unitId = "");
    bool isLoaded(const std::string& type) const;
    // Shows a loaded ad: the banner at its place (stays over every scene until hide()), the
    // interstitial or video full screen. An ad not loaded reports "failed" and shows nothing. A
    // shown interstitial or video must be loaded again before its next show.
    void show(const std::string& type, const BannerPlacement& where = {});
    // Hides the banner (it stays loaded; show() brings it back).
    void hide();
    // The banner's height in pixels (0 before a banner loaded). Shown in a strip shorter than
    // that, down to the screen's bottom edge, it is drawn at the strip's height.
    float height() const;
    bool isBannerShown() const;
    // True while an interstitial or video covers the screen.
    bool isFullScreenShown() const { return full_ != nullptr; }
    // Closes the full-screen ad as its close control would (a video closed early pays nothing).
    void closeFullScreen();

    AdSettings& settings() { return settings_; }

private:
    void emit(AdEvent e);
    void showBanner(const BannerPlacement& where);
    void showFull(const std::string& type);
    eng::Engine& engine_;
    CallLog& log_;
    AdSettings settings_;
    bool initialised_ = false;
    AdListener listener_;
    std::map<std::string, bool> loaded_;
    std::shared_ptr<eng::Group> banner_, full_;
    std::string fullType_;
    bool videoDone_ = false;
    BannerPlacement placement_;
    float bannerHeight_ = 0;  // the height the banner was built at
    eng::Handle timer_;
    std::shared_ptr<eng::Text> countdown_;
    std::shared_ptr<eng::Group> closeControl_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace plat
