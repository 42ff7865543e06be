// What window tests wait on instead of a fixed time: the toolkit placing a
// dialog's controls where the framework keeps their rectangles, and one whole
// frame of a window, drawn and on the X server. Window thread.
#pragma once
#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <string>

#include "platform/window_thread.h"
#include "platform/wnd.h"

namespace wayloom_test
{

// Whether the toolkit has given the control's widget the rectangle the
// framework keeps for it, in its parent's client area. A hidden control has
// no place to be in.
inline bool PlacedAtItsRect(const CWnd* control)
{
    GtkWidget* w = control ? control->GetWidget() : nullptr;
    if (!w || !gtk_widget_get_visible(w))
        return true;
    GtkWidget* area = gtk_widget_get_parent(w);
    const CWnd* parent = control->GetParent();
    if (!area || !parent)
        return false;
    CRect r;
    control->GetWindowRect(&r);
    parent->ScreenToClient(&r);
    int x = 0, y = 0;
    if (!gtk_widget_translate_coordinates(w, area, 0, 0, &x, &y))
        return false;
    return x == r.left && y == r.top && gtk_widget_get_allocated_width(w) == r.Width() &&
           gtk_widget_get_allocated_height(w) == r.Height();
}

// Whether the toolkit has laid the dialog out as the framework says: its
// client area at the client size and on the screen while the dialog is
// shown, every shown control at its rectangle.
inline bool LaidOutAsTheFrameworkSays(const CWnd* dialog)
{
    GtkWidget* first = nullptr;
    for (HWND h : dialog->ChildHandles()) {
        const CWnd* c = CWnd::FromHandle(h);
        if (!c)
            continue;
        if (!PlacedAtItsRect(c))
            return false;
        if (!first && c->GetWidget())
            first = c->GetWidget();
    }
    GtkWidget* area = first ? gtk_widget_get_parent(first) : nullptr;
    if (!area)
        return false;
    CRect client;
    dialog->GetClientRect(&client);
    if (dialog->IsWindowVisible() && !gtk_widget_get_mapped(area))
        return false;
    return gtk_widget_get_allocated_width(area) == client.Width() &&
           gtk_widget_get_allocated_height(area) == client.Height();
}

// The shown controls the toolkit has not placed at their rectangles, for a
// failure message: "id: rect x,y wxh, toolkit x,y wxh; ...".
inline std::string LayoutDifferences(const CWnd* dialog)
{
    std::string out;
    for (HWND h : dialog->ChildHandles()) {
        const CWnd* c = CWnd::FromHandle(h);
        if (!c || PlacedAtItsRect(c))
            continue;
        CRect r;
        c->GetWindowRect(&r);
        dialog->ScreenToClient(&r);
        GtkWidget* w = c->GetWidget();
        int x = 0, y = 0;
        if (GtkWidget* area = gtk_widget_get_parent(w))
            gtk_widget_translate_coordinates(w, area, 0, 0, &x, &y);
        out += std::to_string(c->GetDlgCtrlID()) + ": rect " + std::to_string(r.left) + "," +
               std::to_string(r.top) + " " + std::to_string(r.Width()) + "x" +
               std::to_string(r.Height()) + ", toolkit " + std::to_string(x) + "," +
               std::to_string(y) + " " + std::to_string(gtk_widget_get_allocated_width(w)) + "x" +
               std::to_string(gtk_widget_get_allocated_height(w)) + "; ";
    }
    return out;
}

// Runs the main loop until the dialog is laid out as the framework says; the
// windows made for it are then on the X server, for other clients too.
inline bool WaitLaidOut(const CWnd* dialog, int timeout_ms = 8000)
{
    bool done =
        PumpMessagesUntil([dialog] { return LaidOutAsTheFrameworkSays(dialog); }, timeout_ms);
    if (GdkDisplay* display = gdk_display_get_default())
        gdk_display_sync(display);
    return done;
}

// Runs the main loop until the window of widget has been through one whole
// frame begun after this call (every size change and redraw queued before it
// done, or the frame held until the window's pending configuration came back)
// and what it drew is on the X server. False after timeout_ms without one.
inline bool WaitForFrame(GtkWidget* widget, int timeout_ms = 8000)
{
    GdkFrameClock* clock = widget ? gtk_widget_get_frame_clock(widget) : nullptr;
    if (!clock)
        return false;
    int frames = 0;
    void (*count)(int*) = [](int* n) { ++*n; };
    gulong id = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(count), &frames);
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
    bool done = PumpMessagesUntil([&] { return frames > 0; }, timeout_ms);
    g_signal_handler_disconnect(clock, id);
    gdk_display_sync(gtk_widget_get_display(widget));
    return done;
}

} // namespace wayloom_test
