#include "span_export.h"

#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "export/export_span.h"
#include "export/export_time.h"
#include "export/package.h"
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
    const int share = static_cast<int>(done * 1000);
    // A tenth of a percent at most once: the line need not hear more.
    if (share / 10 == p->last / 10)
        return;
    p->last = share;
    if (CWnd* w = CWnd::FromHandle(p->window))
        w->PostMessage(p->message, static_cast<WPARAM>(share), 0);
}

void Run(HWND window, UINT progress, UINT done, std::string clip, int64_t in_us, int64_t out_us,
         std::string folder)
{
    auto result = new SpanExported;
    result->folder = folder;
    ExportSpan span;
    if (export_span_resolve(clip, in_us, out_us, &span) != 0) {
        result->error = span.error;
    } else {
        Poster poster{window, progress};
        ExportControl control;
        control.cancel = &cancel;
        control.progress = Progress;
        control.data = &poster;
        // The parent folders of the package: the videos folder may not be there yet.
        const std::string parent = folder.substr(0, folder.rfind('/'));
        mkdir(parent.substr(0, parent.rfind('/')).c_str(), 0755);
        mkdir(parent.c_str(), 0755);
        std::vector<std::string> written, notes;
        result->ok = export_package(span, folder, PackageOptions(), control, &written, &notes,
                                    &result->error) == 0;
        if (!notes.empty())
            result->note = notes.front();
    }
    CWnd* w = CWnd::FromHandle(window);
    if (!w || !w->PostMessage(done, 0, reinterpret_cast<LPARAM>(result)))
        delete result;
    running.store(false);
}

std::string Stem(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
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

bool StartSpanExport(CWnd* window, UINT progress, UINT done, const std::string& clip, int64_t in_us,
                     int64_t out_us, const std::string& folder)
{
    if (running.load())
        return false;
    if (worker.joinable())
        worker.join(); // the last export, already done
    cancel.store(false);
    running.store(true);
    worker = std::thread(Run, window->GetSafeHwnd(), progress, done, clip, in_us, out_us, folder);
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
    return AfxVideosFolder() + "/Wayloom/" + Stem(clip) + "_" + NameTime(in_us) + "-" +
           NameTime(out_us);
}
