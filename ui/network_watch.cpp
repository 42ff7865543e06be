// The network watcher: asks the system every 10 s whether a network is up and
// has the window thread show the map page or the offline page when the
// answer changes. With a source that needs no network (a local one, the
// outline) the map counts as online. Ended at exit through
// watch_wakeup, without waiting out its pause.
#include "network_watch.h"

#include <atomic>

#include "map_tiles.h"
#include "platform/network_state.h"
#include "resource.h"
#include "wayloom_dlg.h"

namespace
{
std::atomic<int> poll_interval_ms{10000};
}

void SetNetworkPollInterval(int ms)
{
    poll_interval_ms.store(ms > 0 ? ms : 10000);
}

UINT CWayloomDlg::NetworkWatchThread(LPVOID param)
{
    auto* dlg = static_cast<CWayloomDlg*>(param);
    while (dlg->watch_running.load()) {
        // A source that needs no network shows its map whatever the network does.
        int now = !MapNeedsNetwork() || IsNetworkAlive(nullptr) ? 1 : 0;
        if (now != dlg->network_state.load()) {
            dlg->network_state.store(now);
            // The browser belongs to the window thread; do not wait for it.
            dlg->PostMessage(WM_SHOW_NETWORK_PAGE, static_cast<WPARAM>(now), 0);
        }
        dlg->watch_wakeup.Wait(poll_interval_ms.load());
    }
    return 0;
}
