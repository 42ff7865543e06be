// What reaches standard error (file descriptor 2, so the libraries' own
// lines too) while `run` runs. Header only. Not for tests that run threads
// writing to standard error beside the one capturing.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/slurp.h"

namespace wayloom_test
{

template <class Run> std::string CaptureStderr(Run run)
{
    std::fflush(stderr);
    FILE* capture = std::tmpfile();
    if (!capture)
        return std::string();
    const int saved = dup(2);
    dup2(fileno(capture), 2);
    run();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    return slurp(capture);
}

} // namespace wayloom_test
