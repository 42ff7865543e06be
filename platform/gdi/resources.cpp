#include "platform/gdi/resources.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>

namespace
{

// Guards resource_dir.
std::mutex resource_lock;
std::string resource_dir; // empty: the default applies

bool is_directory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The environment variable, else beside the program (a build tree), else the
// installed data folder next to the program's bin folder.
std::string default_directory()
{
    if (const char* env = std::getenv("WAYLOOM_RESOURCE_DIR"); env && *env)
        return env;
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "res";
    std::string path(exe, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    const std::string exe_dir =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string beside = exe_dir + "/res";
    const std::string installed = exe_dir + "/../share/wayloom/res";
    if (!is_directory(beside) && is_directory(installed))
        return installed;
    return beside;
}

} // namespace

void SetResourceDirectory(const std::string& dir)
{
    std::lock_guard<std::mutex> hold(resource_lock);
    resource_dir = dir;
}

std::string GetResourceDirectory()
{
    {
        std::lock_guard<std::mutex> hold(resource_lock);
        if (!resource_dir.empty())
            return resource_dir;
    }
    return default_directory();
}

std::string BitmapResourcePath(UINT id)
{
    return GetResourceDirectory() + "/" + std::to_string(id) + ".bmp";
}
