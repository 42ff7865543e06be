// Who the application on this layer is and where its own files are. The
// layer names no program itself: the application says who it is once, at
// start-up, before any window or thread (AfxSetProgramFiles), and every part
// of the layer that needs a name or a folder asks here.
//
// Threads: AfxSetProgramFiles before other threads start; the readers from
// any thread (a lock guards the record).
#pragma once
#include <string>
#include <vector>

struct ProgramFiles {
    // Names the settings folder ($XDG_CONFIG_HOME/<name>), the data folder
    // of an installation (<prefix>/share/<name>) and begins each message the
    // layer prints ("<name>: ...").
    std::string name = "program";
    std::string installed_data;    // <prefix>/share/<name> as installed ("" none)
    std::string installed_locale;  // <prefix>/share/locale as installed ("" none)
    std::string resource_variable; // environment variable naming the bitmap folder ("" none)
    std::string locale_variable;   // environment variable naming the catalogues' folder ("" none)
};

void AfxSetProgramFiles(const ProgramFiles& files);
// A copy of what the application set (the defaults above until then).
ProgramFiles AfxProgramFiles();
std::string AfxProgramName();

// The folder of the running executable, from /proc/self/exe ("" when it
// cannot be read).
std::string AfxExecutableFolder();

// Where the program's data folder `sub` (e.g. "res") may be, in the order
// they are tried: beside the executable (a build tree), in the data folder
// of the installation the executable belongs to (<exe>/../share/<name>/<sub>,
// so an installation under any prefix, or moved after installing, finds its
// files), then below the installed data folder. Folders that cannot be
// formed are left out; whether they exist is not checked.
std::vector<std::string> AfxProgramDataFolders(const std::string& sub);

// Where the program's translation catalogues may be, in order: the folder
// the locale variable names, locale/ beside the executable's folder (a build
// tree), share/locale of the installation the executable belongs to, the
// installed locale folder. Not checked for existence.
std::vector<std::string> AfxProgramLocaleFolders();
