#pragma once
// The build's configuration: target store, ad units, store products, game-service ids, links and
// the studio's name. Values live in code (config.cpp); nothing secret is built in, and every
// default works on this machine with the local services.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// One platform's ad units.
struct AdUnits {
    std::string appId, banner, interstitial, rewardedVideo;
};

// A coin pack on sale.
struct Product {
    std::string id;     // prefix + ".smalltokens" ...
    std::string title;  // "100 Coins"
    std::string price;  // "$0.99"
    int coins = 0;
};

// One of the maker's other games, promoted by the cross-promotion banner.
struct PromoGame {
    std::string name;
    std::vector<std::string> pictures; // "ad-03" -> "images/ad-03.png"
    std::vector<int> months;           // months offered (1-12); empty = always
    std::string googleLink, amazonLink, webLink;
};

struct Config {
    // The built-in configuration.
    static Config defaults();

    std::string defaultTargetStore = "google";

    AdUnits androidAds, iosAds;
    // "Android" picks the Android set, any other image folder the iOS set.
    const AdUnits& adUnits(const std::string& swizz) const;

    std::string productPrefix;
    // The four packs in row order: 100, 350, 750, 2000 coins.
    std::vector<Product> products() const;
    std::vector<std::string> productIds() const;
    // Coins of a configured product id (the whole id must match); 0 for any other id.
    int coinsFor(const std::string& productId) const;
    // The configured product, or nothing.
    std::optional<Product> findProduct(const std::string& productId) const;

    // Leaderboard ids per board key ("daily", "tournament", "threeStrikes", "quickPlay"), per store
    // ("google", "apple", "amazon").
    std::map<std::string, std::map<std::string, std::string>> leaderboards;
    // The board id for a key on a target store; stores other than google/amazon use the apple id.
    // "" for an unknown key.
    std::string leaderboardId(const std::string& key, const std::string& targetStore) const;
    // The board's display title ("Daily Play"), or the id itself when it is none of ours.
    std::string leaderboardTitle(const std::string& boardId) const;
    // True for boards ranked lowest first (Daily Play submits a time).
    bool isLowerBetter(const std::string& boardId) const;
    // All board ids of a store, in the order Daily Play, Time Attack, 3 Strikes, Quick Play.
    std::vector<std::string> leaderboardIds(const std::string& targetStore) const;

    // The 26 achievement ids of a store, in achTable slot order (google, apple, amazon; others use apple).
    std::vector<std::string> achievementIds(const std::string& targetStore) const;
    // The achievement's display title, or the id itself.
    std::string achievementTitle(const std::string& achievementId) const;
    std::vector<std::string> achievementTitles; // 26, slot order
    std::map<std::string, std::vector<std::string>> achievements; // store -> 26 ids

    // The maker's pages by the buttons' `type` tag: "tw", "fb", "ig", "yt", "wb", "mg", "ad", "aa".
    std::map<std::string, std::string> links;
    // "" when the type names no page.
    std::string link(const std::string& type) const;
    // The promoted games 1-4 and the link of one for a target store (web page for stores other
    // than google/amazon).
    std::vector<PromoGame> promoGames;
    std::string promoLink(int game, const std::string& targetStore) const;
    // The app's own store pages, for the rate-this-app popup.
    std::string iosStoreId;
    std::string rateLinkGoogle, rateLinkAmazon, rateLinkApple;

    // The studio's name is "Corvane <studioSecondWord>".
    std::string studioSecondWord;

    // The local game-service player.
    std::string localPlayerId, localPlayerName;

    // True for a URL the game may open: exactly one of the configured links above.
    bool isAllowedUrl(const std::string& url) const;
};

} // namespace plat
