// libFuzzer entry for the GPS parsers (built by tools/gps_fuzz.sh).
#include "gps_fuzz_one.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return gps_fuzz_one(data, size);
}
