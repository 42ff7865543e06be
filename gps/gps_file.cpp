/*
 * Opens regular files and reads bounded ranges of them into vectors. The size taken at open limits
 * every later read, so a range is cut to it before memory is reserved. The head reader wraps open,
 * read and close in one call and closes the descriptor on each path after a successful open.
 */
#include "gps_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int gps_file_open(GpsFile* file, const char* path)
{
    file->fd = -1;
    file->size = 0;
    // Only regular files: a FIFO or a device named like a sidecar must not
    // block the open (stat first, and open without blocking in case the name
    // changed in between).
    struct stat st;
    if (::stat(path, &st) != 0)
        return -errno;
    if (!S_ISREG(st.st_mode))
        return -EINVAL;
    file->fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file->fd < 0)
        return -errno;
    // Checks again on the descriptor itself, which can no longer change to another file as the
    // path could.
    if (fstat(file->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(file->fd);
        file->fd = -1;
        return -EINVAL;
    }
    file->size = st.st_size;
    return 0;
}

void gps_file_close(GpsFile* file)
{
    if (file->fd >= 0)
        ::close(file->fd);
    file->fd = -1;
    file->size = 0;
}

bool gps_file_read(const GpsFile* file, int64_t offset, size_t len, std::vector<uint8_t>* out)
{
    out->clear();
    if (file->fd < 0 || offset < 0 || offset >= file->size)
        return false;
    // Positive after the checks above. In a 100-byte file, offset 90 with len 32 is cut to 10
    // bytes.
    const int64_t avail = file->size - offset;
    if (static_cast<int64_t>(len) > avail)
        len = static_cast<size_t>(avail);
    out->resize(len);
    size_t done = 0;
    while (done < len) {
        const ssize_t n = ::pread(file->fd, out->data() + done, len - done,
                                  static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file has shrunk since it was opened; as with an error, the bytes read so
        // far are kept.
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    out->resize(done);
    return done > 0;
}

int gps_file_read_head(const char* path, size_t most, GpsFileHead rule, std::vector<uint8_t>* out)
{
    out->clear();
    GpsFile file;
    const int rc = gps_file_open(&file, path);
    if (rc != 0)
        return rc;
    const bool larger = file.size > static_cast<int64_t>(most);
    if (larger && rule == GpsFileHead::Whole) {
        gps_file_close(&file);
        return -EFBIG;
    }
    const size_t want = larger ? most : static_cast<size_t>(file.size);
    // An empty file skips the read, which would report failure because offset 0 is already at the
    // end.
    const bool read = want == 0 || gps_file_read(&file, 0, want, out);
    gps_file_close(&file);
    return read ? 0 : -EIO;
}
