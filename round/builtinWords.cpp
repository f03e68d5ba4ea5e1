/*
 * Holds the fixed word list in code and hands it out in two forms: a read-only reference to the
 * one shared array, and a separate vector that a caller may use up.
 */
#include "round/builtinWords.h"

namespace qround {

namespace {

// Order matters: seeded draws pick by position, so every device must carry
// this exact list. Changing it changes every player's daily words.
constexpr std::array<std::string_view, builtinWordCount> kBuiltinWords = {
    "about", "above", "after", "again", "apple", "beach", "black", "bread",  // 1-8
    "bring", "chair", "clean", "clock", "cloud", "dance", "dream", "drink",  // 9-16
    "early", "earth", "field", "fresh", "fruit", "grass", "great", "green",  // 17-24
    "happy", "heart", "horse", "house", "light", "lucky", "money", "music",  // 25-32
    "night", "ocean", "paper", "party", "plant", "quiet", "river", "smile",  // 33-40
    "sound", "stone", "sweet", "table", "water", "world", "write", "young",  // 41-48
    "jazzy", "amber", "kayak", "quest", "oxide", "zebra", "bacon", "joker",  // 49-56
    "knife", "pixel", "squad", "candy", "juice", "prize", "quick", "daisy",  // 57-64
    "index", "knock", "blaze", "eagle", "jewel", "equal", "proxy", "fancy",  // 65-72
    "judge", "crazy", "koala", "quilt", "giant", "toxic", "jolly", "honey",  // 73-80
    "snake", "quote", "maize", "igloo", "boxer", "khaki", "lemon", "kiosk",  // 81-88
    "dizzy", "queen", "mango", "major", "relax", "noble", "skate", "quake",  // 89-96
    "olive", "fizzy", "jumbo", "peach", "exact", "squid", "raven", "shark",  // 97-104
    "glaze", "salad", "joint", "puppy", "sixty", "topaz", "grape", "hound",  // 105-112
    "puppy", "vixen", "kebab", "lunar", "medal", "azure", "knelt", "jelly",  // 113-120
    "nurse", "skunk", "dozen", "otter", "quirk", "pearl", "juicy", "kazoo",  // 121-128
    "robin", "waltz", "axiom", "scarf", "stork", "plaza", "tulip", "whisk",  // 129-136
    "ozone", "vapor", "jaunt", "whale", "hazel", "kneel", "badge", "annex",  // 137-144
    "cabin", "quart", "gauze", "denim", "smoke", "ferry", "jiffy", "seize",  // 145-152
    "gravy", "knack", "hippo", "helix", "lilac", "spark", "melon", "zesty",  // 153-160
    "nylon", "latex", "orbit", "jumpy", "pansy", "squat", "rhyme", "brick",  // 161-168
    "satin", "woozy", "torch", "thick", "viola", "zilch", "wheat", "joust",  // 169-176
    "tiger", "karma", "extra", "unity", "quota", "fuzzy", "vivid", "spoke",  // 177-184
    "banjo", "windy", "exile", "yacht", "razor", "skull", "crown", "query",  // 185-192
    "enjoy", "flute", "zippy", "quail", "kitty", "mixer", "frame", "skirt",  // 193-200
};

} // namespace

// Positions in the comments count from 1 but the array counts from 0, so entry 200, "skirt", is at
// index 199. The array's size is fixed by builtinWordCount: a word too many fails to compile, but
// a missing one would leave an empty view at the end without an error. The views point at string
// literals, so they stay valid as long as the program runs.
const std::array<std::string_view, builtinWordCount>& builtinWords() {
    return kBuiltinWords;
}

// The order of the list is kept, and so are both "puppy" entries: the pool starts with 200
// strings, and removing one "puppy" leaves the other.
std::vector<std::string> builtinWordPool() {
    // The braces pick the vector's range constructor, as the iterators cannot turn into strings.
    // It builds a string from each view, so the pool owns its characters.
    return {kBuiltinWords.begin(), kBuiltinWords.end()};
}

} // namespace qround
