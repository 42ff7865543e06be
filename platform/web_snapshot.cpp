// CWebBrowser2::Snapshot: the browser's own picture of its visible page,
// encoded as PNG through cairo.
#include <cairo.h>

#include <memory>

#include "platform/web_browser.h"
#include "platform/webkit_api.h"
#include "platform/window_thread.h"

namespace
{
// Requests a picture of the view's visible part and hands it to the caller's callback as PNG
// bytes, with the callback carried through the asynchronous request in a heap object that Snapshot
// allocates and OnSnapshot frees.
struct Waiting {
    std::function<void(std::string)> done;
};

// Cairo calls this repeatedly with consecutive pieces of the file, so each is added at the end.
cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void OnSnapshot(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Waiting> waiting(static_cast<Waiting*>(data));
    const WebKitApi* api = WebKitIfLoaded();
    std::string png;
    GError* error = nullptr;
    cairo_surface_t* surface = api ? api->web_view_get_snapshot_finish(
                                         reinterpret_cast<WebKitWebView*>(source), result, &error)
                                   : nullptr;
    if (error)
        g_error_free(error);
    if (surface) {
        // A write that fails partway may already have appended bytes; clearing them means done
        // gets a whole picture or an empty string.
        if (cairo_surface_write_to_png_stream(surface, AppendPng, &png) != CAIRO_STATUS_SUCCESS)
            png.clear();
        cairo_surface_destroy(surface);
    }
    waiting->done(std::move(png));
}
} // namespace

void CWebBrowser2::Snapshot(std::function<void(std::string png)> done)
{
    const WebKitApi* api = WebKitIfLoaded();
    GtkWidget* view = GetWebViewWidget();
    // A view that is not realized yet is answered like a missing one, with an empty string.
    if (!api || !view || !gtk_widget_get_realized(view)) {
        // Still after the caller has returned, as when the browser answers.
        AfxQueueOnWindowThread([done] { done(std::string()); });
        return;
    }
    api->web_view_get_snapshot(reinterpret_cast<WebKitWebView*>(view),
                               WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                               nullptr, OnSnapshot, new Waiting{std::move(done)});
}
