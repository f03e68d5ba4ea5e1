/*
 * Writes dates as year, day, month keys and takes padded keys apart again to test whether one day
 * follows another. Because the day stands before the month, comparing keys as text does not give
 * calendar order, so `isNextDay` works on the separate numbers.
 */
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

std::string dayKeyFromDate(const std::string& year, const std::string& month, const std::string& day) {
    if (year.empty()) return "";
    // Pads only what is shorter than two characters: "3" becomes "03", and "12" stays.
    auto two = [](const std::string& s) { return s.size() >= 2 ? s : std::string(2 - s.size(), '0') + s; };
    return year + two(day) + two(month);
}

int get_days_in_month(int month, int year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return days[month - 1];
}

bool isNextDay(const std::string& stored, const std::string& today) {
    if (stored.size() != 8 || today.size() != 8) return false;
    auto num = [](const std::string& s, size_t pos, size_t n) {
        int v = 0;
        for (size_t i = pos; i < pos + n; ++i) {
            if (s[i] < '0' || s[i] > '9') return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    const int sy = num(stored, 0, 4), sd = num(stored, 4, 2), sm = num(stored, 6, 2);
    const int ty = num(today, 0, 4), td = num(today, 4, 2), tm = num(today, 6, 2);
    if (sy < 0 || sd < 0 || sm < 0 || ty < 0 || td < 0 || tm < 0) return false;
    const int last = get_days_in_month(sm, sy);
    // For stored "20242802" February 2024 has 29 days, so only "20242902" follows; after that the
    // next line expects "20240103".
    if (sd < last) return ty == sy && tm == sm && td == sd + 1;
    // The month range matters because a bad month has 0 days, which a day of 00 would otherwise
    // match.
    if (sd == last && sm >= 1 && sm <= 11) return ty == sy && tm == sm + 1 && td == 1;
    if (sd == 31 && sm == 12) return ty == sy + 1 && tm == 1 && td == 1;
    return false;
}

} // namespace rec
