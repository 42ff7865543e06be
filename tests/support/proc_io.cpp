/*
 * Scans the kernel's I/O counters for this process for one labelled line.
 */
#include "proc_io.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wayloom_test
{

long long process_bytes_read()
{
    FILE* f = std::fopen("/proc/self/io", "r");
    if (!f)
        return -1;
    // The result stays -1 if no line matches; atoll skips the blank after the six-character label.
    char line[128];
    long long v = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "rchar:", 6) == 0)
            v = std::atoll(line + 6);
    std::fclose(f);
    return v;
}

} // namespace wayloom_test
