/*
 * Exports a marked span on one worker thread and reports back by window messages. StartSpanExport
 * moves the job into the thread, where Run resolves the span, makes the parent folders, writes the
 * package or the cut set, posts the result and clears `running`. The two atomics are shared by
 * both threads, while `worker` belongs to the window thread, which has to join it before assigning
 * a new one. The remaining functions name the output folder and keep the dialog's choices in the
 * profile.
 */
#include "span_export.h"

#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "export/cut_set.h"
#include "export/export_span.h"
#include "export/export_time.h"
#include "export/package.h"
#include "platform/profile.h"
#include "platform/text_strip.h"

namespace
{
// Window thread: the worker. `running` is cleared by the worker when done;
// `cancel` is set by the window thread and read by the worker.
std::thread worker;
std::atomic<bool> running{false};
std::atomic<bool> cancel{false};

struct Poster {
    HWND window;
    UINT message;
    int last = -1;
};

void Progress(void* data, double done)
{
    Poster* p = static_cast<Poster*>(data);
    // Thousandths, compared below by whole tens: 0.1234 gives 123 and 0.1296 gives 129, both in
    // step 12, so the second is not posted.
    const int share = static_cast<int>(done * 1000);
    // A tenth of a percent at most once: the line need not hear more.
    if (share / 10 == p->last / 10)
        return;
    p->last = share;
    if (CWnd* w = CWnd::FromHandle(p->window))
        w->PostMessage(p->message, static_cast<WPARAM>(share), 0);
}

// Worker thread. The job comes by value, so its clips and map picture can be moved out without
// touching the caller's. A span that does not resolve skips the writing but still posts a result,
// with `ok` false.
void Run(HWND window, UINT progress, UINT done, SpanExportJob job)
{
    auto result = new SpanExported;
    result->folder = job.folder;
    ExportSpan span;
    const int resolved = job.over_trip
                             ? export_span_of_trip(std::move(job.trip_clips), job.trip, job.clip,
                                                   job.in_us, job.out_us, &span)
                             : export_span_resolve(job.clip, job.in_us, job.out_us, &span);
    if (resolved != 0) {
        result->error = span.error;
    } else {
        Poster poster{window, progress};
        ExportControl control;
        control.cancel = &cancel;
        control.progress = Progress;
        control.data = &poster;
        // The parent folders of the export: the videos folder may not be there yet.
        const std::string parent = job.folder.substr(0, job.folder.rfind('/'));
        // Outermost first, as mkdir makes one level at a time: for "/v/Wayloom/A" this makes "/v",
        // the next call "/v/Wayloom". Failure is ignored because it is the normal answer for a
        // folder that exists.
        mkdir(parent.substr(0, parent.rfind('/')).c_str(), 0755);
        mkdir(parent.c_str(), 0755);
        BurnInOptions burn;
        burn.inset = job.choices.inset;
        burn.track_map = job.choices.track_map;
        // A negative value means the quality name is not known; the default crf of BurnInOptions
        // then stays.
        const int crf = export_burn_in_quality(job.choices.quality);
        if (crf >= 0)
            burn.crf = crf;
        std::vector<std::string> written, notes;
        if (job.choices.package) {
            PackageOptions options;
            options.zip = job.choices.zip;
            options.burn_in = job.choices.burn_in;
            options.burn = burn;
            options.map_png = std::move(job.map_png);
            result->ok = export_package(span, job.folder, options, control, &written, &notes,
                                        &result->error) == 0;
        } else {
            CutSetOptions options;
            options.cuts = job.choices.cut;
            options.burn_in = job.choices.burn_in;
            options.burn = burn;
            result->ok = export_cut_set(span, job.folder, options, control, &written, &notes,
                                        &result->error) == 0;
        }
        if (!notes.empty())
            result->note = notes.front();
    }
    CWnd* w = CWnd::FromHandle(window);
    // A posted result belongs to the handler, which may delete it at once, so it must not be
    // touched after this. If the window is gone or the post fails, nobody else will free it.
    if (!w || !w->PostMessage(done, 0, reinterpret_cast<LPARAM>(result)))
        delete result;
    // Has to stay last: StartSpanExport takes false as leave to join this thread on the window
    // thread, which must not be held up by work still to do.
    running.store(false);
}

std::string Stem(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The last dot ends the name, so "/v/a.b.mp4" gives "a.b"; a leading dot does not count, and
    // ".clip" stays whole.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

std::string NameTime(int64_t us)
{
    std::string t = export_format_time(us);
    for (char& c : t)
        if (c == ':')
            c = '-';
    return t;
}
} // namespace

bool StartSpanExport(CWnd* window, UINT progress, UINT done, SpanExportJob job)
{
    if (running.load())
        return false;
    if (worker.joinable())
        worker.join(); // the last export, already done
    // Both flags are set before the thread exists. A cancel left from the last export would stop
    // this one, and clearing it inside Run could wipe out a cancel made just after the start.
    cancel.store(false);
    running.store(true);
    worker = std::thread(Run, window->GetSafeHwnd(), progress, done, std::move(job));
    return true;
}

void CancelSpanExport()
{
    cancel.store(true);
}

bool SpanExportRunning()
{
    return running.load();
}

void StopSpanExport()
{
    cancel.store(true);
    if (worker.joinable())
        worker.join();
}

std::string SpanExportFolder(const std::string& clip, int64_t in_us, int64_t out_us)
{
    const std::string base = AfxVideosFolder() + "/Wayloom/" + Stem(clip) + "_" + NameTime(in_us) +
                             "-" + NameTime(out_us);
    // The same span exported again goes beside the first: NAME-2, NAME-3, ...
    std::string folder = base;
    struct stat st;
    // lstat looks at the name itself, so a dangling link counts as taken too. Nothing is created
    // here, so the name is not reserved.
    for (int n = 2; lstat(folder.c_str(), &st) == 0 && n < 1000; ++n)
        folder = base + "-" + std::to_string(n);
    return folder;
}

namespace
{
constexpr const char* kSection = "Export";
}

SpanExportChoices LoadSpanExportChoices()
{
    SpanExportChoices c;
    // The defaults of SpanExportChoices serve as fallbacks, so a key not yet stored leaves its
    // choice as it was.
    c.cut = AfxGetProfileInt(kSection, "Cut", c.cut) != 0;
    c.burn_in = AfxGetProfileInt(kSection, "BurnIn", c.burn_in) != 0;
    c.package = AfxGetProfileInt(kSection, "Package", c.package) != 0;
    c.zip = AfxGetProfileInt(kSection, "Zip", c.zip) != 0;
    c.inset = AfxGetProfileInt(kSection, "Inset", c.inset) != 0;
    c.track_map = AfxGetProfileInt(kSection, "TrackMap", c.track_map) != 0;
    const std::string q = AfxGetProfileString(kSection, "Quality", c.quality.c_str());
    if (export_burn_in_quality(q) >= 0)
        c.quality = q;
    // Something must be written: nothing at all chosen is the package.
    if (!c.cut && !c.burn_in && !c.package)
        c.package = true;
    return c;
}

void SaveSpanExportChoices(const SpanExportChoices& c)
{
    AfxWriteProfileInt(kSection, "Cut", c.cut);
    AfxWriteProfileInt(kSection, "BurnIn", c.burn_in);
    AfxWriteProfileInt(kSection, "Package", c.package);
    AfxWriteProfileInt(kSection, "Zip", c.zip);
    AfxWriteProfileInt(kSection, "Inset", c.inset);
    AfxWriteProfileInt(kSection, "TrackMap", c.track_map);
    AfxWriteProfileString(kSection, "Quality", c.quality.c_str());
}
