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
    // which names that node whatever happens to the name since (without
    // /proc, the name itself). The demuxer is still given the name, which
    // its probe reads (a ".txt" is text), and the "file:" prefix keeps it a
    // file name whatever it looks like.
    const std::string own = "/proc/self/fd/" + std::to_string(file.fd);
    struct stat linked;
    const bool by_descriptor =
        stat(own.c_str(), &linked) == 0 && linked.st_dev == st.st_dev && linked.st_ino == st.st_ino;
    const std::string name = std::string("file:") + path;
    AVDictionary* io_options = nullptr;
    av_dict_set(&io_options, "protocol_whitelist", "file", 0);
    AVIOContext* reader = nullptr;
    int ret = avio_open2(&reader, by_descriptor ? ("file:" + own).c_str() : name.c_str(),
                         AVIO_FLAG_READ, &(*format)->interrupt_callback, &io_options);
    av_dict_free(&io_options);
    if (ret < 0)
        return fail(format, ret);
    (*format)->pb = reader;
    ret = avformat_open_input(format, name.c_str(), forced, options);
    if (ret < 0) {
        // FFmpeg has freed the context but leaves a reader it was given.
        avio_closep(&reader);
        return ret;
    }
    // The context owns the reader from here: avformat_close_input closes it,
    // as it closes one it opened itself.
    (*format)->flags &= ~AVFMT_FLAG_CUSTOM_IO;
    return ret;
}

int media_probe(const char* path)
{
    AVFormatContext* format = nullptr;
    int ret = media_open_input(&format, path, nullptr, nullptr);
    if (ret >= 0)
        ret = avformat_find_stream_info(format, nullptr);
    avformat_close_input(&format);
    return ret < 0 ? ret : 0;
}
