#include "platform/key_file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

struct Notices {
    std::mutex lock;
    std::set<std::pair<int, std::string>> told;
    std::vector<KeyFileNotice> pending; // found before a handler was set
    KeyFileNoticeHandler handler = nullptr;
    void* user = nullptr;
};

Notices& notices()
{
    static Notices* n = new Notices; // lives to the end: savers may run at exit
    return *n;
}

const char* program()
{
    const char* name = g_get_prgname();
    return name && *name ? name : "settings";
}

// Tells the notice once per (problem, path); true when it was new.
bool tell(const KeyFileNotice& notice)
{
    Notices& n = notices();
    KeyFileNoticeHandler handler;
    void* user;
    {
        std::lock_guard<std::mutex> hold(n.lock);
        if (!n.told.insert({int(notice.problem), notice.path}).second)
            return false;
        handler = n.handler;
        user = n.user;
        if (!handler) {
            n.pending.push_back(notice);
            return true;
        }
    }
    handler(notice, user);
    return true;
}

// Whether GLib reads `text` as a key file.
bool glib_reads(const std::string& text)
{
    GKeyFile* probe = g_key_file_new();
    const bool ok = g_key_file_load_from_data(probe, text.data(), text.size(),
                                              G_KEY_FILE_KEEP_COMMENTS, nullptr);
    g_key_file_free(probe);
    return ok;
}

// The lines of `text` GLib can read: comments and blank lines, group lines,
// and key lines inside a readable group. A key before any group, a line that
// is neither, and the lines of a group whose header cannot be read are left
// out (so no key moves into another group). Sets *first_bad to the 1-based
// number of the first line left out.
std::string readable_lines(const std::string& text, size_t* first_bad)
{
    std::string out;
    bool in_group = false;
    size_t number = 0;
    *first_bad = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        const size_t lead = line.find_first_not_of(" \t\r");
        bool keep;
        if (lead == std::string::npos || line[lead] == '#') {
            keep = true;
        } else if (line[lead] == '[') {
            in_group = glib_reads(line + "\n");
            keep = in_group;
        } else {
            keep = in_group && glib_reads("[g]\n" + line + "\n");
        }
        if (keep) {
            out += line;
            out += '\n';
        } else if (*first_bad == 0) {
            *first_bad = number;
        }
    }
    return out;
}

// The file a save of `path` writes: the final target of its symbolic links
// (a link to a missing file: the file it names).
std::string link_target(const std::string& path)
{
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        gchar* next = g_file_read_link(at.c_str(), nullptr);
        if (!next)
            return at;
        if (g_path_is_absolute(next)) {
            at = next;
        } else {
            gchar* dir = g_path_get_dirname(at.c_str());
            gchar* joined = g_build_filename(dir, next, nullptr);
            at = joined;
            g_free(joined);
            g_free(dir);
        }
        g_free(next);
    }
    return at;
}

// Writes `data` to a new file beside `target` and renames it over `target`.
// On failure the target is untouched, the new file removed, and *why set.
bool write_atomically(const std::string& target, const std::string& data, std::string* why)
{
    struct stat old;
    const mode_t mode = lstat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0600;
    std::string temp = target + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    temp = name.data();
    bool ok = fchmod(fd, mode) == 0;
    for (size_t done = 0; ok && done < data.size();) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += size_t(n);
    }
    ok = ok && fsync(fd) == 0;
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        *why = std::strerror(err ? err : EIO);
    }
    return ok;
}

} // namespace

std::string UserConfigFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    return config && *config == '/' ? config : std::string(g_get_home_dir()) + "/.config";
}

namespace
{
// Settings are small; anything larger is not ours.
constexpr off_t kMaxKeyFileBytes = 16 * 1024 * 1024;

// The whole of a regular file, opened so that a FIFO or a device never blocks.
// False with *exists false when there is no file, else with the reason.
bool read_regular_file(const std::string& path, std::string* out, bool* exists, std::string* why)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *exists = errno != ENOENT;
        *why = std::strerror(errno);
        return false;
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    if (!ok)
        *why = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        ok = false, *why = "not a regular file";
    else if (st.st_size > kMaxKeyFileBytes)
        ok = false, *why = "larger than 16 MB";
    char buf[65536];
    while (ok) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            *why = std::strerror(errno);
        } else if (n == 0) {
            break;
        } else if (out->size() + size_t(n) > size_t(kMaxKeyFileBytes)) {
            ok = false;
            *why = "larger than 16 MB";
        } else {
            out->append(buf, size_t(n));
        }
    }
    close(fd);
    return ok;
}

// Reads the file as it is on disk: *exists false when there is none; false
// when it cannot be read whole, with the kept lines in *kept and the reason.
bool read_whole(const std::string& path, bool* exists, std::string* kept, std::string* why)
{
    *exists = true;
    kept->clear();
    std::string whole;
    if (!read_regular_file(path, &whole, exists, why))
        return !*exists;
    GError* error = nullptr;
    GKeyFile* file = g_key_file_new();
    const bool ok = g_key_file_load_from_data(file, whole.data(), whole.size(),
                                              G_KEY_FILE_KEEP_COMMENTS, &error);
    g_key_file_free(file);
    if (ok) {
        *kept = whole;
        return true;
    }
    size_t first_bad = 0;
    *kept = readable_lines(whole, &first_bad);
    *why = error ? error->message : "cannot be read";
    if (first_bad)
        *why = "line " + std::to_string(first_bad) + ": " + *why;
    g_clear_error(&error);
    return false;
}

void tell_not_whole(const std::string& path, const std::string& why)
{
    KeyFileNotice n{KeyFileProblem::kNotWhole, path, why, link_target(path) + ".bad"};
    if (tell(n))
        std::fprintf(stderr,
                     "%s: %s cannot be read whole (%s): its readable groups are kept, and "
                     "the file itself as %s\n",
                     program(), path.c_str(), why.c_str(), n.kept.c_str());
}
} // namespace

GKeyFile* LoadKeyFile(const std::string& path)
{
    GKeyFile* file = g_key_file_new();
    bool exists = false;
    std::string kept, why;
    if (!read_whole(path, &exists, &kept, &why))
        tell_not_whole(path, why);
    if (!kept.empty())
        g_key_file_load_from_data(file, kept.data(), kept.size(), G_KEY_FILE_KEEP_COMMENTS,
                                  nullptr);
    return file;
}

bool SaveKeyFile(GKeyFile* file, const std::string& path, const char* what)
{
    const std::string target = link_target(path);
    gchar* dir = g_path_get_dirname(target.c_str());
    g_mkdir_with_parents(dir, 0700);
    g_free(dir);
    std::string why;
    bool ok = true;
    // Never over a file that cannot be read whole: it goes aside first.
    bool exists = false;
    std::string kept, bad_why;
    if (!read_whole(target, &exists, &kept, &bad_why)) {
        tell_not_whole(path, bad_why);
        const std::string bad = target + ".bad";
        if (rename(target.c_str(), bad.c_str()) != 0) {
            ok = false;
            why = std::string("it cannot be read whole and cannot be kept as ") + bad + ": " +
                  std::strerror(errno);
        }
    }
    if (ok) {
        gsize len = 0;
        gchar* data = g_key_file_to_data(file, &len, nullptr);
        ok = write_atomically(target, std::string(data ? data : "", len), &why);
        g_free(data);
    }
    // Said once per file: a read-only folder fails every save the same way.
    if (!ok && tell(KeyFileNotice{KeyFileProblem::kSaveFailed, path, why, std::string()}))
        std::fprintf(stderr, "%s: cannot save %s%s: %s (later saves of it are not reported)\n",
                     program(), what, path.c_str(), why.c_str());
    return ok;
}

void SetKeyFileNoticeHandler(KeyFileNoticeHandler handler, void* user)
{
    std::vector<KeyFileNotice> pending;
    {
        Notices& n = notices();
        std::lock_guard<std::mutex> hold(n.lock);
        n.handler = handler;
        n.user = user;
        if (handler)
            pending.swap(n.pending);
    }
    for (const KeyFileNotice& notice : pending)
        handler(notice, user);
}

void ResetKeyFileNotices()
{
    Notices& n = notices();
    std::lock_guard<std::mutex> hold(n.lock);
    n.told.clear();
    n.pending.clear();
}
