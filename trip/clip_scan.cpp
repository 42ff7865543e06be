#include "clip_scan.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{

const char* const kVideoExtensions[] = {"mp4", "mov", "3gp", "avi", "flv", "ts", "mkv", "m4v"};
const char* const kCameraFolders[] = {"Normal",  "Front", "Rear", "Event",
                                      "Parking", "Movie", "Video"};

std::string join(const std::string& dir, const char* name)
{
    if (!dir.empty() && dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

struct Entry {
    std::string name;
    bool is_dir;
    bool is_file;
};

// The entries of `dir`, sorted by name, hidden ones left out.
int list_dir(const std::string& dir, std::vector<Entry>* entries)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return -errno;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        struct stat st;
        if (stat(join(dir, e->d_name).c_str(), &st) != 0)
            continue;
        entries->push_back({e->d_name, S_ISDIR(st.st_mode), S_ISREG(st.st_mode)});
    }
    closedir(d);
    std::sort(entries->begin(), entries->end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return 0;
}

void add_videos(const std::string& dir, const std::vector<Entry>& entries,
                std::vector<std::string>* paths)
{
    for (const Entry& e : entries)
        if (e.is_file && clip_is_video_name(e.name.c_str()))
            paths->push_back(join(dir, e.name.c_str()));
}

bool is_camera_folder(const std::string& name)
{
    for (const char* f : kCameraFolders)
        if (!strcasecmp(name.c_str(), f))
            return true;
    return false;
}

} // namespace

bool clip_is_video_name(const char* name)
{
    const char* dot = name ? std::strrchr(name, '.') : nullptr;
    if (!dot || dot == name)
        return false;
    for (const char* ext : kVideoExtensions)
        if (!strcasecmp(dot + 1, ext))
            return true;
    return false;
}

int clip_scan_folder(const char* dir, std::vector<std::string>* paths)
{
    std::vector<Entry> entries;
    if (int err = list_dir(dir, &entries))
        return err;
    add_videos(dir, entries, paths);
    for (const Entry& e : entries) {
        if (!e.is_dir)
            continue;
        const std::string sub = join(dir, e.name.c_str());
        std::vector<Entry> inner;
        if (is_camera_folder(e.name)) {
            if (list_dir(sub, &inner) == 0)
                add_videos(sub, inner, paths);
        } else if (!strcasecmp(e.name.c_str(), "DCIM") && list_dir(sub, &inner) == 0) {
            for (const Entry& f : inner) {
                std::vector<Entry> clips;
                if (f.is_dir && list_dir(join(sub, f.name.c_str()), &clips) == 0)
                    add_videos(join(sub, f.name.c_str()), clips, paths);
            }
        }
    }
    return 0;
}
