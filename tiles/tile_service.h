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
//
// Every request has a time limit: one that is not answered within it (a file
// that blocks, a service that stalls) is answered with an error then, its
// worker is left behind and another takes its place; nothing waits for a
// worker left behind, the service's end neither.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tiles/tile_source.h"

struct TileReply {
    bool ok = false;
    std::string data;
    std::string mime;
    std::string error;
};

// A tile request not answered within this many seconds is answered with an error.
constexpr int kTileRequestSeconds = 20;

class TileService
{
  public:
    TileService();
    // Drops the requests not yet taken; waits a moment for the ones being
    // served, then leaves them (their answers are dropped). Never waits for
    // a stuck worker.
    ~TileService();
    TileService(const TileService&) = delete;
    TileService& operator=(const TileService&) = delete;

    // The source of the requests that follow. Any thread.
    void SetSource(const TileSource& source);
    TileSource Source() const;
    // Where online tiles are kept (opened on first use); "" keeps none. A
    // cache file that is not a regular file or cannot be read as a cache is
    // made anew (it only held copies). Any thread.
    void SetCache(const std::string& path, int64_t max_bytes);
    // The time limit of the requests that follow, in milliseconds
    // (kTileRequestSeconds unless set). Any thread.
    void SetTimeLimit(int milliseconds);

    // Asks for tile (z, x, y), rows counted from the north; `done` runs once,
    // on a worker (or, at the time limit, on the service's timer thread), or
    // never once the service has begun to end. Any thread.
    void Request(int z, int x, int y, std::function<void(TileReply)> done);

    // "/z/x/y" (a query and an extension such as ".png" are ignored): false
    // when the path names no tile.
    static bool ParseTilePath(const std::string& path, int* z, int* x, int* y);

    // The reasons reported so far (the lines written to standard error).
    std::vector<std::string> Reported() const;

    struct Shared;

  private:
    // Held by the workers too, so that one left behind outlives the service.
    std::shared_ptr<Shared> shared_;
};

// A transparent 1 x 1 PNG: a tile a local source does not hold.
const std::string& EmptyTilePng();
