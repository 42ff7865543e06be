#include "platform/gdi/resources.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>

namespace {

// Guards resource_dir.
std::mutex resource_lock;
std::string resource_dir;  // empty: the default applies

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
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/res";
}

}  // namespace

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
