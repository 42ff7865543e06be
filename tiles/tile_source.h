// A source of map tiles and the list of them the user keeps in maps.ini
// (a GLib key file, one group per source):
//
//   [OpenStreetMap]
//   url=https://tile.openstreetmap.org/{z}/{x}/{y}.png
//   attribution=&copy; OpenStreetMap contributors
//   max_zoom=19
//
// url is an http(s) template with {z}, {x}, {y} (and {s} for a subdomain of
// `subdomains`), an MBTiles file, a folder of {z}/{x}/{y}.png tiles, or a
// file: template of such a folder. Pure functions and file reads; any thread.
#pragma once
#include <string>
#include <vector>

enum class TileSourceKind {
    Outline, // no tiles: the map's built-in world outline alone
    MBTiles, // an MBTiles file (SQLite), read locally
    Folder,  // a folder of {z}/{x}/{y}.png files
    Online,  // an http(s) tile service
    Page,    // a template the page resolves itself (a folder inside res/)
};

struct TileSource {
    std::string name;
    std::string url;
    std::string attribution; // HTML shown in the map's corner
    int max_zoom = 19;       // the deepest level the tiles exist for
    std::string subdomains = "abc";
};

TileSourceKind KindOfTileSource(const TileSource& source);

// The sources listed in the key file at `path`, in its order; empty (with
// *error set when the file exists but cannot be read) when it lists none.
std::vector<TileSource> LoadTileSources(const std::string& path, std::string* error);

// The tile setting of the map library (the BMAP_DEPLOYMENT statement at the
// start of getscript.htm): false when `script` holds none.
bool ParseDeploymentSetting(const std::string& script, TileSource* out);

// The template filled in for one tile; {s} takes a subdomain chosen by the tile.
std::string FillTileTemplate(const std::string& url_template, const std::string& subdomains, int z,
                             int x, int y);

// The file of one tile of a folder source (a folder or a file: template).
std::string FolderTilePath(const std::string& url, int z, int x, int y);
// The folder that every tile of a folder source lies in: the folder itself,
// or, for a template, the folder that holds its first placeholder ({z}, say).
std::string FolderOfTileSource(const std::string& url);
