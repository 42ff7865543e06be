/*
 * Keeps the list of tile sources and the chosen one, and passes each choice on to the tile service
 * and to the map page. SetupMapTiles fills the list and picks an entry; ChooseMapTileSource
 * changes the pick later. Both end in Apply, which raises the generation number, sets the
 * service's source and publishes a new tilesource.js. The page's tile requests then come back
 * through ServeTile to the same service. The shared state has no lock; only the network flag is
 * atomic.
 */
#include "map_tiles.h"

#include <glib.h>

#include <atomic>
#include <cstdio>

#include "map_pages.h"
#include "platform/browser_folders.h"
#include "platform/folder_file.h"
#include "platform/profile.h"
#include "platform/script_string.h"
#include "platform/translate.h"
#include "tiles/tile_cache.h"
#include "tiles/tile_service.h"

namespace
{
constexpr const char* kScheme = "wayloom";
constexpr const char* kTileHost = "tiles";
// The same scheme and host under which map_view.cpp serves the pages, so tilesource.js appears
// beside them.
constexpr const char* kPageHost = "res";
constexpr const char* kSection = "Map";
constexpr const char* kEntry = "TileSource";
// Remembered for the built-in outline (a name no key file group can have).
constexpr const char* kOutlineEntry = "[outline]";

struct Sources {
    std::string command_line;     // path given by --tiles
    std::vector<TileSource> list; // without the outline
    int chosen = 0;               // index into list; list.size() is the outline
    unsigned generation = 0; // changes with every choice, so no tile of an earlier source is reused
    bool route_served = false;
};

Sources& State()
{
    static Sources s;
    return s;
}

// Kept apart from Sources because MapNeedsNetwork may be called from any thread. It reads true
// until the first Apply.
std::atomic<bool> needs_network{true};

// Names a source after its host, keeping a port if there is one. An address without "://" is
// returned whole.
std::string HostOf(const std::string& url)
{
    size_t start = url.find("://");
    if (start == std::string::npos)
        return url;
    start += 3;
    size_t end = url.find('/', start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A page's script, read as the browser reads the pages' files: a FIFO or a
// huge file in its place gives "" instead of holding the window.
std::string ReadPageScript(const std::string& path)
{
    // 64 MiB, that is 67,108,864 bytes.
    constexpr size_t kMostScriptBytes = 64u << 20;
    std::string text, error;
    if (AfxReadRegularFile(path, kMostScriptBytes, &text, &error) < 0)
        std::fprintf(stderr, "wayloom: map sources: %s\n", error.c_str());
    return text;
}

// Returns a copy. An index equal to the list's size, which is also the case of index 0 in an empty
// list, gives a source that has a name and nothing else set: the outline.
TileSource Chosen()
{
    Sources& s = State();
    if (s.chosen >= 0 && static_cast<size_t>(s.chosen) < s.list.size())
        return s.list[s.chosen];
    TileSource outline;
    outline.name = AfxTranslate("内置轮廓");
    return outline;
}

// Has to follow each change of the list or of the chosen index; until then the service, the script
// and the network flag still describe the earlier source.
void Apply()
{
    Sources& s = State();
    TileSource source = Chosen();
    ++s.generation;
    // Only a tile service needs the network: the outline, a local file or
    // folder and the page's own (relative) tiles show without it.
    TileSourceKind kind = KindOfTileSource(source);
    needs_network.store(kind == TileSourceKind::Online);
    MapTileService().SetSource(source);
    // Replaces the script for pages loaded from now on. It carries the same generation number that
    // ChosenTileSourceArguments gives to a page already shown.
    AfxServeText(kScheme, kPageHost, "tilesource.js", TileSourceScript(source, s.generation),
                 "text/javascript");
}

void ServeTile(const std::string& path, ServedReply reply)
{
    int z, x, y;
    // A path that names no tile is answered at once and never reaches the service.
    if (!TileService::ParseTilePath(path, &z, &x, &y)) {
        reply(ServedAnswer{false, "", "", path + ": no such tile"});
        return;
    }
    // The callback holds its own copy of reply, so it can still answer after this function has
    // returned.
    MapTileService().Request(z, x, y, [reply](TileReply tile) {
        reply(ServedAnswer{tile.ok, std::move(tile.data), tile.mime, tile.error});
    });
}
} // namespace

TileService& MapTileService()
{
    static TileService service;
    return service;
}

void SetCommandLineTileSource(const std::string& path)
{
    if (path.empty()) {
        State().command_line.clear();
        return;
    }
    // Made absolute against the current directory of this moment, so a later change of directory
    // does not matter. GLib allocates the result, hence the g_free.
    gchar* absolute = g_canonicalize_filename(path.c_str(), nullptr);
    State().command_line = absolute;
    g_free(absolute);
}

std::string MapSourcesPath()
{
    std::string settings = AfxProfilePath();
    // Keeps the settings path up to and including its last slash. Without a slash, rfind gives
    // npos, npos + 1 wraps to 0, and the result is plain "maps.ini".
    return settings.substr(0, settings.rfind('/') + 1) + "maps.ini";
}

void SetupMapTiles()
{
    Sources& s = State();
    std::string error;
    // Replaces the whole list, so the command line entry inserted below does not pile up when this
    // runs again.
    s.list = LoadTileSources(MapSourcesPath(), &error);
    if (!error.empty())
        std::fprintf(stderr, "wayloom: map sources: %s\n", error.c_str());
    if (s.list.empty()) {
        // The map library's own setting, as it is deployed.
        TileSource page;
        // An outline setting is not added, as the outline already has its place after the last
        // entry.
        if (ParseDeploymentSetting(ReadPageScript(FindMapPage("getscript.htm")), &page) &&
            KindOfTileSource(page) != TileSourceKind::Outline) {
            page.name = HostOf(page.url);
            s.list.push_back(page);
        }
    }
    std::string remembered = AfxGetProfileString(kSection, kEntry, "");
    s.chosen = 0;
    // The command line comes before the remembered choice and is not written to the settings here,
    // so the next run without it finds the earlier choice again.
    if (!s.command_line.empty()) {
        TileSource given;
        gchar* base = g_path_get_basename(s.command_line.c_str());
        given.name = base;
        g_free(base);
        given.url = s.command_line;
        given.attribution = "";
        s.list.insert(s.list.begin(), given);
    } else if (remembered == kOutlineEntry) {
        // One past the last source: with three sources the outline is index 3.
        s.chosen = static_cast<int>(s.list.size());
    } else {
        // A name no longer in the list leaves index 0, the first source. When several sources
        // share the name, the last one wins.
        for (size_t i = 0; i < s.list.size(); ++i)
            if (s.list[i].name == remembered)
                s.chosen = static_cast<int>(i);
    }
    std::string cache = DefaultTileCachePath();
    // The setting counts in MB, so the default in bytes is shifted down by 20 bits.
    int cache_mb =
        AfxGetProfileInt(kSection, "TileCacheMB", static_cast<int>(kDefaultTileCacheBytes >> 20));
    // Zero or less passes an empty cache path. The widening comes before the shift because 2048 MB
    // is already 2^31 bytes, too much for a 32-bit int.
    MapTileService().SetCache(cache_mb > 0 ? cache : "", int64_t(cache_mb) << 20);
    // Registered once, even if the list is read again: ServeTile asks the service at each request
    // and so follows later choices.
    if (!s.route_served) {
        AfxServeRoute(kScheme, kTileHost, ServeTile);
        s.route_served = true;
    }
    Apply();
}

std::vector<std::string> MapTileSourceNames()
{
    std::vector<std::string> names;
    for (const TileSource& source : State().list)
        names.push_back(source.name);
    names.push_back(AfxTranslate("内置轮廓"));
    return names;
}

int ChosenMapTileSource()
{
    return State().chosen;
}

bool ChooseMapTileSource(int index)
{
    Sources& s = State();
    // The index equal to the list's size is valid and means the outline. The negative test comes
    // first, as the cast would turn -1 into a huge number.
    if (index < 0 || static_cast<size_t>(index) > s.list.size())
        return false;
    s.chosen = index;
    bool outline = static_cast<size_t>(index) == s.list.size();
    // Remembered by name, not by index, so the choice survives a reordered maps.ini. The list is
    // indexed only when the choice is not the outline.
    AfxWriteProfileString(kSection, kEntry, outline ? kOutlineEntry : s.list[index].name.c_str());
    Apply();
    return true;
}

TileSource ChosenTileSource()
{
    return Chosen();
}

bool MapNeedsNetwork()
{
    return needs_network.load();
}

namespace
{
// The page's tile address of a source other than the page's own: "" for
// the outline, else the program's tile route of this choice.
std::string PageTileUrl(TileSourceKind kind, unsigned generation)
{
    if (kind == TileSourceKind::Outline)
        return "";
    // The braces stay in the address as placeholders. After the second Apply it ends in ?s=2, so
    // it differs from that of the first.
    return std::string(kScheme) + "://" + kTileHost +
           "/{z}/{x}/{y}?s=" + std::to_string(generation);
}
} // namespace

bool ChosenTileSourceArguments(std::vector<std::string>* arguments)
{
    TileSource source = Chosen();
    TileSourceKind kind = KindOfTileSource(source);
    // The caller's vector is left untouched in this case.
    if (kind == TileSourceKind::Page)
        return false;
    *arguments = {PageTileUrl(kind, State().generation), source.attribution,
                  std::to_string(source.max_zoom)};
    return true;
}

std::string TileSourceScript(const TileSource& source, unsigned generation)
{
    std::string script = "// Written by the program: the tile source chosen in its menu.\n";
    TileSourceKind kind = KindOfTileSource(source);
    // Only comment lines, so the tile setting the map library already has stays in force.
    if (kind == TileSourceKind::Page)
        return script + "// The page's own setting.\n";
    std::string url = PageTileUrl(kind, generation);
    // ScriptString turns the text into a script literal, so quotes in a source's credits cannot
    // end the statement early.
    script += "BMAP_DEPLOYMENT.tileUrl = " + ScriptString(url) + ";\n";
    script += "BMAP_DEPLOYMENT.tileAttribution = " + ScriptString(source.attribution) + ";\n";
    script += "BMAP_DEPLOYMENT.maxZoom = " + std::to_string(source.max_zoom) + ";\n";
    return script;
}
