#include "tiles/tile_fetch.h"

#include <libsoup/soup.h>

#include <cstdlib>

#include "tiles/mbtiles.h"

#ifndef WAYLOOM_VERSION
#define WAYLOOM_VERSION "0"
#endif

namespace
{
// A tile service that answers more slowly than this is as good as down for a
// map that follows a moving vehicle.
constexpr guint kTimeoutSeconds = 15;
constexpr gsize kMaxTileBytes = 4u << 20;

int64_t MaxAgeOf(SoupMessageHeaders* headers, bool* no_store)
{
    const char* control = soup_message_headers_get_list(headers, "Cache-Control");
    if (control) {
        GHashTable* params = soup_header_parse_param_list(control);
        if (g_hash_table_contains(params, "no-store"))
            *no_store = true;
        const char* age = static_cast<const char*>(g_hash_table_lookup(params, "max-age"));
        int64_t seconds = age ? std::strtoll(age, nullptr, 10) : -1;
        soup_header_free_param_list(params);
        if (seconds >= 0)
            return seconds;
    }
    const char* expires = soup_message_headers_get_one(headers, "Expires");
    if (expires) {
        GDateTime* when = soup_date_time_new_from_http_string(expires);
        if (when) {
            GDateTime* now = g_date_time_new_now_utc();
            int64_t seconds = g_date_time_difference(when, now) / G_TIME_SPAN_SECOND;
            g_date_time_unref(now);
            g_date_time_unref(when);
            return seconds > 0 ? seconds : 0;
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
    GBytes* body = soup_session_send_and_read(session_, message, nullptr, &error);
    out->status = static_cast<int>(soup_message_get_status(message));
    if (!body) {
        out->error = error ? error->message : "no answer";
        if (error)
            g_error_free(error);
        g_object_unref(message);
        return false;
    }
    gsize length = 0;
    const char* bytes = static_cast<const char*>(g_bytes_get_data(body, &length));
    if (out->status == 200 && length <= kMaxTileBytes)
        out->data.assign(bytes ? bytes : "", length);
    g_bytes_unref(body);
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    out->max_age_seconds = MaxAgeOf(headers, &out->no_store);
    g_object_unref(message);
    if (out->status != 200) {
        out->error = "the tile service answered " + std::to_string(out->status);
        out->data.clear();
        return false;
    }
    out->mime = TileMimeType(out->data);
    if (out->mime.empty()) {
        out->error = "the answer is not a picture";
        out->data.clear();
        return false;
    }
    return true;
}
