/*
 * Downloads one map tile over HTTP and accepts it only if it is a picture of bounded size.
 * TileFetcher holds one libsoup session for its lifetime, so requests share its settings and
 * connections. Fetch blocks while it sends the request, takes the caching terms from the headers,
 * reads the body through ReadBody and finally checks the signature of the bytes. Nothing is stored
 * here: the caller gets the outcome in a FetchedTile.
 */
#include "tiles/tile_fetch.h"

#include <libsoup/soup.h>

#include <cstdlib>

#include "tiles/mbtiles.h"
#include "tiles/tile_cache.h"

#ifndef WAYLOOM_VERSION
#define WAYLOOM_VERSION "0"
#endif

namespace
{
// A tile service that answers more slowly than this is as good as down for a
// map that follows a moving vehicle.
constexpr guint kTimeoutSeconds = 15;

// The body, read no further than one byte past the cap: a service that
// sends without end costs kMaxTileBytes, not all memory. false with *error.
bool ReadBody(GInputStream* body, std::string* data, std::string* error)
{
    char buffer[65536];
    data->clear();
    for (;;) {
        GError* failure = nullptr;
        gssize n = g_input_stream_read(body, buffer, sizeof buffer, nullptr, &failure);
        if (n < 0) {
            *error = failure ? failure->message : "the answer broke off";
            if (failure)
                g_error_free(failure);
            data->clear();
            return false;
        }
        if (n == 0)
            return true;
        data->append(buffer, static_cast<size_t>(n));
        // Checked after the append, so the string can briefly exceed the cap by up to one buffer.
        // A body of exactly kMaxTileBytes is accepted.
        if (data->size() > kMaxTileBytes) {
            *error = "the answer is larger than a tile may be";
            data->clear();
            return false;
        }
    }
}

// Seconds the answer may be kept, or -1 when the headers do not say. A usable max-age wins over
// Expires, and both are cut to kTileKeptAtMostSeconds: max-age=63072000, two years, gives
// 31536000. *no_store is only ever set to true, so the caller must start it at false.
int64_t MaxAgeOf(SoupMessageHeaders* headers, bool* no_store)
{
    const char* control = soup_message_headers_get_list(headers, "Cache-Control");
    if (control) {
        GHashTable* params = soup_header_parse_param_list(control);
        // no-store carries no value, so its presence is tested; a lookup would give null either
        // way.
        if (g_hash_table_contains(params, "no-store"))
            *no_store = true;
        const char* age = static_cast<const char*>(g_hash_table_lookup(params, "max-age"));
        // Parsed before the table is freed, as `age` points into it. Text that is not a number
        // reads as 0, while a missing value gives -1 and leaves the decision to Expires.
        int64_t seconds = age ? std::strtoll(age, nullptr, 10) : -1;
        soup_header_free_param_list(params);
        if (seconds >= 0)
            return seconds < kTileKeptAtMostSeconds ? seconds : kTileKeptAtMostSeconds;
    }
    const char* expires = soup_message_headers_get_one(headers, "Expires");
    if (expires) {
        GDateTime* when = soup_date_time_new_from_http_string(expires);
        if (when) {
            GDateTime* now = g_date_time_new_now_utc();
            // The difference is in microseconds: 90,500,000 becomes 90 s. A date already past
            // gives 0, expired, which is distinct from -1, unknown.
            int64_t seconds = g_date_time_difference(when, now) / G_TIME_SPAN_SECOND;
            g_date_time_unref(now);
            g_date_time_unref(when);
            return seconds <= 0                       ? 0
                   : seconds < kTileKeptAtMostSeconds ? seconds
                                                      : kTileKeptAtMostSeconds;
        }
    }
    return -1;
}
} // namespace

std::string TileUserAgent()
{
    return "Wayloom/" WAYLOOM_VERSION " (dash-cam player; map tiles as it plays)";
}

TileFetcher::TileFetcher()
{
    // The timeout bounds each wait on the socket, not the whole download.
    session_ = soup_session_new_with_options("user-agent", TileUserAgent().c_str(), "timeout",
                                             kTimeoutSeconds, "max-conns-per-host", 2, nullptr);
}

TileFetcher::~TileFetcher()
{
    if (session_)
        g_object_unref(session_);
}

bool TileFetcher::Fetch(const std::string& url, FetchedTile* out)
{
    *out = FetchedTile();
    SoupMessage* message = soup_message_new("GET", url.c_str());
    if (!message) {
        out->error = "not an address";
        return false;
    }
    GError* error = nullptr;
    GCancellable* cancel = g_cancellable_new();
    GInputStream* body = soup_session_send(session_, message, cancel, &error);
    // Stays 0 when no reply came, which tells a failed connection from a refusal by the service.
    out->status = static_cast<int>(soup_message_get_status(message));
    if (!body) {
        out->error = error ? error->message : "no answer";
        if (error)
            g_error_free(error);
        g_object_unref(cancel);
        g_object_unref(message);
        return false;
    }
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    // Read before the status is judged, so these fields are filled in for an error answer too.
    out->max_age_seconds = MaxAgeOf(headers, &out->no_store);
    bool read = false;
    if (out->status != 200) {
        out->error = "the tile service answered " + std::to_string(out->status);
    } else if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH &&
               soup_message_headers_get_content_length(headers) >
                   static_cast<goffset>(kMaxTileBytes)) {
        // Refused on the declared length, before any of the body is read. An answer that declares
        // none is held to the cap by ReadBody.
        out->error = "the answer is larger than a tile may be";
    } else {
        read = ReadBody(body, &out->data, &out->error);
    }
    // A body left unread is given up (the connection with it), not drained.
    if (!read)
        g_cancellable_cancel(cancel);
    g_input_stream_close(body, nullptr, nullptr);
    g_object_unref(body);
    g_object_unref(cancel);
    g_object_unref(message);
    if (!read) {
        out->data.clear();
        return false;
    }
    // Goes by the bytes, not the Content-Type header: an HTML page sent with status 200 fails
    // here, and so does an empty body.
    out->mime = TileMimeType(out->data);
    if (out->mime.empty()) {
        out->error = "the answer is not a picture";
        out->data.clear();
        return false;
    }
    return true;
}
