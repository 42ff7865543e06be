// The file server behind AfxServeFolder: the browser library asks for each
// address of a registered scheme on the window thread, and the answer is the
// file read whole (pages, script libraries and tiles are small).
#include "platform/browser_folders.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/webkit_api.h"

namespace {
// Larger files are refused rather than read into memory whole.
constexpr gsize kMaxServedBytes = 64u << 20;

// Window thread only (the library calls the handler there too).
struct Served {
    std::map<std::pair<std::string, std::string>, std::string> folders;  // (scheme, host) -> folder
    std::set<std::string> registered;                                    // schemes the library knows
};

Served& State()
{
    static Served served;
    return served;
}

struct MimeType {
    const char* extension;
    const char* type;
};
constexpr MimeType kMimeTypes[] = {
    {"htm", "text/html"},       {"html", "text/html"},     {"js", "text/javascript"}, {"css", "text/css"},
    {"json", "application/json"}, {"png", "image/png"},    {"jpg", "image/jpeg"},     {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},       {"webp", "image/webp"},    {"svg", "image/svg+xml"},  {"txt", "text/plain"},
};

const char* MimeTypeOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        std::string ext = path.substr(dot + 1);
        for (const MimeType& m : kMimeTypes)
            if (g_ascii_strcasecmp(ext.c_str(), m.extension) == 0) return m.type;
    }
    return "application/octet-stream";
}

std::string RealPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

void Fail(const WebKitApi* api, WebKitURISchemeRequest* request, GIOErrorEnum code, const std::string& text)
{
    GError* error = g_error_new_literal(G_IO_ERROR, code, text.c_str());
    api->uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

// The file of the folder that a request names, or "" with *why set.
std::string FileOf(const char* uri, std::string* why)
{
    GUri* parsed = g_uri_parse(uri ? uri : "", G_URI_FLAGS_ENCODED, nullptr);
    if (!parsed) {
        *why = std::string(uri ? uri : "") + ": not an address";
        return "";
    }
    std::string scheme = g_uri_get_scheme(parsed) ? g_uri_get_scheme(parsed) : "";
    std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
    // An escaped '/' or NUL in the path would name another file than it shows.
    char* path = g_uri_unescape_string(g_uri_get_path(parsed), "/");
    g_uri_unref(parsed);
    for (char& c : scheme) c = g_ascii_tolower(c);
    for (char& c : host) c = g_ascii_tolower(c);
    auto it = State().folders.find({scheme, host});
    if (!path || it == State().folders.end() || path[0] != '/') {
        *why = std::string(uri) + ": no such file";
        g_free(path);
        return "";
    }
    std::string folder = RealPath(it->second);
    std::string wanted = it->second + path;
    g_free(path);
    std::string file = RealPath(wanted);
    struct stat st;
    if (folder.empty() || file.empty() || stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = wanted + ": no such file";
        return "";
    }
    // A file that only a link leads to lies outside: as far as the folder
    // goes, there is no such file.
    if (file.compare(0, folder.size() + 1, folder + "/") != 0) {
        *why = wanted + ": no such file";
        return "";
    }
    return file;
}

void OnRequest(WebKitURISchemeRequest* request, gpointer)
{
    const WebKitApi* api = WebKitIfLoaded();
    if (!api) return;
    std::string why;
    std::string file = FileOf(api->uri_scheme_request_get_uri(request), &why);
    if (file.empty()) {
        Fail(api, request, G_IO_ERROR_NOT_FOUND, why);
        return;
    }
    gchar* data = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    if (!g_file_get_contents(file.c_str(), &data, &length, &error)) {
        Fail(api, request, G_IO_ERROR_FAILED, file + ": " + (error ? error->message : "cannot be read"));
        if (error) g_error_free(error);
        return;
    }
    if (length > kMaxServedBytes) {
        g_free(data);
        Fail(api, request, G_IO_ERROR_FAILED, file + ": too large");
        return;
    }
    GInputStream* stream = g_memory_input_stream_new_from_data(data, static_cast<gssize>(length), g_free);
    api->uri_scheme_request_finish(request, stream, static_cast<gint64>(length), MimeTypeOf(file));
    g_object_unref(stream);
}
}  // namespace

void RegisterServedFolderSchemes(const WebKitApi* api)
{
    if (!api) return;
    Served& s = State();
    WebKitWebContext* context = api->web_context_get_default();
    for (const auto& entry : s.folders) {
        const std::string& scheme = entry.first.first;
        if (!s.registered.insert(scheme).second) continue;
        api->web_context_register_uri_scheme(context, scheme.c_str(), OnRequest, nullptr, nullptr);
        api->security_manager_register_uri_scheme_as_local(api->web_context_get_security_manager(context),
                                                           scheme.c_str());
    }
}

void AfxServeFolder(const std::string& scheme, const std::string& host, const std::string& folder)
{
    gchar* absolute = g_canonicalize_filename(folder.c_str(), nullptr);
    std::string path = absolute;
    g_free(absolute);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    State().folders[{scheme, host}] = path;
    RegisterServedFolderSchemes(WebKitIfLoaded());
}

std::string AfxServedUri(const std::string& scheme, const std::string& host, const std::string& relative)
{
    gchar* escaped = g_uri_escape_string(relative.c_str(), "/", FALSE);
    std::string uri = scheme + "://" + host + "/" + escaped;
    g_free(escaped);
    return uri;
}
