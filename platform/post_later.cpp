/*
 * Keeps a message in a heap record until a GLib timeout posts it once.
 */
#include "platform/post_later.h"

#include <glib.h>

namespace
{
struct LaterMessage {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

gboolean PostNow(gpointer data)
{
    const auto* m = static_cast<const LaterMessage*>(data);
    PostMessage(m->hwnd, m->msg, m->wp, m->lp);
    return G_SOURCE_REMOVE;
}

void FreeLater(gpointer data)
{
    delete static_cast<LaterMessage*>(data);
}
} // namespace

void AfxPostMessageLater(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, unsigned delay_ms)
{
    // The source owns the record: GLib calls FreeLater when the source is removed, so PostNow must
    // not delete it.
    g_timeout_add_full(G_PRIORITY_DEFAULT, delay_ms, PostNow, new LaterMessage{hwnd, msg, wp, lp},
                       FreeLater);
}
