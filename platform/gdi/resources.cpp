#include "platform/gdi/resources.h"

#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/program_files.h"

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

// The folder the program's resource variable names, else the first of the
// program's "res" folders that exists (beside the program in a build tree,
// then the installation's), else the one beside the program.
std::string default_directory()
{
    const ProgramFiles files = AfxProgramFiles();
    if (const char* env = files.resource_variable.empty()
                              ? nullptr
                              : std::getenv(files.resource_variable.c_str());
        env && *env)
        return env;
    const std::vector<std::string> folders = AfxProgramDataFolders("res");
    for (const std::string& folder : folders)
        if (is_directory(folder))
            return folder;
    return folders.empty() ? std::string("res") : folders.front();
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
