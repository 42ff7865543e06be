// Serves the tiles of the chosen source to the map on worker threads: an
// MBTiles file or a tile folder read locally, an online service through the
// disk cache. Requests come from the window thread and are answered from a
// worker, so the window never waits for a file or the network.
//
// A tile the local source does not hold is answered with a transparent
// picture (the map's outline shows through); a source that cannot be read
// (no such file, not an MBTiles file, a truncated one) and an online tile
// that can be neither fetched nor found in the cache are answered with an
// error, and the reason goes to standard error once.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tiles/tile_source.h"

class TileCache;

struct TileReply {
    bool ok = false;
    std::string data;
    std::string mime;
    std::string error;
};

class TileService
{
  public:
    TileService();
    ~TileService(); // finishes the requests taken, drops the rest, joins the workers
    TileService(const TileService&) = delete;
    TileService& operator=(const TileService&) = delete;

    // The source of the requests that follow. Any thread.
    void SetSource(const TileSource& source);
    TileSource Source() const;
    // Where online tiles are kept (opened on first use); "" keeps none. Any thread.
    void SetCache(const std::string& path, int64_t max_bytes);

    // Asks for tile (z, x, y), rows counted from the north; `done` runs once,
    // on a worker. Any thread.
    void Request(int z, int x, int y, std::function<void(TileReply)> done);

    // "/z/x/y" (a query and an extension such as ".png" are ignored): false
    // when the path names no tile.
    static bool ParseTilePath(const std::string& path, int* z, int* x, int* y);

    // The reasons reported so far (the lines written to standard error).
    std::vector<std::string> Reported() const;

  private:
    struct Job {
        int z, x, y;
        std::shared_ptr<const TileSource> source;
        uint64_t generation;
        std::function<void(TileReply)> done;
    };
    void Work();
    void Report(const std::string& reason);
    TileReply Serve(const Job& job, struct WorkerState* state);
    TileReply ServeOnline(const Job& job, struct WorkerState* state);
    TileCache* Cache();

    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
    std::shared_ptr<const TileSource> source_;
    uint64_t generation_ = 0;
    std::set<std::string> reported_;
    std::vector<std::string> reported_order_;
    std::string cache_path_;
    int64_t cache_bytes_ = 0;
    std::unique_ptr<TileCache> cache_;
    bool cache_tried_ = false;
};

// A transparent 1 x 1 PNG: a tile a local source does not hold.
const std::string& EmptyTilePng();
