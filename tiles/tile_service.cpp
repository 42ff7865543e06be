#include "tiles/tile_service.h"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "platform/folder_file.h"
#include "tiles/mbtiles.h"
#include "tiles/tile_cache.h"
#include "tiles/tile_fetch.h"

namespace
{
using Clock = std::chrono::steady_clock;

// Enough to keep a window of tiles coming from a file, and to fetch as many
// at once from a tile service as its usage policy allows a browser.
constexpr int kWorkers = 4;
// Workers left behind at their time limit, at most: a source on which every
// read hangs gets no more threads, and its requests run out of time unserved.
constexpr int kMostLeftBehind = 8;
// How long the service's end waits for the requests being served.
constexpr auto kEndWait = std::chrono::milliseconds(500);

int64_t NowSeconds()
{
    return g_get_real_time() / G_USEC_PER_SEC;
}

struct Job {
    int z, x, y;
    std::shared_ptr<const TileSource> source;
    uint64_t generation;
    std::function<void(TileReply)> done;
    Clock::time_point deadline;
    // Guarded by the service's lock.
    bool answered = false;    // done has run or will not
    bool left_behind = false; // its worker ran past the deadline and no longer counts
};

// What one worker keeps between requests: the MBTiles files it has opened
// (or failed to open) and its session with the tile service.
struct WorkerState {
    uint64_t generation = 0;
    std::map<std::string, std::unique_ptr<MbtilesFile>> files;
    std::map<std::string, std::string> failed; // path -> reason
    std::unique_ptr<TileFetcher> fetcher;
};
} // namespace

struct TileService::Shared {
    mutable std::mutex lock;            // guards every field below
    std::condition_variable wake;       // workers: a job or the end
    std::condition_variable timer_wake; // the timer: a new deadline or the end
    std::condition_variable changed;    // the end: a worker gone, an answer given
    std::deque<std::shared_ptr<Job>> jobs;
    std::vector<std::shared_ptr<Job>> running;
    int workers = 0;     // counted towards kWorkers
    int idle = 0;        // of those, waiting for a job
    int left_behind = 0; // past their time limit, still running
    int answering = 0;   // answers being given outside the lock
    bool timer = false;
    bool stopping = false;
    Clock::duration limit = std::chrono::seconds(kTileRequestSeconds);
    std::shared_ptr<const TileSource> source;
    uint64_t generation = 0;
    std::set<std::string> reported;
    std::vector<std::string> reported_order;
    std::string cache_path;
    int64_t cache_bytes = 0;
    std::shared_ptr<TileCache> cache;
    bool cache_tried = false;
};

namespace
{
using Shared = TileService::Shared;

void Report(Shared& s, const std::string& reason)
{
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.reported.insert(reason).second)
        return;
    s.reported_order.push_back(reason);
    std::fprintf(stderr, "wayloom: map tiles: %s\n", reason.c_str());
}

// Runs `done` for a job this thread has claimed, outside the lock (held on
// entry and on return); the service's end waits for answers being given.
void Answer(Shared& s, std::unique_lock<std::mutex>& guard, Job& job, TileReply reply)
{
    ++s.answering;
    guard.unlock();
    if (!reply.ok)
        Report(s, reply.error);
    job.done(std::move(reply));
    guard.lock();
    --s.answering;
    s.changed.notify_all();
}

std::shared_ptr<TileCache> OpenCache(Shared& s)
{
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.cache && s.cache->Broken()) {
        std::fprintf(stderr, "wayloom: map tiles: %s is malformed; making a new cache\n",
                     s.cache_path.c_str());
        s.cache.reset();
        s.cache_tried = false;
        TileCache::Remove(s.cache_path);
    }
    if (!s.cache_tried && !s.cache_path.empty()) {
        s.cache_tried = true;
        auto cache = std::make_shared<TileCache>();
        std::string error;
        bool opened = cache->Open(s.cache_path, s.cache_bytes, &error);
        if (!opened && cache->Broken()) {
            // It only held copies: a new one serves better than none.
            std::fprintf(stderr, "wayloom: map tiles: %s; making a new cache\n", error.c_str());
            TileCache::Remove(s.cache_path);
            cache = std::make_shared<TileCache>();
            opened = cache->Open(s.cache_path, s.cache_bytes, &error);
        }
        if (opened)
            s.cache = std::move(cache);
        else
            std::fprintf(stderr, "wayloom: map tiles are not cached: %s\n", error.c_str());
    }
    return s.cache;
}

TileReply ServeOnline(Shared& s, const Job& job, WorkerState* state)
{
    const TileSource& source = *job.source;
    std::string url = FillTileTemplate(source.url, source.subdomains, job.z, job.x, job.y);
    TileReply reply;
    std::shared_ptr<TileCache> cache = OpenCache(s);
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
            int64_t keep = std::min(std::max(fetched.max_age_seconds, kTileKeptAtLeastSeconds),
                                    kTileKeptAtMostSeconds);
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

// One tile of a folder: only a regular file that lies inside the folder, as
// the pages' own files are kept inside theirs, and no larger than a tile may be.
TileReply ServeFolder(const Job& job)
{
    const TileSource& source = *job.source;
    TileReply reply;
    std::string folder = FolderOfTileSource(source.url);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        reply.error = folder + ": no such tile folder";
        return reply;
    }
    std::string wanted = FolderTilePath(source.url, job.z, job.x, job.y);
    std::string file = AfxFileInFolder(folder, wanted);
    if (file.empty()) {
        // A folder that lacks the tile: the outline shows there.
        if (stat(wanted.c_str(), &st) != 0)
            reply.data = EmptyTilePng();
        else if (!S_ISREG(st.st_mode))
            reply.error = wanted + ": not a regular file";
        else
            reply.error = wanted + ": lies outside the tile folder";
        return reply;
    }
    int read = AfxReadRegularFile(file, kMaxTileBytes, &reply.data, &reply.error);
    if (read == 0)
        reply.data = EmptyTilePng();
    else if (read < 0)
        reply.data.clear();
    return reply;
}

TileReply ServeMbtiles(const Job& job, WorkerState* state)
{
    const TileSource& source = *job.source;
    TileReply reply;
    auto failed = state->failed.find(source.url);
    if (failed != state->failed.end()) {
        reply.error = failed->second;
        return reply;
    }
    std::unique_ptr<MbtilesFile>& file = state->files[source.url];
    if (!file) {
        file = std::make_unique<MbtilesFile>();
        std::string why;
        if (!file->Open(source.url, &why)) {
            state->failed[source.url] = why;
            state->files.erase(source.url);
            reply.error = why;
            return reply;
        }
    }
    int found = file->Read(job.z, job.x, job.y, &reply.data, &reply.error);
    if (found == -2) {
        // Too slow to read at all: not asked again.
        state->failed[source.url] = reply.error;
        state->files.erase(source.url);
    }
    if (found < 0)
        reply.data.clear();
    else if (found == 0)
        reply.data = EmptyTilePng();
    return reply;
}

TileReply Serve(Shared& s, const Job& job, WorkerState* state)
{
    const TileSource& source = *job.source;
    TileReply reply;
    switch (KindOfTileSource(source)) {
    case TileSourceKind::Outline:
    case TileSourceKind::Page:
        reply.error = "no tile source chosen";
        return reply;
    case TileSourceKind::Online:
        return ServeOnline(s, job, state);
    case TileSourceKind::Folder:
        reply = ServeFolder(job);
        break;
    case TileSourceKind::MBTiles:
        reply = ServeMbtiles(job, state);
        break;
    }
    if (!reply.error.empty())
        return reply;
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

void Work(std::shared_ptr<Shared> s)
{
    auto state = std::make_unique<WorkerState>();
    std::unique_lock<std::mutex> guard(s->lock);
    for (;;) {
        ++s->idle;
        s->wake.wait(guard, [&] { return s->stopping || !s->jobs.empty(); });
        --s->idle;
        if (s->stopping)
            break;
        std::shared_ptr<Job> job = std::move(s->jobs.front());
        s->jobs.pop_front();
        s->running.push_back(job);
        guard.unlock();
        if (job->generation != state->generation) {
            // Another source: files of the last one may have changed since.
            state->files.clear();
            state->failed.clear();
            state->generation = job->generation;
        }
        TileReply reply = Serve(*s, *job, state.get());
        guard.lock();
        s->running.erase(std::find(s->running.begin(), s->running.end(), job));
        if (!job->answered) {
            job->answered = true;
            Answer(*s, guard, *job, std::move(reply));
        }
        if (job->left_behind) {
            // Replaced meanwhile: this thread is one too many now.
            --s->left_behind;
            guard.unlock();
            return;
        }
    }
    guard.unlock();
    state.reset();
    guard.lock();
    --s->workers;
    s->changed.notify_all();
}

bool StartWorkerLocked(const std::shared_ptr<Shared>& s)
{
    try {
        std::thread(Work, s).detach();
    } catch (const std::system_error&) {
        return false;
    }
    ++s->workers;
    return true;
}

std::string Seconds(Clock::duration limit)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g s",
                  std::chrono::duration_cast<std::chrono::milliseconds>(limit).count() / 1000.0);
    return text;
}

// Answers the requests whose time has run out, whether waiting or being
// served, and puts a new worker in the place of each one left behind.
void Time(std::shared_ptr<Shared> s)
{
    std::unique_lock<std::mutex> guard(s->lock);
    while (!s->stopping) {
        Clock::time_point next = Clock::time_point::max();
        for (const auto& job : s->jobs)
            next = std::min(next, job->deadline);
        for (const auto& job : s->running)
            if (!job->answered)
                next = std::min(next, job->deadline);
        if (next == Clock::time_point::max())
            s->timer_wake.wait(guard);
        else
            s->timer_wake.wait_until(guard, next);
        if (s->stopping)
            break;
        Clock::time_point now = Clock::now();
        std::vector<std::shared_ptr<Job>> late;
        for (auto it = s->jobs.begin(); it != s->jobs.end();) {
            if ((*it)->deadline <= now) {
                late.push_back(*it);
                it = s->jobs.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& job : s->running) {
            if (!job->answered && job->deadline <= now) {
                job->left_behind = true;
                --s->workers;
                ++s->left_behind;
                late.push_back(job);
            }
        }
        while (static_cast<size_t>(s->idle) < s->jobs.size() && s->workers < kWorkers &&
               s->left_behind < kMostLeftBehind && StartWorkerLocked(s)) {
        }
        for (const auto& job : late) {
            job->answered = true;
            TileReply reply;
            reply.error = job->source->url + ": no answer within " + Seconds(s->limit);
            Answer(*s, guard, *job, std::move(reply));
        }
    }
    s->timer = false;
}
} // namespace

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

TileService::TileService() : shared_(std::make_shared<Shared>())
{
    shared_->source = std::make_shared<TileSource>();
}

TileService::~TileService()
{
    Shared& s = *shared_;
    std::unique_lock<std::mutex> guard(s.lock);
    s.stopping = true;
    s.jobs.clear();
    s.wake.notify_all();
    s.timer_wake.notify_all();
    s.changed.wait_for(guard, kEndWait, [&] { return s.workers == 0; });
    // Whatever is still being served is left: its answer is dropped.
    for (const auto& job : s.running)
        job->answered = true;
    s.changed.wait(guard, [&] { return s.answering == 0; });
}

void TileService::SetSource(const TileSource& source)
{
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->source = std::make_shared<TileSource>(source);
    ++shared_->generation;
}

TileSource TileService::Source() const
{
    std::lock_guard<std::mutex> guard(shared_->lock);
    return *shared_->source;
}

void TileService::SetCache(const std::string& path, int64_t max_bytes)
{
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->cache_path = path;
    shared_->cache_bytes = max_bytes;
    shared_->cache.reset();
    shared_->cache_tried = false;
}

void TileService::SetTimeLimit(int milliseconds)
{
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->limit = std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 1);
}

void TileService::Request(int z, int x, int y, std::function<void(TileReply)> done)
{
    Shared& s = *shared_;
    std::unique_lock<std::mutex> guard(s.lock);
    if (s.stopping)
        return;
    auto job = std::make_shared<Job>();
    *job = Job{z, x, y, s.source, s.generation, std::move(done), Clock::now() + s.limit};
    s.jobs.push_back(job);
    if (static_cast<size_t>(s.idle) < s.jobs.size() && s.workers < kWorkers &&
        s.left_behind < kMostLeftBehind && !StartWorkerLocked(shared_) && s.workers == 0) {
        s.jobs.pop_back();
        job->answered = true;
        TileReply reply;
        reply.error = "no worker for tiles";
        Answer(s, guard, *job, std::move(reply));
        return;
    }
    if (!s.timer) {
        try {
            std::thread(Time, shared_).detach();
            s.timer = true;
        } catch (const std::system_error&) {
            // Without it requests still get served; only the time limit is gone.
        }
    }
    s.timer_wake.notify_one();
    s.wake.notify_one();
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
    std::lock_guard<std::mutex> guard(shared_->lock);
    return shared_->reported_order;
}
