/*
 * Hashes a regular file in blocks of 1 MiB, so that memory use does not grow with its size, and
 * hands out the digest only when the whole file was read.
 */
#include "file_hash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include <cerrno>
#include <vector>

int export_sha256_file(const std::string& path, std::string* hex)
{
    hex->clear();
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the fstat check then
    // rejects it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -errno;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -EINVAL;
    }
    GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
    std::vector<unsigned char> buf(1 << 20);
    int result = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result = -errno;
            break;
        }
        if (n == 0)
            break;
        g_checksum_update(sum, buf.data(), n);
    }
    ::close(fd);
    // The string belongs to the checksum, so it is copied before the free.
    if (result == 0)
        *hex = g_checksum_get_string(sum);
    g_checksum_free(sum);
    return result;
}
