#include "media_open.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// "scheme://..." with a scheme of letters, digits, '+', '-', '.'.
bool looks_like_address(const char* path)
{
    const char* p = path;
    while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
           *p == '+' || *p == '-' || *p == '.')
        ++p;
    return p > path && std::strncmp(p, "://", 3) == 0;
}

bool readable_kind(const struct stat& st)
{
    return S_ISREG(st.st_mode) || S_ISBLK(st.st_mode);
}

int fail(AVFormatContext** format, int error)
{
    avformat_free_context(*format);
    *format = nullptr;
    return error;
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

int media_check_path(const char* path)
{
    if (!path || !*path)
        return AVERROR(ENOENT);
    if (std::strlen(path) > kMediaPathMax)
        return MEDIA_ERROR_PATH_TOO_LONG;
    struct stat st;
    if (stat(path, &st) != 0) {
        const int e = errno;
        if (e == ENOENT && looks_like_address(path))
            return MEDIA_ERROR_ADDRESS;
        if (e == ENAMETOOLONG)
            return MEDIA_ERROR_PATH_TOO_LONG;
        return AVERROR(e);
    }
    return readable_kind(st) ? 0 : MEDIA_ERROR_NOT_REGULAR;
}

void media_error_text(int error, char* text, size_t size)
{
    if (!text || size == 0)
        return;
    const char* own = nullptr;
    if (error == MEDIA_ERROR_NOT_REGULAR)
        own = "not a regular file";
    else if (error == MEDIA_ERROR_ADDRESS)
        own = "an address, not a file on disk (only local files are opened)";
    else if (error == MEDIA_ERROR_PATH_TOO_LONG)
        own = "the path is too long";
    else if (error == AVERROR(ENOENT))
        own = "no such file";
    if (own) {
        std::snprintf(text, size, "%s", own);
        return;
    }
    if (av_strerror(error, text, size) < 0)
        std::snprintf(text, size, "%s", std::strerror(AVUNERROR(error)));
}

int media_open_input(AVFormatContext** format, const char* path, const AVInputFormat* forced,
                     AVDictionary** options)
{
    const int checked = media_check_path(path);
    if (checked < 0)
        return fail(format, checked);
    // Opened without blocking (a FIFO's open would wait for a writer) and
    // checked again on the open file: the name may have changed since stat.
    Descriptor file;
    file.fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file.fd < 0)
        return fail(format, AVERROR(errno));
    struct stat st;
    if (fstat(file.fd, &st) != 0)
        return fail(format, AVERROR(errno));
    if (!readable_kind(st))
        return fail(format, MEDIA_ERROR_NOT_REGULAR);
    if (!*format)
        *format = avformat_alloc_context();
    if (!*format)
        return AVERROR(ENOMEM);
    av_freep(&(*format)->protocol_whitelist);
    (*format)->protocol_whitelist = av_strdup("file");
    if (!(*format)->protocol_whitelist)
        return fail(format, AVERROR(ENOMEM));
    // FFmpeg reads the node checked above through its descriptor's link,
    // which names that node whatever happens to the name. Without /proc the
    // name itself is read; the "file:" prefix keeps it a file name whatever
    // it looks like.
    const std::string own = "/proc/self/fd/" + std::to_string(file.fd);
    struct stat linked;
    const bool by_descriptor =
        stat(own.c_str(), &linked) == 0 && linked.st_dev == st.st_dev && linked.st_ino == st.st_ino;
    const std::string url = std::string("file:") + (by_descriptor ? own : std::string(path));
    return avformat_open_input(format, url.c_str(), forced, options);
}
