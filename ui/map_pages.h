// Where the map pages are: first the program's own copies, in "res" beside
// the executable, then in the data folder of the installation the executable
// belongs to (<prefix>/share/wayloom/res beside <prefix>/bin), then in the
// data folder compiled in; only when none of those holds a page, in "res"
// below the current directory (a deployment that places the pages there).
// A folder someone else prepared (an unpacked archive, a copied card) is
// thus never preferred to the program's own pages.
// Any thread; reads the file system.
#pragma once
#include <string>
#include <vector>

// The absolute path of page `name` (e.g. "baidumap.htm") in the first of
// those folders that holds it; the path below the current directory when
// none does (the browser then shows its own error page).
std::string FindMapPage(const std::string& name);

// The installed data folder compiled in.
std::string InstalledMapPageFolder();

// Replaces the program's own folders (beside the executable, the installed
// ones) by `folders`, searched in order before res/ below the current
// directory (tests); an empty list restores them. Call before pages are
// looked for, not while another thread looks.
void SetProgramMapPageFolders(const std::vector<std::string>& folders);
