/*
 * Works out where the game service runs and with which password and key prefix.
 * resolveServiceSettings() collects raw strings in rising order of priority, from service.conf,
 * then the environment, then the flag, and checks the address and prefix only once the winner is
 * known. An overridden bad address therefore does no harm. parseServiceAddress() can also be used
 * alone and reports through its return value, where an empty string means success.
 */
#include "platform/serviceConfig.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace plat {

namespace {

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

bool isHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

const char* env(const char* name) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as unset, so it cannot blank out a value from
    // service.conf.
    return v && *v ? v : nullptr;
}

} // namespace

std::string ServiceSettings::describe() const {
    return isRedis() ? "redis://" + host + ":" + std::to_string(port) : "local";
}

bool isValidKeyPrefix(const std::string& prefix) {
    if (prefix.empty() || prefix.size() > 32) return false;
    // The cast matters: isalnum() is undefined for a negative char, which bytes above 127 can be.
    for (char c : prefix)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
    return true;
}

std::string parseServiceAddress(const std::string& text, ServiceSettings& out) {
    const std::string t = trim(text);
    if (t == "local") {
        out.kind = ServiceSettings::Kind::Local;
        return "";
    }
    static constexpr char kScheme[] = "redis://";
    if (t.rfind(kScheme, 0) != 0) return "the service is \"local\" or redis://HOST:PORT";
    std::string rest = t.substr(sizeof(kScheme) - 1);
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.find('@') != std::string::npos)
        return "put the password in QUILLORA_SERVICE_PASSWORD or service.conf, not in the address";
    // Splits at the last colon. Any earlier one stays in the host and is refused by isHostChar(),
    // so a bare IPv6 address is not accepted.
    const auto colon = rest.rfind(':');
    const std::string host = colon == std::string::npos ? rest : rest.substr(0, colon);
    if (host.empty() || host.size() > 253) return "redis:// needs a host name";
    for (char c : host)
        if (!isHostChar(c)) return "the host name has a character it cannot have";
    int port = 6379;
    if (colon != std::string::npos) {
        const std::string p = rest.substr(colon + 1);
        // Five digits at most keep std::stoi from overflowing; 99999 gets through here and fails
        // the range check below.
        if (p.empty() || p.size() > 5) return "the port is a number from 1 to 65535";
        for (char c : p)
            if (!std::isdigit(static_cast<unsigned char>(c))) return "the port is a number from 1 to 65535";
        port = std::stoi(p);
        if (port < 1 || port > 65535) return "the port is a number from 1 to 65535";
    }
    // `out` is written only after every check has passed, so a refused address leaves the caller's
    // settings as they were.
    out.kind = ServiceSettings::Kind::Redis;
    out.host = host;
    out.port = port;
    return "";
}

ServiceSettings resolveServiceSettings(const std::optional<std::string>& flag, const std::filesystem::path& dataDir,
                                       std::string& error) {
    error.clear();
    ServiceSettings s;
    std::optional<std::string> address, password, prefix;
    // The file first, so that the environment and the flag override it.
    std::ifstream in(dataDir / "service.conf");
    std::string line;
    for (int n = 1; in && std::getline(in, line); ++n) {
        const std::string l = trim(line);
        if (l.empty() || l[0] == '#') continue;
        // Only the first '=' splits the line, so a value may contain more: "password = a=b" gives
        // "a=b".
        const auto eq = l.find('=');
        if (eq == std::string::npos) {
            error = "service.conf line " + std::to_string(n) + ": expected name = value";
            continue;
        }
        const std::string key = trim(l.substr(0, eq)), value = trim(l.substr(eq + 1));
        if (key == "service") address = value;
        else if (key == "password") password = value;
        else if (key == "prefix") prefix = value;
        else error = "service.conf line " + std::to_string(n) + ": unknown name \"" + key + "\"";
    }
    if (const char* v = env("QUILLORA_SERVICE")) address = v;
    if (const char* v = env("QUILLORA_SERVICE_PASSWORD")) password = v;
    if (const char* v = env("QUILLORA_SERVICE_PREFIX")) prefix = v;
    // A flag that is given but empty still wins, and parseServiceAddress() then refuses it.
    if (flag) address = *flag;
    if (address) {
        if (std::string e = parseServiceAddress(*address, s); !e.empty()) {
            error = e;
            return ServiceSettings{};
        }
    }
    if (prefix) {
        if (!isValidKeyPrefix(*prefix)) {
            error = "the key prefix is 1-32 letters, digits, '_', '-' or '.'";
            // Returns fresh defaults rather than `s`, which may already hold a Redis address.
            return ServiceSettings{};
        }
        s.prefix = *prefix;
    }
    if (password) s.password = *password;
    return s;
}

} // namespace plat
