// The map's tile sources: the list the menu "地图来源" offers (the sources of
// $XDG_CONFIG_HOME/wayloom/maps.ini, or the map library's own tile setting
// when that file lists none, then the built-in outline), the one chosen
// (--tiles for this run, else the one remembered in the settings), and the
// tiles of that source served to the map page at wayloom://tiles/{z}/{x}/{y}
// through the tile service's workers. The page learns the source from
// wayloom://res/tilesource.js, which it loads after the map library.
//
// Threads: the window thread, except MapNeedsNetwork (any thread).
#pragma once
#include <string>
#include <vector>

#include "tiles/tile_source.h"

class TileService;

// The source the command line gave (an MBTiles file or a tile folder), for
// this run only; "" none. Before SetupMapTiles.
void SetCommandLineTileSource(const std::string& path);

// Reads the list, chooses the source and serves its tiles. Before the first
// map page is shown; again to read the list anew.
void SetupMapTiles();

// The menu's texts, in order: the sources, then the built-in outline.
std::vector<std::string> MapTileSourceNames();
int ChosenMapTileSource();
// Chooses entry `index` of the menu and remembers it. false when out of range.
bool ChooseMapTileSource(int index);
TileSource ChosenTileSource();

// False unless the chosen source is a tile service: the outline, an MBTiles
// file and a tile folder need no network. Any thread.
bool MapNeedsNetwork();

// $XDG_CONFIG_HOME/wayloom/maps.ini
std::string MapSourcesPath();

// The chosen source as the arguments of the map page's setTileSource (tile
// address, credits, deepest level), which changes the tiles of a page
// already shown; false for the page's own setting, which needs the page
// loaded anew. After ChooseMapTileSource.
bool ChosenTileSourceArguments(std::vector<std::string>* arguments);

// The script the map page loads to learn the chosen source.
std::string TileSourceScript(const TileSource& source, unsigned generation);

TileService& MapTileService();
