// Full and read-only folders for tests that need them. Root is not stopped by
// a chmod'ed folder, so these are real mounts: a small tmpfs (full once
// filled) and a read-only bind mount. The test process enters a mount
// namespace of its own before main (before any thread starts), so its mounts
// vanish with it and no other process sees them. Without root (or where
// namespaces are not allowed) PrivateMounts() is false and the tests that need
// it skip.
//
// Thread: the test's thread.
#pragma once
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace wayloom_test
{

inline bool EnterPrivateMountNamespace()
{
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0)
        return false;
    // Nothing mounted here propagates back to the host's namespace.
    return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

inline const bool kPrivateMounts = EnterPrivateMountNamespace();

inline bool PrivateMounts()
{
    return kPrivateMounts;
}

// A tmpfs of `bytes` at `dir` (an existing folder).
inline bool MountSmallTmpfs(const std::string& dir, size_t bytes)
{
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    return mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// `dir` seen read-only in place.
inline bool MountReadOnly(const std::string& dir)
{
    return mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

inline void Unmount(const std::string& dir)
{
    umount2(dir.c_str(), MNT_DETACH);
}

} // namespace wayloom_test
