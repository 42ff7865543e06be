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
// to the default: the folder the program's resource variable names when set
// (platform/program_files.h), else the first of its "res" folders that exists
// (beside the running executable in a build tree, then an installation's).
void SetResourceDirectory(const std::string& dir);

// The directory in force (see above); returns a copy.
std::string GetResourceDirectory();

// The file path of bitmap resource id (whether or not the file exists).
std::string BitmapResourcePath(UINT id);
