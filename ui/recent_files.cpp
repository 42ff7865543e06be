/*
 * Keeps a short list of paths in numbered profile entries, newest first. Remembering a path loads
 * the list, moves the path to the front, and writes it all back. Loading drops gaps and repeats,
 * so a path's index can differ from its entry number.
 */
#include "recent_files.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/profile.h"

namespace
{
const char kSection[] = "Recent File List";

std::string EntryName(size_t i)
{
    return "File" + std::to_string(i + 1);
}
} // namespace

std::vector<std::string> RecentFilesWith(std::vector<std::string> list, const std::string& path)
{
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
    list.insert(list.begin(), path);
    if (list.size() > kRecentFilesMax)
        list.resize(kRecentFilesMax);
    return list;
}

std::vector<std::string> LoadRecentFiles()
{
    std::vector<std::string> list;
    for (size_t i = 0; i < kRecentFilesMax; ++i) {
        std::string path = AfxGetProfileString(kSection, EntryName(i).c_str(), "");
        if (!path.empty() && std::find(list.begin(), list.end(), path) == list.end())
            list.push_back(path);
    }
    return list;
}

void SaveRecentFiles(const std::vector<std::string>& list)
{
    // Every entry is written: a list of 3 passes null for File4 to File10.
    for (size_t i = 0; i < kRecentFilesMax; ++i)
        AfxWriteProfileString(kSection, EntryName(i).c_str(),
                              i < list.size() ? list[i].c_str() : nullptr);
}

void RememberRecentFile(const std::string& path)
{
    if (path.empty())
        return;
    SaveRecentFiles(RecentFilesWith(LoadRecentFiles(), path));
    AfxAddToDesktopRecentFiles(path.c_str());
}

std::string RecentFolder()
{
    for (const std::string& path : LoadRecentFiles()) {
        size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            continue;
        // For "/a.mp4" the slash is at 0 and the cut would be empty, so the root is named
        // outright.
        std::string folder = slash == 0 ? "/" : path.substr(0, slash);
        struct stat st;
        // The folder is tested, not the file: a clip deleted since still gives its folder.
        if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return folder;
    }
    return "";
}
