// The texts of the elapsed and total time labels.
// Pure functions; any thread.
#pragma once
#include <cstdint>
#include <string>

// "hh:mm:ss/" of a position in milliseconds (hours not limited to two digits).
std::string FormatElapsed(int64_t ms);
// "hh:mm:ss" of a duration in microseconds.
std::string FormatTotal(int64_t duration_us);
