#include "platform/translate.h"

#include <dirent.h>
#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/program_files.h"

namespace
{
std::mutex domain_lock;
std::string domain_name; // guarded by domain_lock; empty: no translation
std::string domain_folder;

bool IsFolder(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True when some language's folder below `folder` has the domain's catalogue.
bool HoldsCatalogue(const std::string& folder, const std::string& domain)
{
    if (!IsFolder(folder))
        return false;
    DIR* d = opendir(folder.c_str());
    if (!d)
        return false;
    bool found = false;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        if (access((folder + "/" + e->d_name + "/LC_MESSAGES/" + domain + ".mo").c_str(), R_OK) ==
            0) {
            found = true;
            break;
        }
    }
    closedir(d);
    return found;
}

// The first of the program's catalogue folders that holds a catalogue of the
// domain in some language, else the last of them (the installed one).
std::string FindFolder(const std::string& domain)
{
    const std::vector<std::string> folders = AfxProgramLocaleFolders();
    for (const std::string& c : folders)
        if (HoldsCatalogue(c, domain))
            return c;
    return folders.empty() ? "" : folders.back();
}
} // namespace

void AfxSetTextDomain(const char* domain)
{
    std::lock_guard<std::mutex> lock(domain_lock);
    domain_name = domain ? domain : "";
    if (domain_name.empty())
        return;
    domain_folder = FindFolder(domain_name);
    if (!domain_folder.empty())
        bindtextdomain(domain_name.c_str(), domain_folder.c_str());
    bind_textdomain_codeset(domain_name.c_str(), "UTF-8");
}

const char* AfxTextDomainFolder()
{
    std::lock_guard<std::mutex> lock(domain_lock);
    return domain_folder.c_str();
}

const char* AfxTranslate(const char* msgid)
{
    if (!msgid || !*msgid)
        return msgid;
    std::string domain;
    {
        std::lock_guard<std::mutex> lock(domain_lock);
        domain = domain_name;
    }
    if (domain.empty())
        return msgid;
    return dgettext(domain.c_str(), msgid);
}
