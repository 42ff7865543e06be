/*
 * Drives a live web view from straight-line test code by turning each asynchronous WebKit call
 * into a wait that pumps the main context. The state of such a call sits on the heap: the callback
 * fills it, the waiting side reads it, and exactly one of the two deletes it. The page helpers
 * wrap their expression or call in script text and send it down one evaluation path, while pointer
 * input goes round the page through xdotool and is then pumped in. The remaining functions prepare
 * what the page loads, so pages are deployed with a tile address before a harness loads them.
 */
#include "page_harness.h"

#include <arpa/inet.h>
#include <cairo.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>
#include "../support/scratch_folder.h"

namespace fs = std::filesystem;

namespace wayloom_test
{

namespace
{

// Uses the monotonic clock, in milliseconds, so a change of the system time cannot shorten or
// stretch a deadline.
int64_t NowMs()
{
    return g_get_monotonic_time() / 1000;
}

// Pumps the default main context until done() or the deadline; true if done.
template <typename Done> bool PumpUntil(Done done, int timeout_ms)
{
    const int64_t deadline = NowMs() + timeout_ms;
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // time-out of 0.
    while (!done()) {
        if (NowMs() >= deadline)
            return false;
        // The iteration does not block. When nothing was ready, a sleep of 1 ms keeps the loop
        // from spinning while it still looks at the deadline regularly.
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(1000);
    }
    return true;
}

// State of one asynchronous WebKit call. If the caller gives up waiting, the
// callback still arrives later (the call is cancelled) and frees the state.
struct Pending {
    bool done = false;
    // Set by Await when it gives up; from then on the callback is the only owner and must delete
    // the state.
    bool abandoned = false;
    bool ok = false;
    std::string value;
    std::string error;
    cairo_surface_t* surface = nullptr;
    GCancellable* cancel = g_cancellable_new();
    ~Pending()
    {
        if (surface)
            cairo_surface_destroy(surface);
        g_object_unref(cancel);
    }
};

// Waits for a pending call; on time-out cancels it and hands it to its callback.
bool Await(Pending* p, int timeout_ms, std::string* error)
{
    // True means the callback has run and the caller must read and delete p, even if the call
    // itself failed or was cancelled. False means p now belongs to the callback and the caller
    // must not touch it again.
    if (PumpUntil([p] { return p->done; }, timeout_ms))
        return true;
    g_cancellable_cancel(p->cancel);
    // A cancelled call normally reports at once; give it a moment, then let go.
    if (PumpUntil([p] { return p->done; }, 500))
        return true;
    // The callback runs only while the context is pumped on this thread, so it cannot slip in
    // between the last check of done and this line.
    p->abandoned = true;
    *error = "timed out";
    return false;
}

void OnEvaluated(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* p = static_cast<Pending*>(data);
    GError* err = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &err);
    if (value) {
        // The string is a fresh allocation and the value a reference of our own, so both are
        // released here once the text is copied.
        char* text = jsc_value_to_string(value);
        p->value = text ? text : "";
        g_free(text);
        g_object_unref(value);
        p->ok = true;
    } else {
        p->error = err ? err->message : "unknown script error";
        if (err)
            g_error_free(err);
    }
    p->done = true;
    // Nobody waits any more in this case, so this is the last use of the state. Otherwise the
    // waiter still has to read it and deletes it itself.
    if (p->abandoned)
        delete p;
}

void OnSnapshot(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* p = static_cast<Pending*>(data);
    GError* err = nullptr;
    p->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &err);
    p->ok = p->surface != nullptr;
    if (!p->ok) {
        p->error = err ? err->message : "no snapshot";
    }
    if (err)
        g_error_free(err);
    p->done = true;
    if (p->abandoned)
        delete p;
}

std::string JsString(const std::string& text)
{
    std::string out = "\"";
    // The bytes are read as unsigned: with a signed char, UTF-8 bytes from 0x80 up would be
    // negative and be taken for control characters.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// Cairo hands over the PNG in pieces, so each call appends. The length is passed on because the
// bytes may contain zeros.
cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

// ---- Shot ------------------------------------------------------------------

Rgb Shot::At(int x, int y) const
{
    // There is no bounds check: x must be in 0..width-1 and y in 0..height-1. A pixel 0x00C86432
    // gives r 200, g 100, b 50.
    uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
    return Rgb{int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
}

bool Shot::WritePng(const std::string& path) const
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // Copied row by row because cairo may pad its rows, so the stride can exceed width * 4, while
    // pixels has no gaps.
    for (int y = 0; y < height; ++y)
        memcpy(data + size_t(y) * size_t(stride), &pixels[size_t(y) * size_t(width)],
               size_t(width) * 4);
    // Cairo must be told that its memory was written directly, or it may go on using what it had
    // cached for the surface.
    cairo_surface_mark_dirty(s);
    bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

bool IsRed(const Rgb& c)
{
    // The limits are strict: (201, 69, 69) counts as red, (200, 0, 0) does not.
    return c.r > 200 && c.g < 70 && c.b < 70;
}

bool Near(const Rgb& c, const Rgb& want, int tolerance)
{
    // The tolerance is inclusive: with 5, a channel of 155 still matches a wanted 150.
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}

// ---- PageHarness -----------------------------------------------------------

PageHarness::PageHarness(int width, int height)
{
    // GTK is initialised once per process and the result is kept for later harnesses. On failure
    // window_ and view_ stay null, which the loading, evaluating and input methods test for.
    static bool gtk_ready = gtk_init_check(nullptr, nullptr);
    if (!gtk_ready) {
        ADD_FAILURE() << "GTK could not open the display";
        return;
    }
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    // The handlers get a bare pointer to this object, so they must be disconnected before it goes
    // away.
    g_signal_connect(view_, "script-dialog", G_CALLBACK(OnScriptDialog), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
    // Mapping happens through events, so the context has to run before the window is really on the
    // screen.
    PumpUntil([this] { return gtk_widget_get_mapped(window_); }, 5000);
}

PageHarness::~PageHarness()
{
    if (!window_)
        return;
    // Comes before the destroy, so that signals raised while the view is torn down cannot reach a
    // harness that is itself being destroyed.
    g_signal_handlers_disconnect_by_data(view_, this);
    gtk_widget_destroy(window_);
    Pump(50);
}

int PageHarness::OnScriptDialog(WebKitWebView*, void* dialog, void* self)
{
    auto* d = static_cast<WebKitScriptDialog*>(dialog);
    auto* h = static_cast<PageHarness*>(self);
    // Only alerts are recorded. Other dialog types are reported as handled too, but leave no trace
    // in alerts_.
    if (webkit_script_dialog_get_dialog_type(d) == WEBKIT_SCRIPT_DIALOG_ALERT)
        h->alerts_.push_back(webkit_script_dialog_get_message(d));
    return TRUE; // handled: the dialog closes and alert() returns
}

void PageHarness::OnLoadChanged(WebKitWebView*, int event, void* self)
{
    // WebKit reports this event after a failed load as well, so it means the load is over, not
    // that it succeeded; load_failed_ tells the two apart.
    if (event == WEBKIT_LOAD_FINISHED)
        static_cast<PageHarness*>(self)->load_finished_ = true;
}

int PageHarness::OnLoadFailed(WebKitWebView*, int, const char* uri, void* error, void* self)
{
    auto* h = static_cast<PageHarness*>(self);
    h->load_failed_ = true;
    h->error_ = std::string("load of ") + uri + " failed: " + static_cast<GError*>(error)->message;
    // FALSE leaves the failure to WebKit's default handling; the harness has only noted it.
    return FALSE;
}

bool PageHarness::Load(const std::string& path, int timeout_ms)
{
    if (!view_)
        return false;
    GError* err = nullptr;
    // The conversion accepts absolute paths only, hence fs::absolute. It also escapes characters
    // that may not stand in an address.
    char* uri = g_filename_to_uri(fs::absolute(path).c_str(), nullptr, &err);
    if (!uri) {
        error_ = err->message;
        g_error_free(err);
        return false;
    }
    std::string address = uri;
    g_free(uri);
    return LoadUri(address, timeout_ms);
}

bool PageHarness::LoadUri(const std::string& uri, int timeout_ms)
{
    if (!view_)
        return false;
    // Both flags must be cleared before the load starts, or the result of the previous page would
    // end the wait at once.
    load_finished_ = load_failed_ = false;
    webkit_web_view_load_uri(view_, uri.c_str());
    if (!PumpUntil([this] { return load_finished_; }, timeout_ms)) {
        error_ = "page load timed out";
        return false;
    }
    return !load_failed_;
}

bool EvalInView(WebKitWebView* view, const std::string& script, std::string* text,
                std::string* error, int timeout_ms)
{
    if (!view) {
        *error = "no view";
        return false;
    }
    // Allocated on the heap because the callback may arrive after this function has returned on a
    // time-out.
    auto* p = new Pending;
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, p->cancel,
                                        OnEvaluated, p);
    if (!Await(p, timeout_ms, error))
        return false;
    bool ok = p->ok;
    if (ok) {
        *text = p->value;
    } else {
        *error = p->error;
    }
    delete p;
    return ok;
}

bool PageHarness::Eval(const std::string& expression, std::string* json, int timeout_ms)
{
    if (!view_)
        return false;
    // JSON has no form for undefined, so that value is returned as the plain word. Other results
    // are JSON text: 1 + 1 gives 2, and a string keeps its quotes.
    std::string script = "(function () { var v = (" + expression +
                         "); return v === undefined ? 'undefined' : JSON.stringify(v); })()";
    return EvalInView(view_, script, json, &error_, timeout_ms);
}

std::string PageHarness::Json(const std::string& expression)
{
    std::string json;
    // A failed evaluation marks the test as failed but does not stop it; the caller receives an
    // empty string.
    if (!Eval(expression, &json))
        ADD_FAILURE() << "evaluating " << expression << ": " << error_;
    return json;
}

double PageHarness::Number(const std::string& expression)
{
    std::string json = Json(expression);
    char* end = nullptr;
    double v = strtod(json.c_str(), &end);
    // The whole text must be a number. 12 passes, but "12" in quotes stops at the quote, and null,
    // which is how JSON writes NaN, stops at its first letter. NAN is returned then, so
    // comparisons for equality fail too.
    if (json.empty() || *end != '\0') {
        ADD_FAILURE() << expression << " is not a number: " << json;
        return NAN;
    }
    return v;
}

std::string PageHarness::Text(const std::string& expression)
{
    // String() turns the value into text inside the page, so numbers and booleans come back as
    // quoted strings as well.
    std::string json = Json("String(" + expression + ")");
    if (json.size() < 2 || json.front() != '"')
        return json;
    // Only what the page texts use: quotes and backslashes come escaped.
    std::string out;
    // Starts after the opening quote and stops before the closing one. For the JSON text "a\"b"
    // the backslash is skipped and the quote after it is kept, giving a"b.
    for (size_t i = 1; i + 1 < json.size(); ++i) {
        if (json[i] == '\\' && i + 2 < json.size())
            ++i;
        out += json[i];
    }
    return out;
}

bool PageHarness::Call(const std::string& function, const std::vector<std::string>& args,
                       int timeout_ms)
{
    std::string list;
    // Every argument goes in as a string literal, so the page function receives numbers as text:
    // {"1.5", "2"} becomes "1.5", "2".
    for (const std::string& a : args)
        list += (list.empty() ? "" : ", ") + JsString(a);
    // A missing function throws, which makes Eval fail with that message. The function's own
    // result is dropped in favour of true, so it need not be expressible as JSON. The lookup goes
    // through window, so a function held in a top-level let or const is not found.
    std::string expr = "(function () { if (typeof window[" + JsString(function) +
                       "] !== 'function') throw new TypeError('no function " + function +
                       "'); window[" + JsString(function) + "](" + list + "); return true; })()";
    std::string json;
    return Eval(expr, &json, timeout_ms);
}

bool PageHarness::WaitUntil(const std::string& condition, int timeout_ms)
{
    const int64_t deadline = NowMs() + timeout_ms;
    for (;;) {
        std::string json;
        // Each attempt gets only the time that is left, so a slow evaluation cannot start a full
        // time-out of its own.
        int left = int(deadline - NowMs());
        if (left <= 0)
            return false;
        // A script error counts as not yet true, so the condition may name things the page has
        // still to create. !! reduces the value to true or false, which makes the comparison with
        // the text exact.
        if (Eval("!!(" + condition + ")", &json, left) && json == "true")
            return true;
        Pump(20);
    }
}

void PageHarness::Pump(int ms)
{
    // The condition is never met, so this runs for the full time, and its false result means
    // nothing.
    PumpUntil([] { return false; }, ms);
}

bool PageHarness::Snapshot(Shot* shot, int timeout_ms)
{
    if (!view_)
        return false;
    return SnapshotView(view_, shot, &error_, timeout_ms);
}

bool SnapshotView(WebKitWebView* view, Shot* shot, std::string* error, int timeout_ms)
{
    auto* p = new Pending;
    webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                                 p->cancel, OnSnapshot, p);
    if (!Await(p, timeout_ms, error))
        return false;
    bool ok = p->ok;
    if (!ok) {
        *error = p->error;
        delete p;
        return false;
    }
    int w = cairo_image_surface_get_width(p->surface);
    int h = cairo_image_surface_get_height(p->surface);
    // Draw onto an image surface of our own: the snapshot may be of any kind.
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(img);
    cairo_set_source_surface(cr, p->surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Finishes pending drawing before the pixel memory is read directly.
    cairo_surface_flush(img);
    shot->width = w;
    shot->height = h;
    shot->pixels.resize(size_t(w) * size_t(h));
    const unsigned char* data = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < h; ++y)
        memcpy(&shot->pixels[size_t(y) * size_t(w)], data + size_t(y) * size_t(stride),
               size_t(w) * 4);
    // In this format the top byte is unused and may hold anything. Clearing it gives the plain
    // 0x00RRGGBB that Shot promises.
    for (uint32_t& px : shot->pixels)
        px &= 0xffffff;
    cairo_surface_destroy(img);
    delete p;
    return true;
}

bool PageHarness::Resize(int width, int height, int timeout_ms)
{
    if (!window_)
        return false;
    // This is only a request and takes effect later, so the page's own inner size is polled. The
    // view fills the window, which is why the two sizes can be compared.
    gtk_window_resize(GTK_WINDOW(window_), width, height);
    return WaitUntil("window.innerWidth == " + std::to_string(width) +
                         " && window.innerHeight == " + std::to_string(height),
                     timeout_ms);
}

bool PageHarness::XDoTool(const std::string& args)
{
    // Bounded: xdotool talks only to our private X server and returns at once.
    std::string cmd = "timeout 5 xdotool " + args + " >/dev/null 2>&1";
    // Nothing is pumped while the command runs, so the page sees the events only in the Pump
    // below. The arguments pass through a shell, and any exit status but 0, including a time-out,
    // counts as failure.
    bool ok = std::system(cmd.c_str()) == 0;
    if (!ok)
        error_ = "xdotool " + args + " failed";
    Pump(60);
    return ok;
}

// Adds the window's place on the screen, the view's place in the window and the point: with 100, 0
// and 20 the x is 120.
std::string PageHarness::ScreenAt(int x, int y) const
{
    int ox = 0, oy = 0, wx = 0, wy = 0;
    gdk_window_get_origin(gtk_widget_get_window(window_), &ox, &oy);
    gtk_widget_translate_coordinates(GTK_WIDGET(view_), window_, 0, 0, &wx, &wy);
    return std::to_string(ox + wx + x) + " " + std::to_string(oy + wy + y);
}

bool PageHarness::XScroll(int x, int y, bool up, int clicks)
{
    if (!view_)
        return false;
    if (!XDoTool("mousemove --sync " + ScreenAt(x, y)))
        return false;
    // X reports the wheel as buttons, 4 for up and 5 for down. Each click is a command of its own,
    // so the page is pumped between them.
    for (int i = 0; i < clicks; ++i)
        if (!XDoTool(std::string("click ") + (up ? "4" : "5")))
            return false;
    return true;
}

bool PageHarness::XDrag(int x0, int y0, int x1, int y1)
{
    if (!view_)
        return false;
    bool ok = XDoTool("mousemove --sync " + ScreenAt(x0, y0)) && XDoTool("mousedown 1");
    const int steps = 5;
    // Moves in five steps so that the page sees motion with the button held. From x 10 to 60 the
    // stops are 20, 30, 40, 50 and 60; multiplying before dividing makes the last one land exactly
    // on the end point.
    for (int i = 1; ok && i <= steps; ++i)
        ok = XDoTool("mousemove --sync " +
                     ScreenAt(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps));
    // The release stands first so that it is tried even when a move failed; otherwise the button
    // could stay down for the following input.
    return XDoTool("mouseup 1") && ok;
}

bool PageHarness::XClick(int x, int y)
{
    if (!view_)
        return false;
    // Without --sync: it would wait for ever when the pointer is there already.
    bool ok = XDoTool("mousemove " + ScreenAt(x, y) + " sleep 0.05 click 1");
    Pump(150);
    return ok;
}

bool PageHarness::XMove(int x, int y)
{
    if (!view_)
        return false;
    bool ok = XDoTool("mousemove " + ScreenAt(x, y));
    Pump(150);
    return ok;
}

// ---- Pages and tiles --------------------------------------------------------

bool DeployPages(const std::string& res_dir, const std::string& dest, const std::string& tile_url,
                 std::string* error, int max_zoom)
{
    std::error_code ec;
    fs::create_directories(dest, ec);
    // Overwriting lets a folder be deployed to again. This call sets ec anew, so the check below
    // judges the copy.
    fs::copy(res_dir, dest, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
        *error = "copying " + res_dir + ": " + ec.message();
        return false;
    }
    const std::string lib = dest + "/getscript.htm";
    std::ifstream in(lib, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    std::smatch found;
    // Only the first match is changed. A file that could not be opened leaves the text empty and
    // ends here as well.
    if (!std::regex_search(s, found, std::regex("tileUrl: \"[^\"]*\""))) {
        *error = "no tileUrl in " + lib;
        return false;
    }
    // Quoting through JsString keeps the setting a valid script literal whatever characters the
    // address holds.
    s.replace(size_t(found.position(0)), size_t(found.length(0)), "tileUrl: " + JsString(tile_url));
    if (max_zoom > 0) {
        // Searched afresh because found points into s, and the replacement above has made its
        // positions invalid.
        if (!std::regex_search(s, found, std::regex("maxZoom: [0-9]+"))) {
            *error = "no maxZoom in " + lib;
            return false;
        }
        s.replace(size_t(found.position(0)), size_t(found.length(0)),
                  "maxZoom: " + std::to_string(max_zoom));
    }
    std::ofstream out(lib, std::ios::binary | std::ios::trunc);
    out << s;
    return bool(out);
}

std::string MakeTilePng(const Rgb& fill)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 256, 256);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, fill.r / 255.0, fill.g / 255.0, fill.b / 255.0);
    cairo_paint(cr);
    // Dividing by 510 instead of 255 halves each channel: a fill of 150 gets a frame of 75.
    cairo_set_source_rgb(cr, fill.r / 510.0, fill.g / 510.0, fill.b / 510.0);
    cairo_set_line_width(cr, 2);
    cairo_rectangle(cr, 1, 1, 254, 254);
    cairo_stroke(cr);
    cairo_destroy(cr);
    std::string png;
    cairo_surface_write_to_png_stream(s, AppendPng, &png);
    cairo_surface_destroy(s);
    return png;
}

TileServer::TileServer(const Rgb& fill) : png_(MakeTilePng(fill))
{
    server_ = soup_server_new(nullptr, nullptr);
    // With no path given, the handler receives every request, and Handle sorts out which are
    // tiles.
    soup_server_add_handler(server_, nullptr, reinterpret_cast<SoupServerCallback>(Handle), this,
                            nullptr);
    GError* err = nullptr;
    // Port 0 lets the system pick a free one, so servers running side by side do not collide. If
    // listening fails, port_ stays 0 and ok() is false.
    if (!soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &err)) {
        ADD_FAILURE() << "tile server: " << (err ? err->message : "cannot listen");
        if (err)
            g_error_free(err);
        return;
    }
    GSList* uris = soup_server_get_uris(server_);
    if (uris)
        port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    // The list and its addresses belong to the caller, so both are freed once the port has been
    // read.
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

TileServer::~TileServer()
{
    if (server_) {
        // Stops listening before the reference is dropped, as the handler holds a bare pointer to
        // this object.
        soup_server_disconnect(server_);
        g_object_unref(server_);
    }
}

std::string TileServer::UrlTemplate() const
{
    // The braces stay in the text for the page to fill in; their order must match the pattern
    // Handle reads.
    return "http://127.0.0.1:" + std::to_string(port_) + "/{z}/{x}/{y}.png";
}

void TileServer::Handle(SoupServer*, void* msg, const char* path, void*, void* self)
{
    auto* server = static_cast<TileServer*>(self);
    auto* m = static_cast<SoupServerMessage*>(msg);
    int z, x, y;
    char tail[8] = {0};
    // /11/1686/775.png yields four fields and passes. Reading up to four characters of the ending
    // lets pngx be told from png and refused. Only matching requests are counted.
    if (sscanf(path, "/%d/%d/%d.%4s", &z, &x, &y, tail) == 4 && strcmp(tail, "png") == 0) {
        ++server->requests_;
        soup_server_message_set_status(m, 200, nullptr);
        soup_server_message_set_response(m, "image/png", SOUP_MEMORY_COPY, server->png_.data(),
                                         server->png_.size());
    } else {
        soup_server_message_set_status(m, 404, nullptr);
    }
}

int ClosedLocalPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the kernel choose a free port, which getsockname then reads back. If either
    // call fails the function returns 0.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd); // never listened: connecting to it is refused
    return port;
}

void TileOf(double lng, double lat, int zoom, int* x, int* y)
{
    // There are n columns and n rows, with y growing southwards. At zoom 1, n is 2 and the point
    // (0, 0) falls in tile (1, 1). The longitude must stay below 180, which would give column n,
    // one past the last.
    const double n = std::pow(2.0, zoom);
    const double r = lat * M_PI / 180.0;
    *x = int(std::floor((lng + 180.0) / 360.0 * n));
    *y = int(std::floor((1.0 - std::log(std::tan(r) + 1.0 / std::cos(r)) / M_PI) / 2.0 * n));
}

bool WriteTileFolder(const std::string& dir, int zoom, int cx, int cy, int radius, const Rgb& fill)
{
    const std::string png = MakeTilePng(fill);
    // Both ends are included, so a radius of 1 writes 3 by 3, nine tiles.
    for (int x = cx - radius; x <= cx + radius; ++x) {
        for (int y = cy - radius; y <= cy + radius; ++y) {
            fs::path folder = fs::path(dir) / std::to_string(zoom) / std::to_string(x);
            std::error_code ec;
            // The error code is not read: without the folder the file cannot be opened, and the
            // stream test below reports it. Tiles written before a failure stay in place.
            fs::create_directories(folder, ec);
            std::ofstream out(folder / (std::to_string(y) + ".png"), std::ios::binary);
            out << png;
            if (!out)
                return false;
        }
    }
    return true;
}

std::string MakeTempDir()
{
    return MakeScratchFolder("page");
}

} // namespace wayloom_test
