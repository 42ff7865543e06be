// Map tiles through the program's own scheme: tiles per second served from an
// MBTiles file of 10 000 tiles (and from a tile folder through the same
// scheme) beside the same tiles loaded as plain files (file: addresses), in
// alternating rounds of the same run; then the real map page's frame time
// while panning a full window of them, from the MBTiles file and from the
// plain files. Run on a display (tests/with_display.sh), by bench/tiles.sh.
//
//   tiles MBTILES FOLDER RES_DIR ZOOM X0 Y0 SIDE
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "page_harness.h"
#include "platform/browser_folders.h"
#include "platform/webkit_api.h"
#include "platform/window_thread.h"
#include "tiles/tile_service.h"

namespace
{
// Built on the first call and shared from then on: main sets the source on the same object that
// ServeTile asks, so a SetSource there changes what the scheme's next requests are answered from.
TileService& Service()
{
    static TileService service;
    return service;
}

void ServeTile(const std::string& path, ServedReply reply)
{
    int z, x, y;
    if (!TileService::ParseTilePath(path, &z, &x, &y)) {
        reply(ServedAnswer{false, "", "", "no tile"});
        return;
    }
    // The reply is captured by value, so the callback needs nothing from this call's stack.
    Service().Request(z, x, y, [reply](TileReply t) {
        reply(ServedAnswer{t.ok, std::move(t.data), t.mime, t.error});
    });
}

// Loads every address of window.benchUrls, `inflight` at a time, as the map
// does with its tiles; window.benchResult = [ms, loaded, failed].
// (Each is one expression: the harness evaluates expressions.)
const char kLoader[] = R"JS(window.benchRun = function (inflight) {
  var urls = window.benchUrls, next = 0, done = 0, failed = 0, t0 = performance.now();
  window.benchResult = null;
  function one() {
    if (next >= urls.length) return;
    var img = new Image();
    img.onload = img.onerror = function (e) {
      if (e.type === "error") failed++;
      if (++done === urls.length) window.benchResult = [performance.now() - t0, done - failed, failed];
      else one();
    };
    img.src = urls[next++];
  }
  for (var i = 0; i < inflight; i++) one();
  return urls.length;
})JS";

// One pan of `frames` animation frames, `dx` pixels each: per frame the time
// the pan's own work takes and the time from frame to frame.
const char kPan[] = R"JS(window.benchPan = function (frames, dx) {
  var lmap = map.getLeafletMap(), work = [], gaps = [], last = null, n = 0;
  window.benchPanResult = null;
  function frame(t) {
    if (last !== null) gaps.push(t - last);
    last = t;
    if (n++ >= frames) {
      window.benchPanResult = { work: work, gaps: gaps };
      return;
    }
    var t0 = performance.now();
    lmap.panBy([dx, dx / 2], { animate: false });
    document.body.getBoundingClientRect();
    work.push(performance.now() - t0);
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
  return frames;
})JS";

// Nearest rank, on a copy, so the caller's order stays. With 300 values, p = 0.95 gives 0.95 * 299
// + 0.5 = 284.55, index 284; p = 1.0 gives 299.5, index 299, the largest. No values give 0.
double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

// Picks the numbers out of a flat JSON text without parsing its structure: "[812.5,10000,0]" gives
// 812.5, 10000 and 0, and "null" gives an empty list.
std::vector<double> NumbersOf(const std::string& json)
{
    std::vector<double> out;
    const char* p = json.c_str();
    while (*p) {
        char* end = nullptr;
        double d = std::strtod(p, &end);
        // strtod leaves end at p when no number starts there; one character is then stepped over,
        // so the loop always moves on.
        if (end != p) {
            out.push_back(d);
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

// Goes through the table of the library loaded at run time, and does nothing while that is not
// loaded.
void ClearBrowserCache()
{
    const WebKitApi* api = WebKitIfLoaded();
    if (api)
        api->web_context_clear_cache(api->web_context_get_default());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 8) {
        std::fprintf(stderr, "usage: tiles MBTILES FOLDER RES_DIR ZOOM X0 Y0 SIDE\n");
        return 2;
    }
    const std::string mbtiles = argv[1], folder = argv[2], res = argv[3];
    const int zoom = std::atoi(argv[4]), x0 = std::atoi(argv[5]), y0 = std::atoi(argv[6]),
              side = std::atoi(argv[7]);
    // The count is one, so the start-up call is told of the program's name only and not of the
    // bench's own arguments, which are already copied out above.
    int gargc = 1;
    if (!AfxWinInit(&gargc, &argv)) {
        std::fprintf(stderr, "tiles: no display\n");
        return 1;
    }
    // Loading is only started here; the wait below pumps messages until the library is there,
    // which the pages and the cache clearing depend on.
    StartLoadingWebKit();
    if (!PumpMessagesUntil([] { return WebKitIfLoaded() != nullptr; }, 20000))
        return 1;
    AfxServeRoute("wayloom", "tiles", ServeTile);
    std::string blank = wayloom_test::MakeTempDir();
    FILE* f = std::fopen((blank + "/blank.htm").c_str(), "w");
    std::fputs("<!DOCTYPE html><html><body></body></html>", f);
    std::fclose(f);
    AfxServeFolder("wayloom", "bench", blank);

    // ---- tiles per second ----
    struct Way {
        const char* name;
        std::string source; // the service's source, "" for plain files
        double best = 0;
    };
    // 16 at a time as a browser's connections to one host would; 64 as the
    // map asks for a window of tiles at once.
    const int kRounds = 3;
    // SIDE is the edge of a square of tiles: 100 gives 10 000. The rate below is this over
    // seconds, so 10 000 tiles in 2500 ms are 4000 tiles/s.
    int total = side * side;
    for (int inflight : {16, 64}) {
        // The order matters: the ratio printed after the rounds takes the MBTiles file as ways[0]
        // and the plain files as ways[2].
        Way ways[] = {{"mbtiles through the scheme", mbtiles},
                      {"folder through the scheme", folder},
                      {"plain files", ""}};
        wayloom_test::PageHarness page(400, 300);
        if (!page.LoadUri("wayloom://bench/blank.htm")) {
            std::fprintf(stderr, "tiles: %s\n", page.error().c_str());
            return 1;
        }
        std::string ignored;
        page.Eval(kLoader, &ignored);
        // Rounds are the outer loop and ways the inner one, so that a slow spell of the machine
        // falls on all three ways rather than on one.
        for (int round = 0; round < kRounds; ++round)
            for (Way& w : ways) {
                std::string list = "(window.benchUrls = [";
                char buffer[512];
                for (int x = x0; x < x0 + side; ++x)
                    for (int y = y0; y < y0 + side; ++y) {
                        // The query carries the number in flight and the round, so a scheme
                        // address differs from those of other rounds. Plain files keep the same
                        // address throughout.
                        if (w.source.empty())
                            std::snprintf(buffer, sizeof buffer, "\"file://%s/%d/%d/%d.png\",",
                                          folder.c_str(), zoom, x, y);
                        else
                            std::snprintf(buffer, sizeof buffer,
                                          "\"wayloom://tiles/%d/%d/%d?r=%d-%d\",", zoom, x, y,
                                          inflight, round);
                        list += buffer;
                    }
                // Drops the comma after the last address. The whole text is then one expression
                // whose value is the list's length, not the list itself.
                list.pop_back();
                list += "]).length";
                TileSource s;
                s.url = w.source;
                Service().SetSource(s);
                // The MBTiles file and the folder use identical addresses within a round, so
                // without this the second could be answered from what the browser kept of the
                // first.
                ClearBrowserCache();
                page.Eval(list, &ignored, 20000);
                // benchRun returns as soon as the first images are asked for. It sets benchResult
                // to null before that, so the wait below cannot take the previous way's result for
                // this one's.
                page.Eval("benchRun(" + std::to_string(inflight) + ")", &ignored);
                if (!page.WaitUntil("window.benchResult !== null", 120000)) {
                    std::fprintf(stderr, "tiles: %s did not finish\n", w.name);
                    return 1;
                }
                std::vector<double> r = NumbersOf(page.Json("window.benchResult"));
                if (r.size() < 3 || r[2] > 0)
                    std::fprintf(stderr, "tiles: %s: %s failed\n", w.name,
                                 page.Json("window.benchResult").c_str());
                double per_second = r.empty() ? 0 : total / (r[0] / 1000.0);
                std::printf("in flight %d, round %d: %s: %d tiles in %.0f ms: %.0f tiles/s\n",
                            inflight, round + 1, w.name, total, r[0], per_second);
                w.best = std::max(w.best, per_second);
            }
        for (const Way& w : ways)
            std::printf("best, %d in flight: %s: %.0f tiles/s\n", inflight, w.name, w.best);
        // 1.00 means the scheme is as fast as plain files, 0.50 half as fast; 0 is printed when
        // the plain files have no rate.
        std::printf("%d in flight: mbtiles / plain files: %.2f\n", inflight,
                    ways[2].best > 0 ? ways[0].best / ways[2].best : 0);
    }

    // ---- panning the map page ----
    AfxServeFolder("wayloom", "res", res);
    // The script is the whole text served as tilesource.js; it points the map page at one kind of
    // tile address.
    struct Pan {
        const char* name;
        std::string script;
    } pans[] = {
        {"mbtiles through the scheme",
         "BMAP_DEPLOYMENT.tileUrl = \"wayloom://tiles/{z}/{x}/{y}?s=pan\"; BMAP_DEPLOYMENT.maxZoom "
         "= 19;\n"},
        {"plain files", "BMAP_DEPLOYMENT.tileUrl = \"file://" + folder +
                            "/{z}/{x}/{y}.png\"; BMAP_DEPLOYMENT.maxZoom = 19;\n"},
    };
    // Set once for both pans: the plain files' addresses do not pass through the service.
    TileSource s;
    s.url = mbtiles;
    Service().SetSource(s);
    for (const Pan& p : pans) {
        // Must come before the page is loaded, as the page reads its tile address from this script
        // while loading.
        AfxServeText("wayloom", "res", "tilesource.js", p.script, "text/javascript");
        ClearBrowserCache();
        wayloom_test::PageHarness page(1280, 720);
        if (!page.LoadUri("wayloom://res/baidumap.htm")) {
            std::fprintf(stderr, "tiles: map page: %s\n", page.error().c_str());
            return 1;
        }
        std::string ignored;
        // The middle of the tiles held, at their level.
        double n = double(1 << zoom);
        // Tile columns run evenly from -180 degrees: at zoom 2 (n = 4), X0 = 1 and SIDE = 2 give 2
        // / 4 * 360 - 180 = 0.
        double lng = (x0 + side / 2.0) / n * 360.0 - 180.0;
        // Rows count from the north on the Web Mercator square, hence the inverse projection: at n
        // = 4, row 2 is the equator and row 1 gives atan(sinh(pi / 2)), about 66.5 degrees north.
        double lat = std::atan(std::sinh(G_PI * (1 - 2 * (y0 + side / 2.0) / n))) * 180.0 / G_PI;
        page.Call("setCurrentPosAndZoom",
                  {std::to_string(lng), std::to_string(lat), std::to_string(zoom)});
        // The first condition keeps an empty tile pane from passing as finished; the second waits
        // for the tiles still on their way, so their loading does not count as panning.
        page.WaitUntil(
            "document.querySelectorAll('.leaflet-tile-pane .leaflet-tile-loaded').length > 0 && "
            "document.querySelectorAll('.leaflet-tile-pane "
            ".leaflet-tile:not(.leaflet-tile-loaded)').length == 0",
            20000);
        page.Eval(kPan, &ignored);
        // 300 steps of 12 pixels across and 6 down, 3600 by 1800 in all. The callback runs once
        // more after the last step, so there are 300 gaps as well as 300 work times.
        page.Eval("benchPan(300, 12)", &ignored);
        if (!page.WaitUntil("window.benchPanResult !== null", 60000)) {
            std::fprintf(stderr, "tiles: pan did not finish\n");
            return 1;
        }
        std::vector<double> work = NumbersOf(page.Json("window.benchPanResult.work"));
        std::vector<double> gaps = NumbersOf(page.Json("window.benchPanResult.gaps"));
        int loaded = static_cast<int>(page.Number(
            "document.querySelectorAll('.leaflet-tile-pane .leaflet-tile-loaded').length"));
        std::printf(
            "pan (%s, 1280x720, %zu frames): work per frame median %.2f ms, p95 %.2f ms; frame to "
            "frame median %.2f ms, p95 %.2f ms, worst %.2f ms; %d tiles on the page\n",
            p.name, work.size(), Percentile(work, 0.5), Percentile(work, 0.95),
            Percentile(gaps, 0.5), Percentile(gaps, 0.95), Percentile(gaps, 1.0), loaded);
    }
    std::system(("rm -rf '" + blank + "'").c_str());
    return 0;
}
