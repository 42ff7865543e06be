#include "map_pages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#ifndef WAYLOOM_INSTALLED_RES_DIR
#define WAYLOOM_INSTALLED_RES_DIR "/usr/local/share/wayloom/res"
#endif

namespace {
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
    if (n <= 0) return "";
    std::string exe(buffer, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "" : exe.substr(0, slash);
}
}  // namespace

std::string InstalledMapPageFolder() { return WAYLOOM_INSTALLED_RES_DIR; }

std::string FindMapPage(const std::string& name)
{
    std::string below_cwd = CurrentDirectory() + "/res/" + name;
    if (IsFile(below_cwd)) return below_cwd;
    std::string exe_dir = ExecutableDirectory();
    if (!exe_dir.empty()) {
        if (IsFile(exe_dir + "/res/" + name)) return exe_dir + "/res/" + name;
        // The installed layout relative to the program (<prefix>/bin/wayloom and
        // <prefix>/share/wayloom/res), so an installation under any prefix, or one
        // moved after installing, finds its pages.
        std::string relative = exe_dir + "/../share/wayloom/res/" + name;
        if (IsFile(relative)) return relative;
    }
    std::string installed = InstalledMapPageFolder() + "/" + name;
    if (IsFile(installed)) return installed;
    return below_cwd;
}
