// Synchronous page-script calls per second through CWebPage: a two-argument
// function called 36 000 times (a ten-hour track at one point a second), as
// the track loader does. Run on a display (tests/with_display.sh).
#include <chrono>
#include <cstdio>
#include <string>

#include <webkit2/webkit2.h>

#include "map/web_page.h"
#include "platform/window_thread.h"
#include "tests/support/browser_host.h"

namespace
{
constexpr UINT kTemplate = 9201;
} // namespace

namespace
{
// The peer: a bare evaluate-and-wait round trip on the same view, so the
// figure can be read against what the machine gives at the moment.
double BareCallsPerSecond(WebKitWebView* view, int calls)
{
    // Lives on the stack and is written by the completion callback, so the function must not leave
    // an iteration before that callback has run; the wait loop below ensures this.
    struct Done {
        bool done = false;
    } d;
    auto start = std::chrono::steady_clock::now();
    char script[128];
    for (int i = 0; i < calls; ++i) {
        // The numbers go in quotes because the bridge loop in main passes strings too. Formatting
        // is inside the timed span on both sides, which keeps the two rates comparable.
        snprintf(script, sizeof script, "addPos(\"%f\",\"%f\")", 114.0 + i * 1e-5, 22.5 + i * 1e-5);
        // Cleared before each call; a flag left over from the previous one would end the wait at
        // once and let calls overlap.
        d.done = false;
        webkit_web_view_evaluate_javascript(
            view, script, -1, nullptr, nullptr, nullptr,
            [](GObject* src, GAsyncResult* res, gpointer p) {
                JSCValue* v =
                    webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(src), res, nullptr);
                // The finish call gives null when the script fails. The flag is still set then, so
                // a failed script can't hang the wait.
                if (v)
                    g_object_unref(v);
                static_cast<Done*>(p)->done = true;
            },
            &d);
        // TRUE makes the iteration block until an event arrives, so the wait doesn't spin.
        while (!d.done)
            g_main_context_iteration(nullptr, TRUE);
    }
    return calls / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main(int argc, char** argv)
{
    int calls = argc > 1 ? std::atoi(argv[1]) : 36000;
    if (!AfxWinInit(&argc, &argv)) {
        fprintf(stderr, "script_call: no display\n");
        return 1;
    }
    wayloom_test::BrowserHostDialog::RegisterTemplate(kTemplate, 200, 150);
    int status = 0;
    {
        // This block destroys the page, then the dialog, before AfxWinTerm runs.
        wayloom_test::BrowserHostDialog dlg(kTemplate);
        CWebPage page;
        if (!dlg.Create())
            return 1;
        if (!dlg.Load(WAYLOOM_SOURCE_DIR "/bench/script_call.htm")) {
            fprintf(stderr, "script_call: page did not load\n");
            return 1;
        }
        LPDISPATCH doc = dlg.browser.GetDocument();
        page.AttachDocument(doc);
        if (doc)
            doc->Release();

        // Rounds of bridge calls alternate with rounds of the bare peer, so
        // both see the same machine load.
        auto* view = WEBKIT_WEB_VIEW(dlg.browser.GetWebViewWidget());
        const int rounds = 8;
        int failed = 0, done = 0;
        double bridge_secs = 0, bare_rate_sum = 0;
        char lng[32], lat[32];
        for (int r = 0; r < rounds; ++r) {
            // The first calls % rounds rounds take one extra call, so the chunks add up to calls:
            // 10 calls give 2, 2, 1, 1, 1, 1, 1, 1.
            int chunk = calls / rounds + (r < calls % rounds ? 1 : 0);
            auto start = std::chrono::steady_clock::now();
            // done carries on across rounds, so bridge points keep advancing, while the bare loop
            // restarts at its first point each round.
            for (int i = 0; i < chunk; ++i, ++done) {
                snprintf(lng, sizeof lng, "%f", 114.0 + done * 1e-5);
                snprintf(lat, sizeof lat, "%f", 22.5 + done * 1e-5);
                VARIANT v;
                VariantInit(&v);
                if (!page.CallScriptFunction("addPos", lng, lat, &v))
                    ++failed;
                VariantClear(&v);
            }
            bridge_secs +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // With fewer than 8 calls some chunks are 0; the bare side still makes one call, so
            // its rate stays above zero.
            bare_rate_sum += BareCallsPerSecond(view, chunk > 0 ? chunk : 1);
        }
        VARIANT n;
        VariantInit(&n);
        page.CallScriptFunction("pointCount", &n);
        // -1 marks a count that did not come back as a 32-bit integer.
        int held = n.vt == VT_I4 ? n.lVal : -1;
        VariantClear(&n);
        // The bridge rate is total calls over total time, failed calls included; the bare rate is
        // the mean of the per-round rates.
        double rate = calls / bridge_secs, bare = bare_rate_sum / rounds;
        printf("script_call: %d two-argument calls through CWebPage in %.3f s: %.0f calls/s (%d "
               "failed)\n",
               calls, bridge_secs, rate, failed);
        printf("script_call: bare evaluate-and-wait on the same view, same time: %.0f calls/s; "
               "bridge at %.0f%%\n",
               bare, 100.0 * rate / bare);
        printf("script_call: page holds %d points (%d bridge calls, the rest bare)\n", held, calls);
        if (failed) {
            fprintf(stderr, "script_call: last error: %s\n", page.LastError().c_str());
            status = 1;
        }
        dlg.DestroyWindow();
    }
    AfxWinTerm();
    return status;
}
