#include "clip_lock.h"

#include <strings.h>

namespace
{

// Folder names the cameras keep locked clips in, compared without case.
const char* const kLockedFolders[] = {"event",     "events", "emer",   "emergency", "protect",
                                      "protected", "lock",   "locked", "ro",        "sos"};

bool is_locked_folder(const std::string& folder)
{
    for (const char* name : kLockedFolders)
        if (strcasecmp(folder.c_str(), name) == 0)
            return true;
    return false;
}

} // namespace

bool clip_is_locked(const std::string& path, const ClipName& name)
{
    if (name.mode == 'E')
        return true;
    // Each folder of the path but the file's own name.
    size_t start = 0;
    for (size_t slash = path.find('/'); slash != std::string::npos;
         start = slash + 1, slash = path.find('/', start))
        if (slash > start && is_locked_folder(path.substr(start, slash - start)))
            return true;
    return false;
}
