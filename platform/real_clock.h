// The machine's clock for the back ends that run in real time.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace platform {

// Local time of day in milliseconds since midnight.
int64_t TimeOfDayMs();
// Milliseconds of a clock that never jumps (for time-outs).
int64_t MonotonicMs();
// Sleeps about ms milliseconds.
void SleepMs(int64_t ms);
// The moment t in local time, laid out by strftime `format`.
std::string LocalTimeText(std::time_t t, const char* format);

}  // namespace platform
