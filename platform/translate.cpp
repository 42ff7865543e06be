#include "platform/translate.h"

#include <dirent.h>
#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>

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

std::string ExecutableFolder()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return "";
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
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

// The first folder that holds a catalogue of the domain in some language.
std::string FindFolder(const std::string& domain, const char* installed_dir)
{
    std::string exe = ExecutableFolder();
    const char* env = std::getenv("WAYLOOM_LOCALEDIR");
    std::string candidates[] = {env ? env : "", exe.empty() ? "" : exe + "/../locale",
                                exe.empty() ? "" : exe + "/../share/locale",
                                installed_dir ? installed_dir : ""};
    for (const std::string& c : candidates)
        if (HoldsCatalogue(c, domain))
            return c;
    return installed_dir ? installed_dir : "";
}
} // namespace

void AfxSetTextDomain(const char* domain, const char* installed_dir)
{
    std::lock_guard<std::mutex> lock(domain_lock);
    domain_name = domain ? domain : "";
    if (domain_name.empty())
        return;
    domain_folder = FindFolder(domain_name, installed_dir);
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
