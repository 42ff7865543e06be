// Scratch folders for tests: a new, empty folder of the test's own, and its
// removal with everything below it (links are removed, never followed).
// Header only, so every test folder can use it without linking more.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace wayloom_test
{

// A new folder $TMPDIR/wayloom-<what>-XXXXXX (/tmp when TMPDIR is not set);
// "" when it cannot be made. The caller removes it (RemoveTree) or keeps it
// for the process.
inline std::string MakeScratchFolder(const std::string& what)
{
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    const std::string pattern = (base / ("wayloom-" + what + "-XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made ? std::string(made) : std::string();
}

// Removes `path` and all below it; quiet when it is already gone.
inline void RemoveTree(const std::string& path)
{
    if (path.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

// A scratch folder for as long as the object lives.
class ScratchFolder
{
  public:
    explicit ScratchFolder(const std::string& what) : path_(MakeScratchFolder(what)) {}
    ~ScratchFolder() { RemoveTree(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    // The path of `name` inside the folder.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

} // namespace wayloom_test
