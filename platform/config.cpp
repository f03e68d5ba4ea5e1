/*
 * Builds the default configuration and answers lookups on it. defaults() fills the maps and lists
 * once; the other methods are const and only search them, going from a key and store to an id, or
 * back from an id to a title, a coin count or a ranking order. Unknown input gives an empty
 * string, zero, false, nothing or the id itself, not an error. Board and achievement lookups share
 * storeKey(), which folds unknown stores into "apple".
 */
#include "platform/config.h"

#include <algorithm>

namespace plat {

namespace {

// These two arrays are parallel: a title belongs to the key at the same index. The key order is
// also the order leaderboardIds() returns, and loops elsewhere count to 4, so a new board needs
// changes in all these places.
const char* const kBoardKeys[] = {"daily", "tournament", "threeStrikes", "quickPlay"};
const char* const kBoardTitles[] = {"Daily Play", "Time Attack", "3 Strikes", "Quick Play"};

// The achievements' display names, in achTable slot order.
const char* const kAchievementTitles[26] = {
    "First Word",      "Word Smith",      "Wordaholic",     "Night Owl",       "Social Butterfly",
    "Daily Devotee",   "Time Keeper",     "Triple Threat",  "Collector",       "Dressed Up",
    "Goal Getter",     "Results Reader",  "Speed Reader",   "Destroyer",       "Obscure Scholar",
    "Enigma Solver",   "Sandbox Artist",  "Crossword Ace",  "Road Runner",     "Tournament Ten",
    "Combo Master",    "Freestyler",      "Big Spender",    "Streaker",        "Perfectionist",
    "Combo King",
};

// The match is exact and case-sensitive, so "" or "Google" also gives "apple".
std::string storeKey(const std::string& targetStore) {
    return targetStore == "google" || targetStore == "amazon" ? targetStore : "apple";
}

} // namespace

Config Config::defaults() {
    Config c;
    c.defaultTargetStore = "google";
    // Local ad network: the ids only name the units in the log.
    c.androidAds = {"local-android-app", "local-android-banner", "local-android-interstitial",
                    "local-android-rewarded"};
    c.iosAds = {"local-ios-app", "local-ios-banner", "local-ios-interstitial", "local-ios-rewarded"};
    c.productPrefix = "com.corvane.quillora";

    const char* stores[] = {"google", "apple", "amazon"};
    // Ids have the form store, ".board.", key: the "daily" board on google is
    // "google.board.daily".
    for (int b = 0; b < 4; ++b)
        for (const char* s : stores)
            c.leaderboards[kBoardKeys[b]][s] = std::string(s) + ".board." + kBoardKeys[b];
    for (const char* s : stores) {
        auto& ids = c.achievements[s];
        // Ids count from 1 but slots from 0, so slot 0 holds "google.ach.1" and pairs with the
        // first title. Pushing in order is what keeps ids and titles aligned.
        for (int i = 1; i <= 26; ++i) ids.push_back(std::string(s) + ".ach." + std::to_string(i));
    }
    c.achievementTitles.assign(std::begin(kAchievementTitles), std::end(kAchievementTitles));

    const std::string site = "https://corvane.example.com";
    c.links = {
        {"tw", "https://twitter.com/corvanegames"},
        {"fb", "https://www.facebook.com/corvanegames"},
        {"ig", "https://www.instagram.com/corvanegames"},
        {"yt", "https://www.youtube.com/@corvanegames"},
        {"wb", site + "/contact"},
        {"mg", site + "/games"},
        {"ad", site + "/about"},
        {"aa", "https://artist.example.com"},
    };
    // A webOnly game gets its web page in both store fields, so promoLink() and isAllowedUrl()
    // need no special case for it.
    auto promo = [&](std::string name, std::vector<std::string> pics, std::vector<int> months, const std::string& slug,
                     bool webOnly) {
        PromoGame g;
        g.name = std::move(name);
        g.pictures = std::move(pics);
        g.months = std::move(months);
        g.webLink = site + "/games/" + slug;
        g.googleLink = webOnly ? g.webLink : "https://play.google.com/store/apps/details?id=com.corvane." + slug;
        g.amazonLink = webOnly ? g.webLink : "https://www.amazon.com/gp/mas/dl/android?p=com.corvane." + slug;
        return g;
    };
    // The position here is the game number promoLink() takes, counted from 1, so reordering the
    // list renumbers the games.
    c.promoGames = {
        promo("Tumblepatch", {"ad-02", "ad-04"}, {8, 9, 10, 11}, "tumblepatch", false),
        promo("Quorble", {"ad-03", "ad-05"}, {}, "quorble", false),
        promo("Hueburst", {"ad-01"}, {}, "hueburst", false),
        promo("Grizzleback", {"ad-06"}, {}, "grizzleback", true),
    };
    c.iosStoreId = "000000000";
    // The rate links are put together from productPrefix and iosStoreId, which must be set before
    // this; changing either later does not update the links.
    c.rateLinkGoogle = "https://play.google.com/store/apps/details?id=" + c.productPrefix;
    c.rateLinkAmazon = "https://www.amazon.com/gp/mas/dl/android?p=" + c.productPrefix;
    c.rateLinkApple = "https://apps.apple.com/app/id" + c.iosStoreId;
    c.studioSecondWord = "Games";
    c.localPlayerId = "local-player";
    c.localPlayerName = "Player";
    return c;
}

const AdUnits& Config::adUnits(const std::string& swizz) const { return swizz == "Android" ? androidAds : iosAds; }

// Built afresh on each call from the current productPrefix, so callers get their own copy and ids
// follow a changed prefix.
std::vector<Product> Config::products() const {
    return {
        {productPrefix + ".smalltokens", "100 Coins", "$0.99", 100},
        {productPrefix + ".medtokens", "350 Coins", "$2.99", 350},
        {productPrefix + ".largetokens", "750 Coins", "$4.99", 750},
        {productPrefix + ".xltokens", "2000 Coins", "$9.99", 2000},
    };
}

std::vector<std::string> Config::productIds() const {
    std::vector<std::string> ids;
    for (const auto& p : products()) ids.push_back(p.id);
    return ids;
}

int Config::coinsFor(const std::string& productId) const {
    for (const auto& p : products())
        if (p.id == productId) return p.coins;
    return 0;
}

std::optional<Product> Config::findProduct(const std::string& productId) const {
    for (const auto& p : products())
        if (p.id == productId) return p;
    return std::nullopt;
}

std::string Config::leaderboardId(const std::string& key, const std::string& targetStore) const {
    auto k = leaderboards.find(key);
    if (k == leaderboards.end()) return "";
    auto s = k->second.find(storeKey(targetStore));
    return s == k->second.end() ? "" : s->second;
}

// Searches the ids of every store, so a board is recognised whichever store its id came from. The
// index b then links the key to its title.
std::string Config::leaderboardTitle(const std::string& boardId) const {
    for (int b = 0; b < 4; ++b) {
        // Uses find() because this method is const and operator[] would insert a missing key.
        auto k = leaderboards.find(kBoardKeys[b]);
        if (k == leaderboards.end()) continue;
        for (const auto& [store, id] : k->second)
            if (id == boardId) return kBoardTitles[b];
    }
    return boardId;
}

// Only "daily" ranks lowest first. Its ids are compared for all stores, since the caller passes no
// store.
bool Config::isLowerBetter(const std::string& boardId) const {
    auto k = leaderboards.find("daily");
    if (k == leaderboards.end()) return false;
    for (const auto& [store, id] : k->second)
        if (id == boardId) return true;
    return false;
}

std::vector<std::string> Config::leaderboardIds(const std::string& targetStore) const {
    std::vector<std::string> ids;
    for (const char* key : kBoardKeys) {
        auto id = leaderboardId(key, targetStore);
        // A board without an id for this store is left out, so the result can be shorter than the
        // key list and positions may shift.
        if (!id.empty()) ids.push_back(id);
    }
    return ids;
}

std::vector<std::string> Config::achievementIds(const std::string& targetStore) const {
    auto a = achievements.find(storeKey(targetStore));
    return a == achievements.end() ? std::vector<std::string>{} : a->second;
}

// The slot found in any store's list indexes the shared titles: "apple.ach.3" is at index 2 and
// gives "Wordaholic". The size check covers id lists longer than the title list.
std::string Config::achievementTitle(const std::string& achievementId) const {
    for (const auto& [store, ids] : achievements)
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == achievementId && i < achievementTitles.size()) return achievementTitles[i];
    return achievementId;
}

std::string Config::link(const std::string& type) const {
    auto l = links.find(type);
    return l == links.end() ? "" : l->second;
}

// Does not use storeKey(): here a store other than google or amazon gets the web page. The game
// number starts at 1, and anything outside the list gives "".
std::string Config::promoLink(int game, const std::string& targetStore) const {
    if (game < 1 || game > static_cast<int>(promoGames.size())) return "";
    const auto& g = promoGames[game - 1];
    if (targetStore == "google") return g.googleLink;
    if (targetStore == "amazon") return g.amazonLink;
    return g.webLink;
}

// Compares whole strings, so a configured link with an added slash or query is refused. A link
// kept in a new field must be added here to be allowed.
bool Config::isAllowedUrl(const std::string& url) const {
    // Needed because link fields left unset are empty and would otherwise match an empty URL.
    if (url.empty()) return false;
    for (const auto& [type, l] : links)
        if (l == url) return true;
    for (const auto& g : promoGames)
        if (url == g.googleLink || url == g.amazonLink || url == g.webLink) return true;
    return url == rateLinkGoogle || url == rateLinkAmazon || url == rateLinkApple;
}

} // namespace plat
