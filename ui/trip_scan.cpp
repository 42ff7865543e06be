/*
 * Turns paths into clips on one worker thread and posts them to a window in batches. Folders are
 * expanded into files first, then the files are probed in order, and a batch marked last ends a
 * scan that was not superseded, even one that found no files. The worker quits once wanted differs
 * from its own number, and that number travels with each batch so the receiver can drop stale
 * ones. StartTripScan and StopTripScan share the worker without a lock, so both belong on the
 * window thread.
 */
#include "trip_scan.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "trip/clip_scan.h"

namespace
{
// The first batch comes early so the first trip plays at once; then fewer,
// larger ones, so a folder of thousands does not flood the window.
constexpr size_t kFirstBatch = 8;
constexpr size_t kBatch = 128;

bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Ownership of the batch passes to the receiver of the message, or ends here when the window is
// gone or posting fails.
void Post(HWND window, UINT message, unsigned number, TripScanBatch* batch)
{
    CWnd* w = CWnd::FromHandle(window);
    if (!w || !w->PostMessage(message, number, reinterpret_cast<LPARAM>(batch)))
        delete batch;
}

// Window thread: the worker, and the number of the scan wanted (the worker
// reads it, so it is atomic).
std::thread worker;
std::atomic<unsigned> wanted{0};

void Run(HWND window, UINT message, unsigned number, std::vector<std::string> paths)
{
    std::vector<std::string> files;
    for (const std::string& p : paths) {
        if (!IsFolder(p)) {
            files.push_back(p);
            continue;
        }
        if (int err = clip_scan_folder(p.c_str(), &files); err < 0)
            std::fprintf(stderr, "wayloom: %s: cannot read the folder\n", p.c_str());
    }
    auto batch = new TripScanBatch;
    size_t sent = 0, skipped = 0, untracked = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        if (wanted.load() != number) {
            delete batch;
            return;
        }
        ClipInfo clip;
        clip_probe(files[i].c_str(), &clip);
        if (!clip.playable) {
            ++skipped;
            std::fprintf(stderr, "wayloom: %s: skipped: %s\n", clip.path.c_str(),
                         clip.error.c_str());
        } else if (clip.track.fixes.empty()) {
            ++untracked;
            std::fprintf(stderr, "wayloom: %s: no GPS track\n", clip.path.c_str());
        }
        batch->clips.push_back(std::move(clip));
        const size_t want = sent == 0 ? kFirstBatch : kBatch;
        // The last file never triggers a post here, so the final batch is never empty when files
        // exist: 200 files go out as 8, 128 and 64.
        if (batch->clips.size() >= want && i + 1 < files.size()) {
            sent += batch->clips.size();
            batch->videos_found = files.size();
            Post(window, message, number, batch);
            batch = new TripScanBatch;
        }
    }
    if (wanted.load() != number) {
        delete batch;
        return;
    }
    if (skipped || untracked)
        std::fprintf(stderr, "wayloom: %zu video files: %zu skipped, %zu without a GPS track\n",
                     files.size(), skipped, untracked);
    batch->last = true;
    batch->videos_found = files.size();
    if (files.empty())
        batch->empty_folder = paths.empty() ? "" : paths[0];
    Post(window, message, number, batch);
}
} // namespace

unsigned StartTripScan(CWnd* window, UINT message, std::vector<std::string> paths)
{
    StopTripScan();
    unsigned number = wanted.fetch_add(1) + 1;
    worker = std::thread(Run, window->GetSafeHwnd(), message, number, std::move(paths));
    return number;
}

void StopTripScan()
{
    // Changing the number first makes Run leave at its next check, so the join does not wait for
    // the whole scan. The join must happen before StartTripScan assigns a new thread, since
    // assigning over a joinable one terminates the program.
    wanted.fetch_add(1);
    if (worker.joinable())
        worker.join();
}
