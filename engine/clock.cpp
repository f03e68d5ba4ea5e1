/*
 * Turns a count of time since 1970 into calendar dates and back, and derives wall time from a
 * start instant plus the run's elapsed milliseconds. UTC and local dates share one conversion; the
 * local one shifts the seconds by the zone offset first. Parsing goes the other way, from local
 * text to UTC milliseconds, and uses the round trip to reject impossible dates.
 */
#include "engine/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace eng {

namespace {

// Rounds down where C++ division rounds toward zero, so times before 1970 fall on the right day:
// floorDiv(-1, 86400) is -1, not 0.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Howard Hinnant's days_from_civil / civil_from_days.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, which puts the leap day last.
    // 1970-01-01 thus becomes year 1969, era 4, day 306 of that year, and the sum comes to 0.
    y -= m <= 2;
    const int64_t era = floorDiv(y, 400);
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

} // namespace

DateTime civilFromEpochSeconds(int64_t seconds) {
    const int64_t days = floorDiv(seconds, 86400);
    const int64_t secOfDay = seconds - days * 86400;
    const int64_t z = days + 719468;
    const int64_t era = floorDiv(z, 146097);
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    DateTime dt;
    dt.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    dt.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Undoes the shifted year: January and February belong to the next calendar year.
    dt.year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (dt.month <= 2));
    dt.hour = static_cast<int>(secOfDay / 3600);
    dt.minute = static_cast<int>(secOfDay / 60 % 60);
    dt.second = static_cast<int>(secOfDay % 60);
    return dt;
}

int64_t epochSecondsFromCivil(const DateTime& dt) {
    return daysFromCivil(dt.year, static_cast<unsigned>(dt.month), static_cast<unsigned>(dt.day)) * 86400 +
           dt.hour * 3600 + dt.minute * 60 + dt.second;
}

Clock::Clock(int64_t startEpochMs, int tzOffsetMinutes) : startEpochMs_(startEpochMs), tzOffset_(tzOffsetMinutes) {}

Clock Clock::fromSystem() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return Clock(std::chrono::duration_cast<std::chrono::milliseconds>(now).count(), systemTzOffsetMinutes());
}

int64_t Clock::epochMs() const { return startEpochMs_ + static_cast<int64_t>(elapsedMs_); }

DateTime Clock::utc() const { return civilFromEpochSeconds(floorDiv(epochMs(), 1000)); }

DateTime Clock::local() const { return civilFromEpochSeconds(floorDiv(epochMs(), 1000) + tzOffset_ * 60); }

bool Clock::parseLocal(const std::string& text, int tzOffsetMinutes, int64_t& epochMsOut) {
    DateTime dt;
    char tail = 0;
    // The extra %c catches trailing text: a clean match fills exactly 6 fields, while "12:00:00Z"
    // fills 7 and fails.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &dt.year, &dt.month, &dt.day, &dt.hour, &dt.minute,
                    &dt.second, &tail) != 6)
        return false;
    if (dt.month < 1 || dt.month > 12 || dt.day < 1 || dt.day > 31 || dt.hour > 23 || dt.minute > 59 ||
        dt.second > 59 || dt.hour < 0 || dt.minute < 0 || dt.second < 0)
        return false;
    const DateTime check = civilFromEpochSeconds(epochSecondsFromCivil(dt));
    if (check.day != dt.day) return false; // 31 April and the like
    // Local time runs ahead of UTC east of it, so the offset is taken off. The output is written
    // only on success.
    epochMsOut = (epochSecondsFromCivil(dt) - tzOffsetMinutes * 60) * 1000;
    return true;
}

int Clock::systemTzOffsetMinutes() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC and includes daylight saving in force now; 19800 gives
    // 330 minutes.
    return static_cast<int>(local.tm_gmtoff / 60);
}

} // namespace eng
