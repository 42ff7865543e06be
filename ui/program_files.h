// Wayloom's name and folders, handed to the platform layer (which names no
// program): the settings in $XDG_CONFIG_HOME/wayloom, the pages and bitmaps
// in res/ beside the executable or in <prefix>/share/wayloom/res, the
// catalogues named wayloom.mo, WAYLOOM_RESOURCE_DIR and WAYLOOM_LOCALEDIR.
//
// Thread: the window thread, before any other thread starts (the
// application object does it as it is made).
#pragma once
#include <string>

void UseWayloomFiles();

// The data folder compiled in (<prefix>/share/wayloom). Any thread.
std::string InstalledDataFolder();
