/*
 * Turns the text that names a tile source into something the rest of the program can act on.
 * Sources come from a key file or a script's deployment setting; their url is then classified, and
 * filled in for one tile as an address or a file path. Kind, folder and tile path all go through
 * the same conversion of file: addresses, so they agree on where a local source lies. Nothing is
 * kept between calls, but classifying may look at the disk.
 */
#include "tiles/tile_source.h"

#include <glib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace
{
bool StartsWith(const std::string& s, const char* prefix)
{
    return s.compare(0, strlen(prefix), prefix) == 0;
}

bool HasPrefixNoCase(const std::string& s, const char* prefix)
{
    return g_ascii_strncasecmp(s.c_str(), prefix, strlen(prefix)) == 0;
}

// A file: address as a local path; anything else as it is.
std::string LocalPath(const std::string& url)
{
    if (!HasPrefixNoCase(url, "file:"))
        return url;
    // Templates hold braces, which a strict parse of the address refuses.
    std::string rest = url.substr(5);
    if (StartsWith(rest, "//")) {
        size_t slash = rest.find('/', 2);
        rest = slash == std::string::npos ? "/" : rest.substr(slash);
    }
    // Null when an escape is malformed; the raw text then serves as the path.
    char* unescaped = g_uri_unescape_string(rest.c_str(), nullptr);
    std::string path = unescaped ? unescaped : rest;
    g_free(unescaped);
    return path;
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as one; a missing path does not.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void Replace(std::string* text, const std::string& what, const std::string& with)
{
    // The search resumes after the inserted text, so a replacement that contains the placeholder
    // cannot loop forever.
    for (size_t at = text->find(what); at != std::string::npos;
         at = text->find(what, at + with.size()))
        text->replace(at, what.size(), with);
}

// The JavaScript string literal that follows `key:` in `script`, unescaped.
bool StringAfter(const std::string& script, const std::string& key, std::string* out)
{
    size_t at = script.find(key + ":");
    if (at == std::string::npos)
        return false;
    size_t quote = script.find_first_of("\"'", at + key.size() + 1);
    if (quote == std::string::npos)
        return false;
    char q = script[quote];
    std::string value;
    for (size_t i = quote + 1; i < script.size(); ++i) {
        char c = script[i];
        if (c == q) {
            *out = value;
            return true;
        }
        // A backslash is dropped and the next character kept as it is, so an escaped quote does
        // not end the literal.
        if (c == '\\' && i + 1 < script.size())
            c = script[++i];
        value += c;
    }
    // The literal never closed: *out keeps its old value.
    return false;
}
} // namespace

TileSourceKind KindOfTileSource(const TileSource& source)
{
    const std::string& url = source.url;
    if (url.empty())
        return TileSourceKind::Outline;
    if (HasPrefixNoCase(url, "http://") || HasPrefixNoCase(url, "https://"))
        return TileSourceKind::Online;
    bool is_file_url = HasPrefixNoCase(url, "file:");
    std::string path = LocalPath(url);
    // Must come before the folder test, which would claim every path with {z}. Only a relative
    // template without file: gets here.
    if (!is_file_url && path[0] != '/' && path.find("{z}") != std::string::npos)
        return TileSourceKind::Page;
    if (path.find("{z}") != std::string::npos || IsDirectory(path))
        return TileSourceKind::Folder;
    // Also the answer for a path that does not exist; opening it later yields the error.
    return TileSourceKind::MBTiles;
}

std::vector<TileSource> LoadTileSources(const std::string& path, std::string* error)
{
    std::vector<TileSource> list;
    GKeyFile* file = g_key_file_new();
    GError* failure = nullptr;
    if (!g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, &failure)) {
        // A missing file just means no sources; *error is left untouched.
        if (error && !g_error_matches(failure, G_FILE_ERROR, G_FILE_ERROR_NOENT))
            *error = path + ": " + failure->message;
        g_error_free(failure);
        g_key_file_free(file);
        return list;
    }
    gsize n = 0;
    gchar** groups = g_key_file_get_groups(file, &n);
    for (gsize i = 0; i < n; ++i) {
        TileSource s;
        s.name = groups[i];
        gchar* url = g_key_file_get_string(file, groups[i], "url", nullptr);
        if (!url)
            url = g_key_file_get_string(file, groups[i], "mbtiles", nullptr);
        if (!url) {
            // Only this group is skipped, so *error can be set although the list returned is not
            // empty.
            if (error)
                *error = path + ": [" + s.name + "] has no url";
            continue;
        }
        s.url = url;
        g_free(url);
        // A path of the user's own may start with ~.
        if (StartsWith(s.url, "~/"))
            s.url = std::string(g_get_home_dir()) + s.url.substr(1);
        if (gchar* text = g_key_file_get_string(file, groups[i], "attribution", nullptr)) {
            s.attribution = text;
            g_free(text);
        }
        if (gchar* text = g_key_file_get_string(file, groups[i], "subdomains", nullptr)) {
            s.subdomains = text;
            g_free(text);
        }
        GError* bad = nullptr;
        int zoom = g_key_file_get_integer(file, groups[i], "max_zoom", &bad);
        // A missing key reads as 0 with an error set, so without the check on bad it would pass
        // for zoom 0. Out of range keeps the default.
        if (!bad && zoom >= 0 && zoom <= 24)
            s.max_zoom = zoom;
        if (bad)
            g_error_free(bad);
        list.push_back(s);
    }
    g_strfreev(groups);
    g_key_file_free(file);
    return list;
}

bool ParseDeploymentSetting(const std::string& script, TileSource* out)
{
    size_t at = script.find("BMAP_DEPLOYMENT");
    if (at == std::string::npos)
        return false;
    // Cuts the search off at the statement's end, so that keys later in the script are not picked
    // up.
    size_t end = script.find("};", at);
    std::string setting =
        script.substr(at, end == std::string::npos ? std::string::npos : end - at);
    TileSource s;
    if (!StringAfter(setting, "tileUrl", &s.url))
        return false;
    // Optional: when absent, the defaults of TileSource stay.
    StringAfter(setting, "tileAttribution", &s.attribution);
    StringAfter(setting, "tileSubdomains", &s.subdomains);
    size_t zoom = setting.find("maxZoom:");
    if (zoom != std::string::npos) {
        // 8 is the length of "maxZoom:". atoi gives 0 for text that is no number, hence z > 0.
        int z = std::atoi(setting.c_str() + zoom + 8);
        if (z > 0 && z <= 24)
            s.max_zoom = z;
    }
    *out = s;
    return true;
}

std::string FillTileTemplate(const std::string& url_template, const std::string& subdomains, int z,
                             int x, int y)
{
    std::string url = url_template;
    Replace(&url, "{z}", std::to_string(z));
    Replace(&url, "{x}", std::to_string(x));
    Replace(&url, "{y}", std::to_string(y));
    // The same tile gets the same subdomain each time, which keeps its url, the cache key, stable:
    // x=5, y=6 with "abc" gives 11 % 3 = 2, so "c". With no subdomains {s} stays, and the modulo
    // by zero is avoided.
    if (!subdomains.empty())
        Replace(
            &url, "{s}",
            std::string(1, subdomains[static_cast<size_t>(std::abs(x + y)) % subdomains.size()]));
    return url;
}

std::string FolderTilePath(const std::string& url, int z, int x, int y)
{
    std::string path = LocalPath(url);
    if (path.find("{z}") == std::string::npos) {
        // A lone "/" is kept, being the root folder.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        path += "/{z}/{x}/{y}.png";
    }
    return FillTileTemplate(path, "", z, x, y);
}

std::string FolderOfTileSource(const std::string& url)
{
    std::string path = LocalPath(url);
    size_t brace = path.find('{');
    if (brace != std::string::npos) {
        // The cut is at the last slash before the brace: "/maps/t{z}/{x}.png" gives "/maps", and a
        // template with no slash there gives ".".
        size_t slash = path.rfind('/', brace);
        path = slash == std::string::npos ? "." : path.substr(0, slash);
    }
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // "/{z}/{x}/{y}.png" leaves an empty string after the cut, which stands for the root.
    return path.empty() ? "/" : path;
}
