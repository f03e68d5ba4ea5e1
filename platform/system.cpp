/*
 * Answers device queries from the engine, passes lifecycle events to it and opens links. Events,
 * links and vibration go through the call log first, so a headless run leaves a trace of them.
 * Lifecycle calls log the event and then emit it, so a listener's own log lines come after it.
 */
#include "platform/system.h"

#include <SDL.h>

#include "engine/engine.h"
#include "platform/callLog.h"
#include "platform/config.h"

namespace plat {

System::System(eng::Engine& engine, CallLog& log, const Config& config, std::string targetStore)
    : engine_(engine), log_(log), config_(config), store_(std::move(targetStore)) {}

System::~System() = default;

std::string System::platformName() const { return engine_.device().platformName; }
std::string System::model() const { return engine_.device().model; }
std::string System::osVersion() const { return engine_.device().osVersion; }
float System::safeAreaY() const { return static_cast<float>(engine_.device().safeAreaTop); }

int System::addSystemListener(std::function<void(const std::string&)> l) { return engine_.addSystemListener(std::move(l)); }

void System::applicationStarted() {
    if (started_) return;
    started_ = true;
    log_.logCall("applicationStart");
    engine_.emitSystemEvent("applicationStart");
}

void System::suspend() {
    log_.logCall("applicationSuspend");
    engine_.emitSystemEvent("applicationSuspend");
}

void System::resume() {
    log_.logCall("applicationResume");
    engine_.emitSystemEvent("applicationResume");
}

bool System::openURL(const std::string& url) {
    if (!config_.isAllowedUrl(url)) {
        log_.logCall("url refused " + url);
        return false;
    }
    log_.logCall("url " + url);
    // The log line above is written before the attempt, so it records the request rather than its
    // success. Headless, the first test fails, SDL is never called and the result is true.
    if (!engine_.isHeadless() && SDL_OpenURL(url.c_str()) != 0) {
        SDL_Log("cannot open %s: %s", url.c_str(), SDL_GetError());
        return false;
    }
    return true;
}

void System::vibrate(const std::vector<int>& patternMs) {
    std::string line = "vibrate";
    for (size_t i = 0; i < patternMs.size(); ++i) line.append(i ? "," : " ").append(std::to_string(patternMs[i]));
    log_.logCall(line);
}

} // namespace plat
