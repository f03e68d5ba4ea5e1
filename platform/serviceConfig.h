#pragma once
// Where the game service runs: "local" (in this process, the default) or a Redis server shared by
// every game pointed at it. Chosen by `--service`, else the QUILLORA_SERVICE environment variable,
// else "service.conf" in the data folder. A password is only ever read from the environment
// (QUILLORA_SERVICE_PASSWORD) or that file, and is never printed.
#include <filesystem>
#include <optional>
#include <string>

namespace plat {

struct ServiceSettings {
    enum class Kind { Local, Redis };
    Kind kind = Kind::Local;
    std::string host;           // Redis only
    int port = 6379;
    std::string password;       // "" = none
    std::string prefix = "quillora"; // every key lives under "<prefix>:"
    int presenceSeconds = 15;   // a player not heard from for this long is gone
    double connectTimeoutMs = 1500; // real time allowed for a connection to open
    double replyTimeoutMs = 3000;   // real time after which a silent server counts as stalled

    bool isRedis() const { return kind == Kind::Redis; }
    // "local" or "redis://HOST:PORT"; never the password.
    std::string describe() const;
};

// Reads "local" or "redis://HOST:PORT" into `out` (kind, host, port); an error message, or "" when
// it is valid. A password in the address is refused: it would show in the process list.
std::string parseServiceAddress(const std::string& text, ServiceSettings& out);

// True for a key prefix of 1-32 letters, digits, '_', '-', '.'.
bool isValidKeyPrefix(const std::string& prefix);

// The settings for a launch: `flag` (the --service value, if given) over QUILLORA_SERVICE over the
// data folder's "service.conf" (lines "service = ...", "password = ...", "prefix = ...", '#'
// comments). QUILLORA_SERVICE_PASSWORD and QUILLORA_SERVICE_PREFIX override the file's. An error
// message in `error` for a value that cannot be used (the settings are then local).
ServiceSettings resolveServiceSettings(const std::optional<std::string>& flag, const std::filesystem::path& dataDir,
                                       std::string& error);

} // namespace plat
