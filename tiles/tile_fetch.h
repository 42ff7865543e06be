// Fetching one tile from a tile service over http(s), with a User-Agent that
// names Wayloom and its version, as tile services' usage policies ask.
// One fetcher per thread (its session belongs to the thread that made it).
#pragma once
#include <cstdint>
#include <string>

typedef struct _SoupSession SoupSession;

struct FetchedTile {
    int status = 0; // the HTTP status; 0 when nothing was answered
    std::string data;
    std::string mime;
    // As Cache-Control or Expires says, at most kTileKeptAtMostSeconds; -1 when they do not.
    int64_t max_age_seconds = -1;
    bool no_store = false;
    std::string error; // why there is no tile
};

class TileFetcher
{
  public:
    TileFetcher();
    ~TileFetcher();
    TileFetcher(const TileFetcher&) = delete;
    TileFetcher& operator=(const TileFetcher&) = delete;

    // true with the tile when the service answered 200 with a picture of at
    // most kMaxTileBytes; a longer answer is read no further than that.
    bool Fetch(const std::string& url, FetchedTile* out);

  private:
    SoupSession* session_ = nullptr;
};

// "Wayloom/<version> (+a dash-cam player's map)"
std::string TileUserAgent();
