#include "tiles/tile_service.h"

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "tiles/mbtiles.h"
#include "tiles/tile_cache.h"
#include "tiles/tile_fetch.h"

namespace
{
// Enough to keep a window of tiles coming from a file, and to fetch as many
// at once from a tile service as its usage policy allows a browser.
constexpr int kWorkers = 4;

int64_t NowSeconds()
{
    return g_get_real_time() / G_USEC_PER_SEC;
}
} // namespace

// What one worker keeps between requests: the MBTiles files it has opened
// (or failed to open) and its session with the tile service.
struct WorkerState {
    uint64_t generation = 0;
    std::map<std::string, std::unique_ptr<MbtilesFile>> files;
    std::map<std::string, std::string> failed; // path -> reason
    std::unique_ptr<TileFetcher> fetcher;
};

const std::string& EmptyTilePng()
{
    static const std::string png("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52"
                                 "\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06"
                                 "\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0b\x49\x44\x41\x54\x78"
                                 "\x9c\x63\x60\x00\x02\x00\x00\x05\x00\x01"
                                 "\x7a\x5e\xab\x3f\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
                                 68);
    return png;
}

TileService::TileService() : source_(std::make_shared<TileSource>()) {}

TileService::~TileService()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

void TileService::SetSource(const TileSource& source)
{
    std::lock_guard<std::mutex> guard(lock_);
    source_ = std::make_shared<TileSource>(source);
    ++generation_;
}

TileSource TileService::Source() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return *source_;
}

void TileService::SetCache(const std::string& path, int64_t max_bytes)
{
    std::lock_guard<std::mutex> guard(lock_);
    cache_path_ = path;
    cache_bytes_ = max_bytes;
    cache_.reset();
    cache_tried_ = false;
}

void TileService::Request(int z, int x, int y, std::function<void(TileReply)> done)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (stopping_)
            return;
        jobs_.push_back(Job{z, x, y, source_, generation_, std::move(done)});
        if (workers_.size() < static_cast<size_t>(kWorkers) && workers_.size() < jobs_.size()) {
            try {
                workers_.emplace_back(&TileService::Work, this);
            } catch (const std::system_error& e) {
                if (workers_.empty()) {
                    jobs_.back().done(
                        TileReply{false, "", "", std::string("no worker for tiles: ") + e.what()});
                    jobs_.pop_back();
                }
            }
        }
    }
    wake_.notify_one();
}

bool TileService::ParseTilePath(const std::string& path, int* z, int* x, int* y)
{
    int values[3];
    const char* p = path.c_str();
    for (int& v : values) {
        if (*p != '/')
            return false;
        ++p;
        char* end = nullptr;
        long n = std::strtol(p, &end, 10);
        if (end == p || n < 0 || n > (1L << 30))
            return false;
        v = static_cast<int>(n);
        p = end;
    }
    if (*p && *p != '.' && *p != '?')
        return false;
    *z = values[0];
    *x = values[1];
    *y = values[2];
    return *z <= 30 && *x < (1 << *z) && *y < (1 << *z);
}

std::vector<std::string> TileService::Reported() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return reported_order_;
}

void TileService::Report(const std::string& reason)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!reported_.insert(reason).second)
        return;
    reported_order_.push_back(reason);
    std::fprintf(stderr, "wayloom: map tiles: %s\n", reason.c_str());
}

TileCache* TileService::Cache()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!cache_tried_ && !cache_path_.empty()) {
        cache_tried_ = true;
        auto cache = std::make_unique<TileCache>();
        std::string error;
        if (cache->Open(cache_path_, cache_bytes_, &error))
            cache_ = std::move(cache);
        else
            std::fprintf(stderr, "wayloom: map tiles are not cached: %s\n", error.c_str());
    }
    return cache_.get();
}

void TileService::Work()
{
    WorkerState state;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> guard(lock_);
            wake_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        if (job.generation != state.generation) {
            // Another source: files of the last one may have changed since.
            state.files.clear();
            state.failed.clear();
            state.generation = job.generation;
        }
        TileReply reply = Serve(job, &state);
        if (!reply.ok)
            Report(reply.error);
        job.done(std::move(reply));
    }
}

TileReply TileService::Serve(const Job& job, WorkerState* state)
{
    const TileSource& source = *job.source;
    TileReply reply;
    switch (KindOfTileSource(source)) {
    case TileSourceKind::Outline:
    case TileSourceKind::Page:
        reply.error = "no tile source chosen";
        return reply;
    case TileSourceKind::Online:
        return ServeOnline(job, state);
    case TileSourceKind::Folder: {
        std::string file = FolderTilePath(source.url, job.z, job.x, job.y);
        gchar* data = nullptr;
        gsize length = 0;
        if (g_file_get_contents(file.c_str(), &data, &length, nullptr)) {
            reply.data.assign(data, length);
            g_free(data);
        } else {
            // A folder that exists but lacks the tile: the outline shows there.
            std::string folder = FolderTilePath(source.url, 0, 0, 0);
            folder = folder.substr(0, folder.find("/0/"));
            if (!g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) {
                reply.error = folder + ": no such tile folder";
                return reply;
            }
            reply.data = EmptyTilePng();
        }
        break;
    }
    case TileSourceKind::MBTiles: {
        auto failed = state->failed.find(source.url);
        if (failed != state->failed.end()) {
            reply.error = failed->second;
            return reply;
        }
        std::unique_ptr<MbtilesFile>& file = state->files[source.url];
        if (!file) {
            file = std::make_unique<MbtilesFile>();
            std::string why;
            if (!g_file_test(source.url.c_str(), G_FILE_TEST_IS_REGULAR))
                why = source.url + ": no such file";
            if (!why.empty() || !file->Open(source.url, &why)) {
                state->failed[source.url] = why;
                state->files.erase(source.url);
                reply.error = why;
                return reply;
            }
        }
        std::string why;
        int found = file->Read(job.z, job.x, job.y, &reply.data, &why);
        if (found < 0) {
            reply.error = why;
            return reply;
        }
        if (found == 0)
            reply.data = EmptyTilePng();
        break;
    }
    }
    reply.mime = TileMimeType(reply.data);
    if (reply.mime.empty()) {
        reply.error = source.url + ": tile " + std::to_string(job.z) + "/" + std::to_string(job.x) +
                      "/" + std::to_string(job.y) + " is not a PNG, JPEG or WebP picture";
        reply.data.clear();
        return reply;
    }
    reply.ok = true;
    return reply;
}

TileReply TileService::ServeOnline(const Job& job, WorkerState* state)
{
    const TileSource& source = *job.source;
    std::string url = FillTileTemplate(source.url, source.subdomains, job.z, job.x, job.y);
    TileReply reply;
    TileCache* cache = Cache();
    int64_t now = NowSeconds();
    bool fresh = false;
    bool cached = cache && cache->Lookup(url, now, &reply.data, &reply.mime, &fresh);
    if (cached && fresh) {
        reply.ok = true;
        return reply;
    }
    if (!state->fetcher)
        state->fetcher = std::make_unique<TileFetcher>();
    FetchedTile fetched;
    if (state->fetcher->Fetch(url, &fetched)) {
        if (cache && !fetched.no_store) {
            int64_t keep = fetched.max_age_seconds > kTileKeptAtLeastSeconds
                               ? fetched.max_age_seconds
                               : kTileKeptAtLeastSeconds;
            cache->Store(url, fetched.data, fetched.mime, now, now + keep);
        }
        reply.ok = true;
        reply.data = std::move(fetched.data);
        reply.mime = std::move(fetched.mime);
        return reply;
    }
    // The service cannot be reached: an old tile is better than none.
    if (cached) {
        reply.ok = true;
        return reply;
    }
    reply.data.clear();
    reply.error = source.url + ": " + fetched.error;
    return reply;
}
