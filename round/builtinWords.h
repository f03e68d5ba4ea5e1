#pragma once
// The built-in 200-word list: the words of Daily Play, One Way Road, the
// two-player match and the lean modes, carried in code so that every device
// draws the same words from the same seed.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qround {

inline constexpr std::size_t builtinWordCount = 200;

// The fixed list (called `listOfWords` in the design), lower-case five-letter
// words. Entries 1-48 are common words in alphabetical order; entry 108 stands
// again as entry 113 ("puppy"), so it holds 199 distinct words. Frozen: a test
// pins it by checksum.
const std::array<std::string_view, builtinWordCount>& builtinWords();

// A fresh copy of the list for one screen build, to be used as a draw pool
// (draws remove entries from the copy, never from the list itself).
std::vector<std::string> builtinWordPool();

} // namespace qround
