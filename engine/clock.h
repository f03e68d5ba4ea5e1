#pragma once
#include <cstdint>
#include <string>

namespace eng {

// A calendar date and time of day.
struct DateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// The one clock of a run. The window front end feeds it measured time; headless it moves
// only when the driver advances it. Game code reads time only from here.
class Clock {
public:
    static constexpr double kFrameMs = 1000.0 / 60.0;

    // Starts at `startEpochMs` (milliseconds since 1970 UTC) with the local zone `tzOffsetMinutes` east of UTC.
    Clock(int64_t startEpochMs, int tzOffsetMinutes);
    // A clock started at the system's current time and zone.
    static Clock fromSystem();

    // Milliseconds since the run started.
    double nowMs() const { return elapsedMs_; }
    void advance(double ms) { if (ms > 0) elapsedMs_ += ms; }

    // Wall-clock time derived from the start time plus the run's elapsed time.
    int64_t epochMs() const;
    int64_t epochSeconds() const { return epochMs() / 1000; }
    DateTime utc() const;
    DateTime local() const;
    int tzOffsetMinutes() const { return tzOffset_; }

    void setStart(int64_t epochMs) { startEpochMs_ = epochMs; }
    void setTzOffset(int minutes) { tzOffset_ = minutes; }

    // Parses "YYYY-MM-DDTHH:MM:SS" as a local time in the given zone offset; false when malformed.
    static bool parseLocal(const std::string& text, int tzOffsetMinutes, int64_t& epochMsOut);
    static int systemTzOffsetMinutes();

private:
    int64_t startEpochMs_;
    int tzOffset_;
    double elapsedMs_ = 0;
};

// Days since 1970-01-01 to a civil date and back (proleptic Gregorian).
DateTime civilFromEpochSeconds(int64_t seconds);
int64_t epochSecondsFromCivil(const DateTime& dt);

} // namespace eng
