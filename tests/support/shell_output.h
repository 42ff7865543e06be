// Runs a shell command for a test: all it writes to standard output, and its
// exit status in *status (-1 when it did not exit normally, or did not start).
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace wayloom_test
{

inline std::string ShellOutput(const std::string& cmd, int* status = nullptr)
{
    std::string out;
    if (status)
        *status = -1;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int st = pclose(p);
    if (status)
        *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

} // namespace wayloom_test
