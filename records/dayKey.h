#pragma once
// Day keys: a calendar date as year, day, month.

#include <string>

namespace rec {

// "YYYYDDMM" with a four-digit year and two-digit day and month: 5 March 2024
// is "20240503". Used for Daily Play, the daily goals and the video prize.
std::string dayKey(int year, int month, int day);

// The old form without leading zeros ("202453" for 5 March 2024). It gives one
// string to two dates (11 January and 1 November), so nothing writes it any
// more; a stored one simply never equals today's padded key.
std::string legacyDayKey(int year, int month, int day);

// The key of a date handed over as text ("2024", "3", "5" or "03", "05"); "" when the year is.
std::string dayKeyFromDate(const std::string& year, const std::string& month, const std::string& day);
// Days of `month` (1-12) in `year`; 0 for a month out of range.
int get_days_in_month(int month, int year);
// Whether the date of `today` ("YYYYDDMM") is the calendar day after `stored`.
bool isNextDay(const std::string& stored, const std::string& today);

} // namespace rec
