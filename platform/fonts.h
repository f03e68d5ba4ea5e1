#pragma once
// Font names as the screens write them ("GeosansLight", "Valera Round",
// "Ubuntu-Bold.ttf", ...) resolved to free fonts installed from Debian's font
// packages (see tools/apt-packages.txt). Each name maps to a face picked to
// keep the look of the screens that use it.

#include <filesystem>
#include <string_view>
#include <vector>

namespace plat {

// The installed file for a font name. Never throws. An unknown name, or a
// known one whose file is missing, falls back to DejaVu Sans
// (fonts-dejavu-core); only if that is missing too is the returned path one
// that does not exist.
std::filesystem::path resolveFont(std::string_view name);

// How much smaller or larger the face for a name is drawn than the size asked, so that
// texts keep the widths the screens were laid out for (1 for most names).
float fontSizeScale(std::string_view name);

// The fallback used above.
std::filesystem::path fallbackFont();

// Every font name the table knows, for checks and tools.
std::vector<std::string_view> knownFontNames();

}  // namespace plat
