/*
 * Builds the platform services of one engine in dependency order, takes them down in reverse, and
 * gives the driver commands to inspect and change their state. The services share the call log,
 * the configuration and the resolved target store, and a frame callback keeps the audio moving.
 * Later services hold references to earlier ones, so the order in the constructor and destructor
 * matters.
 */
#include "platform/services.h"

#include <ostream>
#include <sstream>
#include <system_error>

#include "engine/driver.h"
#include "engine/engine.h"
#include "platform/json.h"

namespace plat {

namespace {

std::string storeFor(const ServicesOptions& o, const eng::Engine& e, const Config& c) {
    // The first non-empty name wins: the option, then the engine's device, then the configured
    // default.
    if (!o.targetStore.empty()) return o.targetStore;
    if (!e.device().targetStore.empty()) return e.device().targetStore;
    return c.defaultTargetStore;
}

std::filesystem::path prepared(const std::filesystem::path& dir) {
    // With an error_code a failure does not throw; it is printed and start-up goes on.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) std::fprintf(stderr, "services: cannot create %s (%s)\n", dir.string().c_str(), ec.message().c_str());
    return dir;
}

} // namespace

Services::Services(eng::Engine& engine, ServicesOptions o)
    : engine_(engine), opts_(std::move(o)), config_(Config::defaults()) {
    if (opts_.dataDir.empty()) opts_.dataDir = ".";
    prepared(opts_.dataDir);
    // Must come before any generator is seeded, including random_ just below.
    if (opts_.seed) Random::fixSeed(opts_.seed);
    // Seeded again now that a fixed seed may apply; the game reseeds it from the clock as it goes.
    random_.seed(static_cast<std::uint64_t>(engine_.clock().epochSeconds()));
    const std::string store = storeFor(opts_, engine_, config_);
    // Written back so that options() reports the name actually in use, not the empty request.
    opts_.targetStore = store;
    store_ = std::make_unique<KeyValueStore>(opts_.dataDir / "records.db");
    tableFile_ = std::make_unique<TableFileStore>(opts_.dataDir);
    audio_ = std::make_unique<Audio>(log_, engine_.resources(), opts_.mute);
    alerts_ = std::make_unique<Alerts>(engine_, log_);
    ads_ = std::make_unique<Ads>(engine_, log_);
    // Purchases takes the table file store by reference, and the game service below takes alerts_
    // and store_, so those must exist first.
    purchases_ = std::make_unique<Purchases>(engine_, log_, config_, *tableFile_, store);
    purchases_->setFailPurchases(opts_.failPurchases);
    gameService_ = std::make_unique<GameService>(engine_, log_, *alerts_, config_, store,
                                                 opts_.dataDir / "gameService.db", opts_.hub, opts_.service,
                                                 store_.get());
    gameService_->settings().failAchievements = opts_.failAchievements;
    system_ = std::make_unique<System>(engine_, log_, config_, store);
    // A playlist whose track ended moves on at the next frame.
    poll_ = engine_.appSched().onFrame([this](double) { audio_->poll(); });
}

Services::~Services() {
    // The callback captures `this` and uses audio_, so it has to stop before audio_ is reset. The
    // stores and the log are left to member destruction, which runs after this body.
    poll_.cancel();
    // Overlays and listeners go before the stores they write to.
    system_.reset();
    gameService_.reset();
    purchases_.reset();
    ads_.reset();
    alerts_.reset();
    audio_.reset();
}

void Services::addDriverCommands(eng::Driver& driver) {
    driver.addCommand("record", [this](const std::string& args, std::ostream& out) -> std::string {
        if (args.empty()) return "record needs a key";
        auto text = toJson(store_->get(args));
        out << (text ? *text : "null") << "\n";
        return "";
    });
    driver.addCommand("set-record", [this](const std::string& args, std::ostream&) -> std::string {
        // Only the first space separates key from value, so the JSON may contain spaces but the
        // key may not: `themeTable {"a": 1}` splits into `themeTable` and `{"a": 1}`.
        const auto space = args.find(' ');
        if (space == std::string::npos || space == 0) return "set-record needs a key and a JSON value";
        const std::string key = args.substr(0, space);
        auto value = parseJson(args.substr(space + 1));
        if (!value) return "set-record: not valid JSON: " + args.substr(space + 1);
        // A fixture replaces the contents of the live table, so every scene already holding the
        // record (start-up keeps themeTable, avatarTable, settingsTable) sees it too.
        if (auto live = store_->table(key); live && value->isTable()) {
            *live = *value->asTable();
            // Saves the live table itself rather than the parsed copy, so the store and the scenes
            // go on sharing one object.
            value = Value(live);
        }
        if (!store_->save(key, *value)) return "set-record: could not save " + key;
        return "";
    });
    driver.addCommand("log", [this](const std::string&, std::ostream& out) -> std::string {
        // The dropped count is printed first because those calls are older than the ones listed
        // after it.
        if (log_.dropped() > 0) out << "# " << log_.dropped() << " earlier calls dropped\n";
        for (const auto& line : log_.takeCalls()) out << line << "\n";
        return "";
    });
}

} // namespace plat
