// Test driver for the map pages in a real WebKitGTK view (no mock browser), plus
// the pieces the page tests need around it: a deployed copy of the pages with
// a chosen tile source, and tiles of our own (an HTTP server on 127.0.0.1, or a
// folder for file:// templates).
//
// Everything here runs on the test's main thread, which also runs GTK and the
// default GLib main context; every wait pumps that context and gives up at its
// deadline, so a page that never answers fails the test instead of hanging it.
// Kept in this one file pair so it can later be swapped for the program's own
// browser layer and script bridge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _SoupServer SoupServer;

namespace wayloom_test
{

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// A picture of the view's visible area, 32-bit pixels as cairo gives them.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // row-major, 0x00RRGGBB

    Rgb At(int x, int y) const;
    // Number of pixels in the square of half-size `radius` around (x, y) for which
    // `match` holds. Pixels outside the picture are skipped.
    template <typename Pred> int CountNear(int x, int y, int radius, Pred match) const
    {
        int n = 0;
        for (int yy = y - radius; yy <= y + radius; ++yy)
            for (int xx = x - radius; xx <= x + radius; ++xx)
                if (xx >= 0 && yy >= 0 && xx < width && yy < height && match(At(xx, yy)))
                    ++n;
        return n;
    }
    template <typename Pred> int Count(Pred match) const
    {
        int n = 0;
        for (uint32_t p : pixels) {
            Rgb c{int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
            if (match(c))
                ++n;
        }
        return n;
    }
    bool WritePng(const std::string& path) const;
};

bool IsRed(const Rgb& c);
// Within `tolerance` per channel.
bool Near(const Rgb& c, const Rgb& want, int tolerance);

class PageHarness
{
  public:
    // A shown top-level window of the given size holding one web view.
    PageHarness(int width, int height);
    ~PageHarness();
    PageHarness(const PageHarness&) = delete;
    PageHarness& operator=(const PageHarness&) = delete;

    // Loads a local file and returns when the load has finished (true) or failed
    // or timed out (false, reason in error()).
    bool Load(const std::string& path, int timeout_ms = 15000);
    // The same for any address (a scheme of the program's own, say).
    bool LoadUri(const std::string& uri, int timeout_ms = 15000);

    // Evaluates a script expression in the page; *json receives its value as JSON
    // text ("undefined" for no value). False on a script error or time-out, with
    // the message in error().
    bool Eval(const std::string& expression, std::string* json, int timeout_ms = 5000);
    // Convenience forms; they record a test failure when the evaluation fails.
    std::string Json(const std::string& expression);
    double Number(const std::string& expression);
    std::string Text(const std::string& expression); // JSON string value, unquoted

    // Calls a global page function with text arguments, as the window does.
    // False when the page has no such function or the function raised an error.
    bool Call(const std::string& function, const std::vector<std::string>& args,
              int timeout_ms = 5000);

    // Pumps until the expression is true in the page, or the time is up.
    bool WaitUntil(const std::string& condition, int timeout_ms);
    // Pumps the main context for the given time.
    void Pump(int ms);

    bool Snapshot(Shot* shot, int timeout_ms = 5000);
    // Resizes the window, and returns once the page has seen the new size.
    bool Resize(int width, int height, int timeout_ms = 5000);

    // Real pointer input through the X server (xdotool), at pixel (x, y) of the
    // view, as a user's hand would give it. Each returns after the page has had
    // a moment to handle the events.
    bool XScroll(int x, int y, bool up, int clicks);
    bool XDrag(int x0, int y0, int x1, int y1);
    bool XClick(int x, int y);
    // Only moves the pointer there (a hover).
    bool XMove(int x, int y);

    // Texts of every alert() the page has shown, oldest first. The harness
    // closes each at once, as a user pressing OK would.
    const std::vector<std::string>& alerts() const { return alerts_; }
    const std::string& error() const { return error_; }

  private:
    bool XDoTool(const std::string& args);
    // "X Y": pixel (x, y) of the view in screen coordinates, as xdotool takes it.
    std::string ScreenAt(int x, int y) const;
    static int OnScriptDialog(WebKitWebView* view, void* dialog, void* self);
    static void OnLoadChanged(WebKitWebView* view, int event, void* self);
    static int OnLoadFailed(WebKitWebView* view, int event, const char* uri, void* error,
                            void* self);

    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    std::vector<std::string> alerts_;
    std::string error_;
    bool load_finished_ = false;
    bool load_failed_ = false;
};

// Evaluates script in any web view (the program's browser control among them)
// from outside the page, as the harness does: the page's content security
// policy, which refuses `eval`, does not apply. *text receives the value as
// text. False on a script error or time-out, with the message in *error.
bool EvalInView(WebKitWebView* view, const std::string& script, std::string* text,
                std::string* error, int timeout_ms = 5000);

// A picture of the visible area of any web view (the program's browser
// control among them). False on failure or time-out, with the reason in *error.
bool SnapshotView(WebKitWebView* view, Shot* shot, std::string* error, int timeout_ms = 5000);

// Copies an assembled res folder to `dest` and sets the tile URL template of
// its deployment setting (the first statement of getscript.htm), and the tiles'
// deepest zoom level when `max_zoom` is above 0.
bool DeployPages(const std::string& res_dir, const std::string& dest, const std::string& tile_url,
                 std::string* error, int max_zoom = 0);

// A made-up tile: one flat colour with a darker frame, as PNG bytes.
std::string MakeTilePng(const Rgb& fill);

// Serves the same tile for every /z/x/y.png on 127.0.0.1, from the default
// main context (so it answers while a harness pumps).
class TileServer
{
  public:
    explicit TileServer(const Rgb& fill);
    ~TileServer();
    bool ok() const { return port_ > 0; }
    std::string UrlTemplate() const;
    int requests() const { return requests_; }

  private:
    static void Handle(SoupServer* server, void* msg, const char* path, void* query, void* self);
    SoupServer* server_ = nullptr;
    std::string png_;
    int port_ = 0;
    int requests_ = 0;
};

// A port on 127.0.0.1 that nothing listens on (connections are refused).
int ClosedLocalPort();

// Web-mercator tile column and row of a point at a zoom level.
void TileOf(double lng, double lat, int zoom, int* x, int* y);

// Writes <dir>/<zoom>/<x>/<y>.png for the tiles within `radius` of (cx, cy).
bool WriteTileFolder(const std::string& dir, int zoom, int cx, int cy, int radius, const Rgb& fill);

// A fresh empty folder under the system's temporary folder; removed by the caller.
std::string MakeTempDir();

} // namespace wayloom_test
