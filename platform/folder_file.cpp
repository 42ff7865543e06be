#include "platform/folder_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
std::string RealPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::string TooLarge(const std::string& path, size_t max_bytes)
{
    return path + ": too large (more than " + std::to_string(max_bytes) + " bytes)";
}
} // namespace

std::string AfxFileInFolder(const std::string& folder, const std::string& wanted)
{
    std::string root = RealPath(folder);
    std::string file = RealPath(wanted);
    struct stat st;
    if (root.empty() || file.empty() || stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return "";
    // A file that only a link leads to lies outside: as far as the folder
    // goes, there is no such file.
    if (root != "/" && file.compare(0, root.size() + 1, root + "/") != 0)
        return "";
    return file;
}

int AfxReadRegularFile(const std::string& path, size_t max_bytes, std::string* data,
                       std::string* error)
{
    data->clear();
    // Without blocking: a FIFO put in a file's place must not hold the open.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return 0;
        *error = path + ": " + strerror(errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        *error = path + ": not a regular file";
        return -1;
    }
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > max_bytes) {
        close(fd);
        *error = TooLarge(path, max_bytes);
        return -1;
    }
    // The file may grow while it is read: one byte past the cap tells.
    data->resize(static_cast<size_t>(st.st_size) + 1);
    size_t done = 0;
    for (;;) {
        if (done == data->size()) {
            if (done > max_bytes)
                break;
            data->resize(done + (max_bytes + 1 - done < 65536 ? max_bytes + 1 - done : 65536));
        }
        ssize_t n = read(fd, &(*data)[done], data->size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = path + ": " + strerror(errno);
            close(fd);
            data->clear();
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    if (done > max_bytes) {
        data->clear();
        *error = TooLarge(path, max_bytes);
        return -1;
    }
    data->resize(done);
    return 1;
}
