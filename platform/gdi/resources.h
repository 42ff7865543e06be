// Where bitmap resources live: CBitmap::LoadBitmap(id) reads the file
// "<resource directory>/<id>.bmp".
//
// Thread: set the directory once at start-up before any window exists (the
// executable, or a test's set-up); reads take a lock, so later changes are
// safe but only affect later loads.
#pragma once
#include <string>

#include "platform/win_types.h"

// Sets the directory bitmap resources are read from. An empty string goes back
// to the default: the environment variable WAYLOOM_RESOURCE_DIR when set, else
// the folder "res" beside the running executable (the build tree), else, when
// that is missing, "../share/wayloom/res" from the executable's folder (an
// installed program).
void SetResourceDirectory(const std::string& dir);

// The directory in force (see above); returns a copy.
std::string GetResourceDirectory();

// The file path of bitmap resource id (whether or not the file exists).
std::string BitmapResourcePath(UINT id);
