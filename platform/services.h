#pragma once
// Every platform service of one game instance: the records store, table files, the general
// random generator, the call log, audio, alerts, ads, purchases, the game service, system queries
// and the configuration. The app creates one Services per engine and passes it to the scenes.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/scheduler.h"
#include "platform/ads.h"
#include "platform/alerts.h"
#include "platform/audio.h"
#include "platform/callLog.h"
#include "platform/config.h"
#include "platform/gameService.h"
#include "platform/kvStore.h"
#include "platform/purchases.h"
#include "platform/random.h"
#include "platform/system.h"
#include "platform/tableFile.h"
#include "platform/textBox.h"

namespace eng {
class Engine;
class Driver;
} // namespace eng

namespace plat {

struct ServicesOptions {
    std::filesystem::path dataDir;          // records.db, settings.json, purchases.json live here
    bool mute = false;                      // no audio device is opened
    std::optional<std::uint64_t> seed;      // fixes every generator's seed (plat::Random::fixSeed)
    std::string targetStore;                // "" = from engine.device().targetStore
    std::shared_ptr<RoomHub> hub;           // shared with another instance to play it; null = own hub
    ServiceSettings service;                // where the game service runs (local by default)
    bool failPurchases = false;             // every Buy fails
    bool failAchievements = false;          // every unlock is refused
};

class Services {
public:
    // Creates the data folder if needed and opens every service. The engine must outlive it.
    Services(eng::Engine& engine, ServicesOptions o);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    KeyValueStore& store() { return *store_; }        // "records.db" in the data folder
    TableFileStore& tableFile() { return *tableFile_; }
    CallLog& log() { return log_; }
    Random& random() { return random_; }
    Audio& audio() { return *audio_; }
    Alerts& alerts() { return *alerts_; }
    Ads& ads() { return *ads_; }
    Purchases& purchases() { return *purchases_; }
    GameService& gameService() { return *gameService_; }
    System& system() { return *system_; }
    const Config& config() const { return config_; }
    const ServicesOptions& options() const { return opts_; }
    eng::Engine& engine() { return engine_; }

    // Adds the driver commands: `record KEY` (the record as one line of JSON, "null" when absent),
    // `set-record KEY JSON` (saves it as the live value for every later reader), and `log` (the
    // calls since the last `log`, one a line; the log is then empty).
    void addDriverCommands(eng::Driver& driver);

private:
    eng::Engine& engine_;
    ServicesOptions opts_;
    Config config_;
    CallLog log_;
    Random random_;
    std::unique_ptr<KeyValueStore> store_;
    std::unique_ptr<TableFileStore> tableFile_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<Alerts> alerts_;
    std::unique_ptr<Ads> ads_;
    std::unique_ptr<Purchases> purchases_;
    std::unique_ptr<GameService> gameService_;
    std::unique_ptr<System> system_;
    int frameHook_ = 0;
    eng::Handle poll_;
};

} // namespace plat
