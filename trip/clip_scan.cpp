#include "clip_scan.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

namespace
{

const char* const kVideoExtensions[] = {"mp4", "mov", "3gp", "avi", "flv", "ts", "mkv", "m4v"};
const char* const kCameraFolders[] = {"Normal",  "Front", "Rear",  "Back",     "Event",
                                      "Parking", "Movie", "Video", "Interior", "Cabin"};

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
    bool is_link; // reached through a symbolic link
    dev_t dev;
    ino_t ino;
};

// The clips found so far, by file: links (symbolic or hard, or a linked
// folder) to one clip give it once, under the path that is no link when
// there is one.
struct Found {
    std::vector<std::string>* paths;
    std::map<std::pair<dev_t, ino_t>, std::pair<size_t, bool>> seen; // index, via a link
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
        struct stat st, lst;
        const std::string path = join(dir, e->d_name);
        if (stat(path.c_str(), &st) != 0 || lstat(path.c_str(), &lst) != 0)
            continue;
        entries->push_back({e->d_name, S_ISDIR(st.st_mode), S_ISREG(st.st_mode),
                            S_ISLNK(lst.st_mode), st.st_dev, st.st_ino});
    }
    closedir(d);
    std::sort(entries->begin(), entries->end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return 0;
}

// `linked`: `dir` itself was reached through a link.
void add_videos(const std::string& dir, bool linked, const std::vector<Entry>& entries,
                Found* found)
{
    for (const Entry& e : entries) {
        if (!e.is_file || !clip_is_video_name(e.name.c_str()))
            continue;
        const bool via_link = linked || e.is_link;
        auto [at, fresh] = found->seen.insert({{e.dev, e.ino}, {found->paths->size(), via_link}});
        if (fresh) {
            found->paths->push_back(join(dir, e.name.c_str()));
        } else if (at->second.second && !via_link) {
            (*found->paths)[at->second.first] = join(dir, e.name.c_str());
            at->second.second = false;
        }
    }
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
    Found found{paths, {}};
    // What *paths held already counts as found (by its file).
    for (size_t i = 0; i < paths->size(); ++i) {
        struct stat st;
        if (stat((*paths)[i].c_str(), &st) == 0)
            found.seen.insert({{st.st_dev, st.st_ino}, {i, false}});
    }
    add_videos(dir, false, entries, &found);
    for (const Entry& e : entries) {
        if (!e.is_dir)
            continue;
        const std::string sub = join(dir, e.name.c_str());
        std::vector<Entry> inner;
        if (is_camera_folder(e.name)) {
            if (list_dir(sub, &inner) != 0)
                continue;
            add_videos(sub, e.is_link, inner, &found);
            // Cameras with two or three channels keep a folder per channel in
            // each mode's folder (Normal/Front, Event/Back, ...).
            for (const Entry& f : inner) {
                std::vector<Entry> clips;
                const std::string channel = join(sub, f.name.c_str());
                if (f.is_dir && is_camera_folder(f.name) && list_dir(channel, &clips) == 0)
                    add_videos(channel, e.is_link || f.is_link, clips, &found);
            }
        } else if (!strcasecmp(e.name.c_str(), "DCIM") && list_dir(sub, &inner) == 0) {
            for (const Entry& f : inner) {
                std::vector<Entry> clips;
                if (f.is_dir && list_dir(join(sub, f.name.c_str()), &clips) == 0)
                    add_videos(join(sub, f.name.c_str()), e.is_link || f.is_link, clips, &found);
            }
        }
    }
    return 0;
}
