#include "records/dayKey.h"

#include <cstdio>

namespace rec {

std::string dayKey(int year, int month, int day) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", year, day, month);
    return buf;
}

std::string legacyDayKey(int year, int month, int day) {
    return std::to_string(year) + std::to_string(day) + std::to_string(month);
}

} // namespace rec
