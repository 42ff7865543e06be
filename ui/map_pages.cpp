#include "map_pages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#ifndef WAYLOOM_INSTALLED_RES_DIR
#define WAYLOOM_INSTALLED_RES_DIR "/usr/local/share/wayloom/res"
#endif

namespace
{
std::vector<std::string> program_folders_override; // set by tests before any lookup

bool IsFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string CurrentDirectory()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

std::string ExecutableDirectory()
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return "";
    std::string exe(buffer, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "" : exe.substr(0, slash);
}

std::vector<std::string> ProgramFolders()
{
    if (!program_folders_override.empty())
        return program_folders_override;
    std::vector<std::string> folders;
    std::string exe_dir = ExecutableDirectory();
    if (!exe_dir.empty()) {
        folders.push_back(exe_dir + "/res");
        // The installed layout relative to the program (<prefix>/bin/wayloom and
        // <prefix>/share/wayloom/res), so an installation under any prefix, or one
        // moved after installing, finds its pages.
        folders.push_back(exe_dir + "/../share/wayloom/res");
    }
    folders.push_back(InstalledMapPageFolder());
    return folders;
}
} // namespace

std::string InstalledMapPageFolder()
{
    return WAYLOOM_INSTALLED_RES_DIR;
}

void SetProgramMapPageFolders(const std::vector<std::string>& folders)
{
    program_folders_override = folders;
}

std::string FindMapPage(const std::string& name)
{
    for (const std::string& folder : ProgramFolders())
        if (IsFile(folder + "/" + name))
            return folder + "/" + name;
    return CurrentDirectory() + "/res/" + name;
}
