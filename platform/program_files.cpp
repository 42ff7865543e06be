/*
 * Holds one record of the program's identity and builds the lists of folders to search for its
 * data and translations. The record is copied in and out under files_lock, so the list builders
 * work on their own copy without holding the lock. Folders relative to the executable are worked
 * out anew on each call.
 */
#include "platform/program_files.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>

namespace
{
std::mutex files_lock;
ProgramFiles& Files() // guarded by files_lock
{
    static ProgramFiles files;
    return files;
}

std::string Variable(const std::string& name)
{
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    return value ? value : "";
}
} // namespace

void AfxSetProgramFiles(const ProgramFiles& files)
{
    std::lock_guard<std::mutex> hold(files_lock);
    Files() = files;
}

ProgramFiles AfxProgramFiles()
{
    // The mutex is not recursive, so code that holds it must not call this or AfxProgramName.
    std::lock_guard<std::mutex> hold(files_lock);
    return Files();
}

std::string AfxProgramName()
{
    return AfxProgramFiles().name;
}

std::string AfxExecutableFolder()
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return "";
    // readlink writes no terminating null, so the length it returned bounds the text.
    const std::string exe(buffer, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    // For example, /opt/x/bin/prog gives /opt/x/bin.
    return slash == std::string::npos ? "" : exe.substr(0, slash);
}

std::vector<std::string> AfxProgramDataFolders(const std::string& sub)
{
    const ProgramFiles files = AfxProgramFiles();
    const std::string exe = AfxExecutableFolder();
    std::vector<std::string> folders;
    if (!exe.empty()) {
        folders.push_back(exe + "/" + sub);
        folders.push_back(exe + "/../share/" + files.name + "/" + sub);
    }
    if (!files.installed_data.empty())
        folders.push_back(files.installed_data + "/" + sub);
    return folders;
}

std::vector<std::string> AfxProgramLocaleFolders()
{
    const ProgramFiles files = AfxProgramFiles();
    const std::string exe = AfxExecutableFolder();
    std::vector<std::string> folders;
    // An unset or empty variable adds no entry, so the list then starts with the folders near the
    // executable.
    if (std::string named = Variable(files.locale_variable); !named.empty())
        folders.push_back(named);
    if (!exe.empty()) {
        folders.push_back(exe + "/../locale");
        folders.push_back(exe + "/../share/locale");
    }
    if (!files.installed_locale.empty())
        folders.push_back(files.installed_locale);
    return folders;
}
