// The menu "地图来源": one item per tile source and the built-in outline, the
// chosen one marked. A choice is remembered and shown at once: on the map
// page shown, in place (its trace stays); else the map page is shown with it
// (or the offline page, when the new source needs the network and the
// network is down).
#include <string>
#include <utility>
#include <vector>

#include "map_tiles.h"
#include "platform/network_state.h"
#include "resource.h"
#include "wayloom_dlg.h"

void CWayloomDlg::UpdateTileSourceMenu()
{
    std::vector<MenuEntry> items;
    std::vector<std::string> names = MapTileSourceNames();
    int chosen = ChosenMapTileSource();
    for (size_t i = 0; i < names.size() && i <= ID_TILE_SOURCE_LAST - ID_TILE_SOURCE_FIRST; ++i)
        items.push_back({static_cast<UINT>(ID_TILE_SOURCE_FIRST + i),
                         (static_cast<int>(i) == chosen ? "✓ " : "    ") + names[i]});
    SetMenuItems(ID_TILE_SOURCE_MENU, items);
}

void CWayloomDlg::OnTileSource(UINT id)
{
    if (!ChooseMapTileSource(static_cast<int>(id - ID_TILE_SOURCE_FIRST)))
        return;
    UpdateTileSourceMenu();
    int now = !MapNeedsNetwork() || IsNetworkAlive(nullptr) ? 1 : 0;
    network_state.store(now);
    // The map page shown takes the new tiles in place, so the trace drawn
    // so far stays; any other page is replaced by the map page or, when the
    // source needs the network and it is down, the offline page.
    std::vector<std::string> arguments;
    if (now == 1 && map_page_shown && trace_view.Page().IsBound() &&
        ChosenTileSourceArguments(&arguments)) {
        trace_view.QueueTileSource(std::move(arguments));
        trace_view.Send();
    } else if (now == 1) {
        ShowMapPage();
    } else {
        ShowOfflinePage();
    }
    FocusVideoArea();
}
