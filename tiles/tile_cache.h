// The disk cache of online tiles: one SQLite file, tiles keyed by their
// address, each kept until it expires (as the service's cache headers say,
// at least 7 days and at most a year) and served past that while the service cannot be
// reached; the least recently used go first once the cache outgrows its cap.
// One connection behind a lock: any thread.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

struct sqlite3;

class TileCache
{
  public:
    TileCache() = default;
    ~TileCache();
    TileCache(const TileCache&) = delete;
    TileCache& operator=(const TileCache&) = delete;

    // Opens (or makes) the cache file and the folders to it; false with
    // *error when it or a file SQLite keeps beside it is not a regular file
    // (a link, say: never followed) or is not a tile cache. Nothing is
    // overwritten.
    bool Open(const std::string& path, int64_t max_bytes, std::string* error);
    bool IsOpen() const;
    // true once a read or write found the file malformed, or after an Open
    // that failed because the file is not a regular file or not a tile cache
    // (rather than busy or unwritable): it is to be made anew.
    bool Broken() const;
    // Removes the cache file at `path` and the files beside it (a link, not
    // what it leads to), so that Open makes a new one. Any thread, while no
    // TileCache has it open.
    static void Remove(const std::string& path);

    // The cached tile of `url`: true with its bytes and type; *fresh tells
    // whether it is still within its time (now in seconds since the epoch).
    bool Lookup(const std::string& url, int64_t now, std::string* data, std::string* mime,
                bool* fresh);
    // Keeps a tile until `expires` (seconds since the epoch), then trims the
    // cache to its cap.
    void Store(const std::string& url, const std::string& data, const std::string& mime,
               int64_t now, int64_t expires);
    int64_t TotalBytes() const;

  private:
    void TrimLocked();
    void NoteLocked(int sqlite_result);
    mutable std::mutex lock_; // guards the fields below
    bool broken_ = false;
    sqlite3* db_ = nullptr;
    int64_t max_bytes_ = 0;
    int64_t total_ = 0;
};

// The cache file under $XDG_CACHE_HOME (~/.cache): wayloom/tiles/cache.sqlite.
std::string DefaultTileCachePath();
constexpr int64_t kDefaultTileCacheBytes = int64_t(500) << 20;
constexpr int64_t kTileKeptAtLeastSeconds = 7 * 24 * 3600;
// However long a service says a tile keeps, it is asked again after a year.
constexpr int64_t kTileKeptAtMostSeconds = 365 * 24 * 3600;
