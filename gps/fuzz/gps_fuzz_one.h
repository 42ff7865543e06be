// One fuzz input through the GPS parsers; shared by the libFuzzer target and
// the regression test that replays the inputs it found.
#pragma once
#include <cstddef>
#include <cstdint>

// The first byte picks the parser, the rest is its input. Returns 0.
// Not thread-safe (uses one scratch file per process).
int gps_fuzz_one(const uint8_t* data, size_t size);
