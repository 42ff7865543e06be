/*
 * Finds a map page by trying the program's folders in order, then falls back to a path below the
 * current directory.
 */
#include "map_pages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "platform/program_files.h"
#include "program_files.h"

namespace
{
std::vector<std::string> program_folders_override; // set by tests before any lookup

bool IsFile(const std::string& path)
{
    // stat follows symbolic links, so a link to a regular file counts, while a directory or a FIFO
    // of that name is passed over.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string CurrentDirectory()
{
    char buffer[PATH_MAX];
    // When the directory cannot be read, "." keeps the result usable as a relative path.
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

std::vector<std::string> ProgramFolders()
{
    if (!program_folders_override.empty())
        return program_folders_override;
    return AfxProgramDataFolders("res");
}
} // namespace

std::string InstalledMapPageFolder()
{
    return InstalledDataFolder() + "/res";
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
    // Returned without a check that the file exists.
    return CurrentDirectory() + "/res/" + name;
}
