#include "console_window.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2 || !std::strcmp(argv[1], "--help")) {
        std::fprintf(stderr, "usage: wayloom FILE\n");
        return 2;
    }
    return RunConsolePlayback(argv[1]);
}
