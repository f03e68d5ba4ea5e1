#pragma once
// System queries and events, links and vibration. Queries come from the engine's device; the
// target store may be overridden by the build.
#include <functional>
#include <string>
#include <vector>

namespace eng {
class Engine;
}

namespace plat {

class CallLog;
struct Config;

class System {
public:
    System(eng::Engine& engine, CallLog& log, const Config& config, std::string targetStore);
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // "Android" or "iPhone OS".
    std::string platformName() const;
    std::string model() const;
    // "google", "apple", "amazon" (or whatever the build names).
    const std::string& targetStore() const { return store_; }
    std::string osVersion() const;
    // The safe area's top-left corner in screen pixels (x is always 0 here).
    float safeAreaX() const { return 0; }
    float safeAreaY() const;

    // A listener for "applicationStart", "applicationSuspend", "applicationResume",
    // "applicationExit" for the rest of the run; the returned id removes it (engine.removeListener).
    int addSystemListener(std::function<void(const std::string&)> l);
    // Sends "applicationStart" the first time only, later calls do nothing. Logs "applicationStart".
    void applicationStarted();
    void suspend(); // "applicationSuspend"
    void resume();  // "applicationResume"

    // Opens a configured link in the browser (in a window; headless only logged). Returns false and
    // logs "url refused <url>" for a URL that is none of the configured links. Logs "url <url>".
    bool openURL(const std::string& url);
    // Logs "vibrate 100,300,100,300"; an empty pattern is one default buzz ("vibrate").
    void vibrate(const std::vector<int>& patternMs = {});

private:
    eng::Engine& engine_;
    CallLog& log_;
    const Config& config_;
    std::string store_;
    bool started_ = false;
};

} // namespace plat
