// Where the map pages are: the folder "res" below the current directory
// first (the program started from its own folder), then "res" beside the
// executable, then the data folder of the installation the executable belongs
// to (<prefix>/share/wayloom/res beside <prefix>/bin), then the data folder
// compiled in, so a program started from a desktop menu still finds its map.
// Any thread; reads the file system.
#pragma once
#include <string>

// The absolute path of page `name` (e.g. "baidumap.htm") in the first of
// those folders that holds it; the path below the current directory when
// none does (the browser then shows its own error page).
std::string FindMapPage(const std::string& name);

// The installed data folder searched last (from the build configuration).
std::string InstalledMapPageFolder();
