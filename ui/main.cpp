#include "wayloom_dlg.h"

int main(int argc, char** argv)
{
    // The command line (ui/command_line.cpp): a command that needs no window
    // runs and ends there; otherwise the window program, whose --console FILE
    // (and FILE without a display) runs RunConsolePlayback.
    return RunWayloom(argc, argv);
}
