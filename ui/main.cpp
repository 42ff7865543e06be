#include "gps/csv_export.h"
#include "gps/gpx_export.h"
#include "wayloom_dlg.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Track export needs no window and no engine.
    if (argc == 3 && !std::strcmp(argv[1], "--export-gpx"))
        return gps_export_gpx_main(argv[2], stdout, stderr);
    if (argc == 3 && !std::strcmp(argv[1], "--export-csv"))
        return gps_export_csv_main(argv[2], stdout, stderr);
    // The window program; its --console FILE (and FILE without a display)
    // runs RunConsolePlayback.
    return RunWayloom(argc, argv);
}
