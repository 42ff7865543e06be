#include "gps/csv_export.h"
#include "gps/gpx_export.h"
#include "trip/trip_gpx.h"
#include "wayloom_dlg.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Track export needs no window and no engine: one file's track, or the
    // trips of a folder or of several files.
    if (argc >= 3 && !std::strcmp(argv[1], "--export-gpx")) {
        struct stat st;
        if (argc == 3 && !(stat(argv[2], &st) == 0 && S_ISDIR(st.st_mode)))
            return gps_export_gpx_main(argv[2], stdout, stderr);
        return trip_export_gpx_main(std::vector<std::string>(argv + 2, argv + argc), stdout,
                                    stderr);
    }
    if (argc == 3 && !std::strcmp(argv[1], "--export-csv"))
        return gps_export_csv_main(argv[2], stdout, stderr);
    // The window program; its --console FILE (and FILE without a display)
    // runs RunConsolePlayback.
    return RunWayloom(argc, argv);
}
