#pragma once
// Screenshots as PNG files.
#include <filesystem>

struct SDL_Surface;

namespace eng {

// Writes an ARGB8888 surface as an RGB PNG. A 1080 x 1920 shot took hundreds of milliseconds through
// a converted copy and the library's default compression; bands of rows are now filtered and
// deflated on a few threads at fast settings.
bool writeArgbPng(const SDL_Surface& s, const std::filesystem::path& file);

} // namespace eng
