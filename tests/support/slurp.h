// All a temporary file holds (a command's captured standard output or
// error), read from its start; closes the file.
#pragma once
#include <cstdio>
#include <string>

namespace wayloom_test
{

inline std::string slurp(FILE* f)
{
    std::string s;
    std::rewind(f);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

} // namespace wayloom_test
