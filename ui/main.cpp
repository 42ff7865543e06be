#include "console_window.h"
#include "wayloom_dlg.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // The window program; its --console FILE (and FILE without a display)
    // runs RunConsolePlayback.
    return RunWayloom(argc, argv);
}
