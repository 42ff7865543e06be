/*
 * Keeps unfinished output under hidden temporary names until it can take its real one. A file goes
 * through begin, writing by the caller through temp, and then commit or abandon; a non-empty temp
 * means that a file is still pending. Folders get a temporary sibling in the same way, but their
 * rename is left to the caller, with output_remove_tree for the failed case.
 */
#include "output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

int output_file_begin(OutputFile* file, const std::string& path)
{
    file->path = path;
    file->temp.clear();
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // "a/b.mp4" gives "a/.b.mp4.XXXXXX.part". Staying in the same folder keeps the later rename
    // within one filesystem.
    std::string temp = dir + "." + name + ".XXXXXX.part";
    std::vector<char> buf(temp.begin(), temp.end());
    buf.push_back('\0');
    // 5 is the length of ".part", which follows the six letters to be replaced.
    const int fd = mkostemps(buf.data(), 5, O_CLOEXEC);
    if (fd < 0)
        return -errno;
    // mkostemps makes 0600; an export is for handing over, so as a new file.
    const mode_t mask = umask(0);
    // The umask can only be read by setting it, so the old value goes back at once. A mask of 0027
    // gives mode 0640.
    umask(mask);
    fchmod(fd, 0644 & ~mask);
    ::close(fd);
    file->temp = buf.data();
    return 0;
}

int output_file_commit(OutputFile* file)
{
    if (file->temp.empty())
        return -EINVAL;
    int result = 0;
    const int fd = ::open(file->temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (fd < 0 || fsync(fd) != 0)
        result = -errno;
    if (fd >= 0)
        ::close(fd);
    if (result == 0 && std::rename(file->temp.c_str(), file->path.c_str()) != 0)
        result = -errno;
    if (result != 0) {
        output_file_abandon(file);
        return result;
    }
    file->temp.clear();
    return 0;
}

void output_file_abandon(OutputFile* file)
{
    if (!file->temp.empty())
        ::unlink(file->temp.c_str());
    // Cleared so that a second call removes nothing.
    file->temp.clear();
}

bool output_same_file(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    // stat follows links, so a link and its target count as the same file; a missing file gives
    // false.
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

void output_remove_tree(const std::string& dir)
{
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n == "." || n == "..")
                continue;
            const std::string p = dir + "/" + n;
            struct stat st;
            // lstat sees a link to a folder as a link, so it is unlinked and its target is left
            // alone.
            if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                output_remove_tree(p);
            else
                unlink(p.c_str());
        }
        closedir(d);
    }
    // rmdir takes only an empty folder, hence last; failures are not reported.
    rmdir(dir.c_str());
}

int output_temp_folder(const std::string& dir, std::string* temp)
{
    // `dir` must not end in a slash, or the name part would be empty.
    const size_t slash = dir.rfind('/');
    const std::string parent = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : dir.substr(0, slash);
    const std::string name = slash == std::string::npos ? dir : dir.substr(slash + 1);
    std::string pattern = parent + "/." + name + ".part.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        return -errno;
    *temp = buf.data();
    // mkdtemp makes the folder 0700.
    chmod(temp->c_str(), 0755);
    return 0;
}
