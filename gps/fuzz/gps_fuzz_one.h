// One fuzz input through the GPS parsers; shared by the libFuzzer target and
// the regression test that replays the inputs it found.
//
// An input names its parser with a tag line, "@<tag>\n" (e.g. "@gps0\n"),
// followed by the parser's input; the tags stay fixed when parsers are added.
// An input without a known tag line is an older one: its first byte picks
// one of the first eight parsers (byte % 8), the rest is the input.
#pragma once
#include <cstddef>
#include <cstdint>

// Runs the input through its parser. Returns 0.
// Not thread-safe (uses one scratch file per process).
int gps_fuzz_one(const uint8_t* data, size_t size);

// The tags, in a fixed order (the first eight are the older inputs' byte
// values 0..7); *count gets their number.
const char* const* gps_fuzz_tags(size_t* count);
