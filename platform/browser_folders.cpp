// The file server behind AfxServeFolder: the browser library asks for each
// address of a registered scheme on the window thread, and the answer is the
// file read whole (pages, script libraries and tiles are small). Routes hand
// the request to their handler and finish it when its reply comes back.
#include "platform/browser_folders.h"

#include <gio/gio.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/folder_file.h"
#include "platform/webkit_api.h"
#include "platform/window_thread.h"

namespace
{
// Larger files are refused before a byte of them is read.
constexpr gsize kMaxServedBytes = 64u << 20;

// Window thread only (the library calls the handler there too).
struct Served {
    // The folder is absolute and has no '/' at its end, except for the root itself, because FileOf
    // appends a path that begins with one.
    std::map<std::pair<std::string, std::string>, std::string> folders; // (scheme, host) -> folder
    std::set<std::string> registered;                                   // schemes the library knows
    std::map<std::pair<std::string, std::string>,
             std::function<void(const std::string&, ServedReply)>>
        routes;
    // The second half of the key is host and path joined, such as "maps/data/a.js" for host "maps"
    // and relative name "data/a.js".
    std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>>
        texts; // -> text, type
};

Served& State()
{
    // Built on first use, so it is ready however early a folder or route is added.
    static Served served;
    return served;
}

struct MimeType {
    const char* extension;
    const char* type;
};
constexpr MimeType kMimeTypes[] = {
    {"htm", "text/html"},   {"html", "text/html"},        {"js", "text/javascript"},
    {"css", "text/css"},    {"json", "application/json"}, {"png", "image/png"},
    {"jpg", "image/jpeg"},  {"jpeg", "image/jpeg"},       {"gif", "image/gif"},
    {"webp", "image/webp"}, {"svg", "image/svg+xml"},     {"txt", "text/plain"},
};

const char* MimeTypeOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot before the last '/' belongs to a folder name: "/a.b/readme" has no extension and gets
    // the general type, while "/a.b/x.JS" is matched without regard to case.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        std::string ext = path.substr(dot + 1);
        for (const MimeType& m : kMimeTypes)
            if (g_ascii_strcasecmp(ext.c_str(), m.extension) == 0)
                return m.type;
    }
    return "application/octet-stream";
}

// Schemes and hosts are equal in any letter case, but the maps compare exactly. Keys are stored as
// the AfxServe functions receive them, so callers must give both in lower case.
void SchemeAndHost(GUri* parsed, std::string* scheme, std::string* host)
{
    *scheme = g_uri_get_scheme(parsed) ? g_uri_get_scheme(parsed) : "";
    *host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
    for (char& c : *scheme)
        c = g_ascii_tolower(c);
    for (char& c : *host)
        c = g_ascii_tolower(c);
}

void Fail(const WebKitApi* api, WebKitURISchemeRequest* request, GIOErrorEnum code,
          const std::string& text)
{
    GError* error = g_error_new_literal(G_IO_ERROR, code, text.c_str());
    api->uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

// The file of the folder that a request names, or "" with *why set.
std::string FileOf(const char* uri, std::string* why)
{
    // The encoded flag keeps escapes in the path, so "%2F" is still visible as an escape when the
    // path is unescaped below and can be refused there.
    GUri* parsed = g_uri_parse(uri ? uri : "", G_URI_FLAGS_ENCODED, nullptr);
    if (!parsed) {
        *why = std::string(uri ? uri : "") + ": not an address";
        return "";
    }
    std::string scheme, host;
    SchemeAndHost(parsed, &scheme, &host);
    // An escaped '/' or NUL in the path would name another file than it shows.
    char* path = g_uri_unescape_string(g_uri_get_path(parsed), "/");
    g_uri_unref(parsed);
    auto it = State().folders.find({scheme, host});
    // The path is null when it holds a refused or malformed escape. The leading '/' is required
    // because folder "/srv/map" joined with "x" would name "/srv/mapx", outside the folder.
    if (!path || it == State().folders.end() || path[0] != '/') {
        *why = std::string(uri) + ": no such file";
        g_free(path);
        return "";
    }
    std::string wanted = it->second + path;
    g_free(path);
    std::string file = AfxFileInFolder(it->second, wanted);
    if (file.empty())
        *why = wanted + ": no such file";
    return file;
}

void Finish(const WebKitApi* api, WebKitURISchemeRequest* request, std::string data,
            const std::string& type)
{
    gsize length = data.size();
    // The stream takes this block over and releases it with g_free, so the data is copied into
    // GLib memory. g_malloc(0) returns null, so an empty answer still gets one byte, while its
    // length stays 0.
    gchar* bytes = static_cast<gchar*>(g_malloc(length ? length : 1));
    if (length)
        memcpy(bytes, data.data(), length);
    GInputStream* stream =
        g_memory_input_stream_new_from_data(bytes, static_cast<gssize>(length), g_free);
    api->uri_scheme_request_finish(request, stream, static_cast<gint64>(length), type.c_str());
    // Drops only our own reference; the bytes live for as long as the stream is held.
    g_object_unref(stream);
}

// A route or a written text answers the address: true when one did (or will).
bool AnswerFromRoute(const WebKitApi* api, WebKitURISchemeRequest* request)
{
    const char* uri = api->uri_scheme_request_get_uri(request);
    GUri* parsed = g_uri_parse(uri ? uri : "", G_URI_FLAGS_ENCODED, nullptr);
    // Not answered here, so OnRequest goes on to FileOf, which reports the bad address.
    if (!parsed)
        return false;
    std::string scheme, host;
    SchemeAndHost(parsed, &scheme, &host);
    std::string path = g_uri_get_path(parsed) ? g_uri_get_path(parsed) : "";
    std::string query = g_uri_get_query(parsed) ? g_uri_get_query(parsed) : "";
    g_uri_unref(parsed);
    Served& s = State();
    // Texts come first, so one hides a route or a folder's file at the same address. The query is
    // no part of the key: "/a.js?v=2" finds the text for "/a.js".
    auto text = s.texts.find({scheme, host + path});
    if (text != s.texts.end()) {
        Finish(api, request, text->second.first, text->second.second);
        return true;
    }
    auto route = s.routes.find({scheme, host});
    if (route == s.routes.end())
        return false;
    // Keeps the request alive after this function returns, since the reply may come much later.
    // The queued step gives the reference back, so a second reply would release it once too often,
    // and a handler that never replies keeps it.
    g_object_ref(request);
    // Called once, from any thread; the browser is answered on the window thread.
    ServedReply reply = [request](ServedAnswer answer) {
        AfxQueueOnWindowThread([request, answer = std::move(answer)]() mutable {
            // The table is looked up when the answer is delivered, not captured with the request.
            // The request is released even when there is no table to answer with.
            const WebKitApi* table = WebKitIfLoaded();
            if (table && answer.ok)
                Finish(table, request, std::move(answer.data), answer.mime_type);
            else if (table)
                Fail(table, request, G_IO_ERROR_FAILED, answer.error);
            g_object_unref(request);
        });
    };
    // The handler gets path and query as one string, still escaped, such as "/tile/3?x=1", and no
    // '?' when the query is empty.
    route->second(query.empty() ? path : path + "?" + query, std::move(reply));
    return true;
}

void OnRequest(WebKitURISchemeRequest* request, gpointer)
{
    const WebKitApi* api = WebKitIfLoaded();
    if (!api)
        return;
    if (AnswerFromRoute(api, request))
        return;
    std::string why;
    std::string file = FileOf(api->uri_scheme_request_get_uri(request), &why);
    if (file.empty()) {
        Fail(api, request, G_IO_ERROR_NOT_FOUND, why);
        return;
    }
    std::string data;
    // Zero counts as a failure just like a negative result; when the reader gives no reason, the
    // file's name and a general text stand in.
    if (AfxReadRegularFile(file, kMaxServedBytes, &data, &why) <= 0) {
        Fail(api, request, G_IO_ERROR_FAILED, why.empty() ? file + ": no such file" : why);
        return;
    }
    Finish(api, request, std::move(data), MimeTypeOf(file));
}
} // namespace

// Without a table nothing is lost: the schemes stay in State, and a later call with a loaded
// library registers them. Only folders and routes are gathered, so a scheme used by texts alone is
// not registered here.
void RegisterServedFolderSchemes(const WebKitApi* api)
{
    if (!api)
        return;
    Served& s = State();
    WebKitWebContext* context = api->web_context_get_default();
    std::set<std::string> schemes;
    for (const auto& entry : s.folders)
        schemes.insert(entry.first.first);
    for (const auto& entry : s.routes)
        schemes.insert(entry.first.first);
    for (const std::string& scheme : schemes) {
        // insert reports false for a scheme registered before, so adding a second host or folder
        // under it does not register it again.
        if (!s.registered.insert(scheme).second)
            continue;
        api->web_context_register_uri_scheme(context, scheme.c_str(), OnRequest, nullptr, nullptr);
        api->security_manager_register_uri_scheme_as_local(
            api->web_context_get_security_manager(context), scheme.c_str());
    }
}

void AfxServeText(const std::string& scheme, const std::string& host, const std::string& relative,
                  const std::string& text, const std::string& mime_type)
{
    // A first write creates an empty entry here, so changed stays false and the cache is left
    // alone. The comparison has to come before the entry is overwritten.
    auto& entry = State().texts[{scheme, host + "/" + relative}];
    bool changed = !entry.first.empty() && entry.first != text;
    entry = {text, mime_type};
    // A page loaded again would otherwise be given the text it had before
    // from the browser's memory.
    const WebKitApi* api = WebKitIfLoaded();
    if (changed && api)
        api->web_context_clear_cache(api->web_context_get_default());
}

void AfxServeRoute(const std::string& scheme, const std::string& host,
                   std::function<void(const std::string& path, ServedReply reply)> handler)
{
    // A second handler for the same scheme and host replaces the first.
    State().routes[{scheme, host}] = std::move(handler);
    RegisterServedFolderSchemes(WebKitIfLoaded());
}

void AfxServeFolder(const std::string& scheme, const std::string& host, const std::string& folder)
{
    // A relative folder is resolved against the current directory now, so a later change of
    // directory does not move it.
    gchar* absolute = g_canonicalize_filename(folder.c_str(), nullptr);
    std::string path = absolute;
    g_free(absolute);
    // The size test keeps the root folder "/" from becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    State().folders[{scheme, host}] = path;
    RegisterServedFolderSchemes(WebKitIfLoaded());
}

std::string AfxServedUri(const std::string& scheme, const std::string& host,
                         const std::string& relative)
{
    // '/' stays as it is and other special characters are escaped: "a b/c?.png" becomes
    // "a%20b/c%3F.png", so the '?' cannot start a query and FileOf gets the same name back.
    gchar* escaped = g_uri_escape_string(relative.c_str(), "/", FALSE);
    std::string uri = scheme + "://" + host + "/" + escaped;
    g_free(escaped);
    return uri;
}
