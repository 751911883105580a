/*
 * Thin wrappers over the system's clocks, its sleep and its local time conversion.
 */
#include "platform/real_clock.h"

#include <time.h>

namespace platform {

int64_t TimeOfDayMs() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tmv;
  localtime_r(&ts.tv_sec, &tmv);
  // 01:02:03 and 4500000 ns give 3723004.
  return ((tmv.tm_hour * 60LL + tmv.tm_min) * 60LL + tmv.tm_sec) * 1000LL + ts.tv_nsec / 1000000;
}

int64_t MonotonicMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

void SleepMs(int64_t ms) {
  if (ms <= 0) return;
  struct timespec ts = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // A signal can cut the sleep short; the rest is not made up.
  nanosleep(&ts, nullptr);
}

std::string LocalTimeText(std::time_t t, const char* format) {
  struct tm local{};
  localtime_r(&t, &local);
  char text[64];
  // strftime returns 0 when the text does not fit.
  return std::strftime(text, sizeof text, format, &local) > 0 ? text : "";
}

}  // namespace platform
