// Names that no media open may read, each beside the reason the opener gives
// (media_error_text): a FIFO named like a clip, an address, a name FFmpeg
// would take for standard input, a folder, a character device behind a clip's
// name and a path longer than any file's. Made in a scratch folder, which is
// the working folder while the object lives (so "pipe:0.mp4" is a relative
// name there, as a user would type it), and removed with the object.
//
// Standard input is a pipe nobody writes to while the object lives, so an
// open that reads it would wait: Release() (or RunWithoutHanging) lets such a
// read, and a read of the FIFO, end, so that a failing test still ends.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <vector>
#include "tests/support/scratch_folder.h"

namespace wayloom_test
{

struct HostileMediaName {
    const char* what;
    std::string path;
    const char* reason; // what media_error_text says
};

class HostileMediaNames
{
  public:
    HostileMediaNames()
    {
        folder_ = MakeScratchFolder("hostile");
        ok_ = !folder_.empty() && getcwd(cwd_, sizeof cwd_) && chdir(folder_.c_str()) == 0 &&
              mkfifo("v.mp4", 0600) == 0 && mkdir("folder.mp4", 0700) == 0 &&
              symlink("/dev/zero", "zero.mp4") == 0;
        int fds[2];
        ok_ = ok_ && pipe(fds) == 0;
        if (ok_) {
            saved_stdin_ = dup(0);
            dup2(fds[0], 0);
            close(fds[0]);
            stdin_writer_ = fds[1];
        }
        std::string deep = folder_;
        while (deep.size() < 5000)
            deep += "/" + std::string(200, 'd');
        names_ = {
            {"FIFO named like a clip", folder_ + "/v.mp4", "not a regular file"},
            {"address", "http://127.0.0.1:9/x.mp4",
             "an address, not a file on disk (only local files are opened)"},
            {"pipe:0.mp4, no such file", "pipe:0.mp4", "no such file"},
            {"folder", folder_ + "/folder.mp4", "not a regular file"},
            {"character device", folder_ + "/zero.mp4", "not a regular file"},
            {"path of 5000 bytes", deep + "/x.mp4", "the path is too long"},
        };
    }
    ~HostileMediaNames()
    {
        Release();
        if (saved_stdin_ >= 0) {
            dup2(saved_stdin_, 0);
            close(saved_stdin_);
        }
        if (cwd_[0] && chdir(cwd_) != 0) {
        }
        if (!folder_.empty())
            RemoveTree(folder_);
    }
    HostileMediaNames(const HostileMediaNames&) = delete;
    HostileMediaNames& operator=(const HostileMediaNames&) = delete;

    // Whether the names and the silent standard input were made.
    bool Ready() const { return ok_; }
    const std::vector<HostileMediaName>& Names() const { return names_; }
    const std::string& Folder() const { return folder_; }

    // Ends standard input and opens the FIFO's other end: a reader waiting on
    // either goes on.
    void Release()
    {
        if (stdin_writer_ >= 0) {
            close(stdin_writer_);
            stdin_writer_ = -1;
        }
        const int fd = open((folder_ + "/v.mp4").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            close(fd);
    }

    // Runs `work` on another thread; when it has not returned after a minute,
    // releases what it may wait on and waits for it. True when it returned by
    // itself.
    bool RunWithoutHanging(const std::function<void()>& work)
    {
        auto done = std::async(std::launch::async, work);
        if (done.wait_for(std::chrono::seconds(60)) == std::future_status::ready)
            return true;
        Release();
        done.wait();
        return false;
    }

  private:
    std::string folder_;
    char cwd_[4096] = {};
    bool ok_ = false;
    int saved_stdin_ = -1;
    int stdin_writer_ = -1;
    std::vector<HostileMediaName> names_;
};

} // namespace wayloom_test
