// bench/track_only: "仅显示轨迹" on a 10-hour track (36 000 points) in the real
// dialog with the real map page: time from choosing the file to the alert
// "GPS轨迹已经加载完成！", beside the bridge's raw call rate (one call at a time
// and many in one go), then how quickly the page answers (zoom and pan) with
// the whole line drawn.
//   track_only VIDEO [FOLDER]   (run by bench/track_only.sh on a private X
//   server; FOLDER holds the res/ with the map pages, default the build folder)
#include <gtk/gtk.h>
#include <sys/socket.h>
#include <webkit2/webkit2.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "map_pages.h"
#include "network_watch.h"
#include "platform/gdi/resources.h"
#include "platform/network_state.h"
#include "platform/test_seam.h"
#include "platform/window_thread.h"
#include "program_files.h"
#include "resource.h"
#include "wayloom_dlg.h"
#include "wayloom_resources.h"

namespace
{
double NowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Evaluates expression in the map page from outside it (the page's content
// security policy refuses `eval` to its own scripts) and waits for the
// answer; its text, "?" on failure.
std::string EvalInPage(CWayloomDlg& dlg, const std::string& expression)
{
    struct Answer {
        bool done = false;
        std::string text = "?";
    } answer;
    auto* view = reinterpret_cast<WebKitWebView*>(dlg.Browser().GetWebViewWidget());
    if (!view)
        return answer.text;
    webkit_web_view_evaluate_javascript(
        view, ("String(" + expression + ")").c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* a = static_cast<Answer*>(data);
            JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source),
                                                                     result, nullptr);
            if (v) {
                char* text = jsc_value_to_string(v);
                a->text = text ? text : "";
                g_free(text);
                g_object_unref(v);
            }
            a->done = true;
        },
        &answer);
    PumpMessagesUntil([&] { return answer.done; }, 60000);
    return answer.done ? answer.text : "?";
}

double TimeEval(CWayloomDlg& dlg, const std::string& expression)
{
    double t0 = NowMs();
    EvalInPage(dlg, expression);
    return NowMs() - t0;
}
// Page calls per second of `function` with `arguments`, over 2000 calls.
double CallsPerSecond(CWayloomDlg& dlg, const char* function,
                      const std::vector<std::string>& arguments)
{
    const int calls = 2000;
    const double t0 = NowMs();
    for (int i = 0; i < calls; ++i) {
        VARIANT v;
        VariantInit(&v);
        dlg.Page().CallScriptFunction(function, arguments, &v);
        VariantClear(&v);
    }
    return calls / ((NowMs() - t0) / 1000.0);
}
// Page calls per second of `function` with `arguments` when 36 000 of them go
// together, as a track load sends its points.
double BatchedCallsPerSecond(CWayloomDlg& dlg, const char* function,
                             const std::vector<std::string>& arguments)
{
    const std::vector<std::vector<std::string>> lists(36000, arguments);
    const double t0 = NowMs();
    dlg.Page().CallScriptFunctionForEach(function, lists);
    return lists.size() / ((NowMs() - t0) / 1000.0);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: track_only VIDEO [FOLDER]\n");
        return 2;
    }
    std::string video = argv[1];
    std::string folder = argc == 3 ? argv[2] : WAYLOOM_BINARY_DIR;
    int gtk_argc = 1;
    UseWayloomFiles(); // the program's settings folder, as the window has it
    if (!AfxWinInit(&gtk_argc, &argv))
        return 1;
    RegisterWayloomResources();
    SetResourceDirectory(WAYLOOM_BUILD_RES_DIR);
    if (chdir(folder.c_str()) != 0)
        return 1;
    SetProgramMapPageFolders({folder + "/res"});
    SetNetworkInterfaceSource([] {
        return std::vector<NetworkInterfaceInfo>{{"eth0", true, false, AF_INET, "192.0.2.10"}};
    });
    DialogSeam seam;
    double alert_at = -1;
    seam.SetOnMessageBox([&](const MessageBoxCall& call) {
        if (call.origin == BoxOrigin::PageAlert && alert_at < 0)
            alert_at = NowMs();
    });
    int status = 0;
    {
        CWayloomDlg dlg;
        if (!dlg.Create(IDD_WAYLOOM_DIALOG))
            return 1;
        if (!PumpMessagesUntil([&] { return dlg.Page().IsBound() && !dlg.Browser().GetBusy(); },
                               15000)) {
            std::fprintf(stderr, "track_only: the map page did not load\n");
            return 1;
        }
        PumpMessagesFor(300);

        // The bridge's raw rate: one trivial page call after another, with
        // one argument and with two, as addBaiduPos takes them.
        const double raw = CallsPerSecond(dlg, "String", {"x"});
        const double raw2 = CallsPerSecond(dlg, "isNaN", {"116.403999", "39.915001"});
        const double batched = BatchedCallsPerSecond(dlg, "isNaN", {"116.403999", "39.915001"});

        seam.QueueFileDialogAnswer(video);
        double chosen = NowMs();
        gtk_button_clicked(GTK_BUTTON(dlg.GetDlgItem(IDC_SHOW_TRACK_ONLY)->GetWidget()));
        double loaded = NowMs(); // the loader has sent every point when the click returns
        PumpMessagesUntil([&] { return alert_at >= 0; }, 120000);
        PumpMessagesFor(200);
        std::string count = EvalInPage(dlg, "positions.length");
        if (alert_at < 0) {
            std::printf("no alert within 120 s (points on the page: %s)\n", count.c_str());
            status = 1;
        } else {
            double total = alert_at - chosen;
            std::printf("points on the page:   %s\n", count.c_str());
            std::printf("choose -> alert:      %.0f ms (aim < 5000 ms)\n", total);
            std::printf("  of which loading:   %.0f ms, drawing the line: %.0f ms\n",
                        loaded - chosen, alert_at - loaded);
            std::printf("raw bridge calls:     %.0f calls/s (%.3f ms each); with two arguments "
                        "%.0f calls/s\n",
                        raw, 1000.0 / raw, raw2);
            std::printf("batched bridge calls: %.0f calls/s with two arguments, 36 000 in one go\n",
                        batched);
            std::printf("track calls:          %.0f points/s\n",
                        std::atof(count.c_str()) / (total / 1000.0));
        }
        // Responsiveness with the whole line drawn: zoom in and out, pan.
        double zoom = TimeEval(dlg, "setCurrentPosAndZoom(positions[0].lng, positions[0].lat, 14)");
        double zoom_out =
            TimeEval(dlg, "setCurrentPosAndZoom(positions[0].lng, positions[0].lat, 8)");
        double pan =
            TimeEval(dlg, "map.centerAndZoom(positions[positions.length>>1], map.getZoom())");
        PumpMessagesFor(300);
        std::printf("zoom in / out / pan:  %.0f / %.0f / %.0f ms\n", zoom, zoom_out, pan);
        dlg.Teardown();
        dlg.DestroyWindow();
    }
    PumpMessagesFor(50);
    SetNetworkInterfaceSource(nullptr);
    return status;
}
