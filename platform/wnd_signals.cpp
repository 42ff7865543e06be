// Toolkit signals of a control widget turned into its window's messages. Every
// handler finds the window by handle at the time of the event, so a widget
// whose object has been rebound (data exchange) or destroyed is safe.
#include <gtk/gtk.h>

#include "platform/list_box_widget.h"
#include "platform/wnd_internal.h"

namespace
{
CWnd* WindowOf(gpointer data)
{
    return CWnd::FromHandle(static_cast<HWND>(data));
}

UINT MouseFlags(guint state)
{
    UINT f = 0;
    if (state & GDK_BUTTON1_MASK)
        f |= MK_LBUTTON;
    if (state & GDK_BUTTON2_MASK)
        f |= MK_MBUTTON;
    if (state & GDK_BUTTON3_MASK)
        f |= MK_RBUTTON;
    if (state & GDK_SHIFT_MASK)
        f |= MK_SHIFT;
    if (state & GDK_CONTROL_MASK)
        f |= MK_CONTROL;
    return f;
}

LPARAM PointParam(double x, double y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)),
                      static_cast<WORD>(static_cast<SHORT>(y)));
}

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data)
{
    CWnd* w = WindowOf(data);
    if (!w)
        return FALSE;
    cairo_t* saved = w->PaintContext();
    w->SetPaintContext(cr);
    w->WindowProc(WM_PAINT, 0, 0);
    if (CWnd::FromHandle(static_cast<HWND>(data)) == w)
        w->SetPaintContext(saved);
    return FALSE;
}

gboolean OnButtonPress(GtkWidget*, GdkEventButton* e, gpointer data)
{
    if (e->type != GDK_BUTTON_PRESS || e->button != 1)
        return FALSE;
    CWnd* w = WindowOf(data);
    if (!w)
        return FALSE;
    // The button is down now; the state field tells how it was before.
    w->WindowProc(WM_LBUTTONDOWN, MouseFlags(e->state) | MK_LBUTTON, PointParam(e->x, e->y));
    return TRUE;
}

gboolean OnButtonRelease(GtkWidget*, GdkEventButton* e, gpointer data)
{
    if (e->button != 1)
        return FALSE;
    CWnd* w = WindowOf(data);
    if (!w)
        return FALSE;
    w->WindowProc(WM_LBUTTONUP, MouseFlags(e->state) & ~MK_LBUTTON, PointParam(e->x, e->y));
    return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer data)
{
    CWnd* w = WindowOf(data);
    if (!w)
        return FALSE;
    w->WindowProc(WM_MOUSEMOVE, MouseFlags(e->state), PointParam(e->x, e->y));
    return TRUE;
}

// The pointer coming in is a move to where it came in, as on Windows (a jump
// onto the control may bring no motion event of its own).
gboolean OnEnter(GtkWidget*, GdkEventCrossing* e, gpointer data)
{
    if (e->mode != GDK_CROSSING_NORMAL)
        return FALSE;
    CWnd* w = WindowOf(data);
    if (!w)
        return FALSE;
    w->WindowProc(WM_MOUSEMOVE, MouseFlags(e->state), PointParam(e->x, e->y));
    return FALSE;
}

gboolean OnLeave(GtkWidget*, GdkEventCrossing* e, gpointer data)
{
    // A grab's start is no leaving; its end with the pointer outside is.
    if (e->mode != GDK_CROSSING_NORMAL && e->mode != GDK_CROSSING_UNGRAB)
        return FALSE;
    CWnd* w = WindowOf(data);
    if (!w)
        return FALSE;
    w->WindowProc(WM_MOUSELEAVE, 0, 0);
    return FALSE;
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* e, gpointer data)
{
    CWnd* w = WindowOf(data);
    UINT vk = VirtualKeyFromKeyval(e->keyval);
    if (!w || !vk)
        return FALSE;
    UINT code = static_cast<UINT>(w->WindowProc(WM_GETDLGCODE, vk, 0));
    bool arrow = vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN;
    // Tab, Enter and Escape belong to the dialog unless the control asks for
    // them; arrows only when the control wants arrows.
    if ((vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE) && !(code & DLGC_WANTALLKEYS))
        return FALSE;
    if (arrow && !(code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)))
        return FALSE;
    w->WindowProc(WM_KEYDOWN, vk, MAKELPARAM(1, static_cast<WORD>(e->hardware_keycode)));
    return TRUE;
}

// A video child has no keys of its own: each key goes to it as WM_KEYDOWN,
// which its default processing passes on to the dialog; a key nobody takes
// gets the toolkit's own handling. Tab, Enter and Escape stay with the dialog.
gboolean OnVideoKeyPress(GtkWidget*, GdkEventKey* e, gpointer data)
{
    CWnd* w = WindowOf(data);
    UINT vk = VirtualKeyFromKeyval(e->keyval);
    if (!w || !vk || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE)
        return FALSE;
    NoteKeyEvent(e, true); // the dialog has seen it already, unless it came here straight
    return SendKeyDown(w, vk, MAKELPARAM(1, static_cast<WORD>(e->hardware_keycode))) ? TRUE : FALSE;
}

gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer data)
{
    NoteFocusChange(static_cast<HWND>(data), nullptr);
    return FALSE;
}

gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer data)
{
    NoteFocusChange(nullptr, static_cast<HWND>(data));
    return FALSE;
}

void SendCommand(gpointer data, WORD code)
{
    CWnd* w = WindowOf(data);
    if (!w || !w->GetParent())
        return;
    w->GetParent()->WindowProc(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->GetDlgCtrlID()), code),
                               reinterpret_cast<LPARAM>(w->GetSafeHwnd()));
}

void OnClicked(GtkButton* button, gpointer data)
{
    // A check box the program sets (CButton::SetCheck) is not clicked.
    if (g_object_get_data(G_OBJECT(button), "wayloom-setting"))
        return;
    SendCommand(data, BN_CLICKED);
}

void OnEntryChanged(GtkEditable* editable, gpointer data)
{
    CWnd* w = WindowOf(data);
    if (!w)
        return;
    WndAccess::SetCachedText(w, gtk_entry_get_text(GTK_ENTRY(editable)));
    SendCommand(data, EN_CHANGE);
}
} // namespace

void ConnectWindowSignals(GtkWidget* widget, HWND hwnd, WidgetKind kind)
{
    gpointer data = hwnd;
    g_object_set_data(G_OBJECT(widget), "afx-hwnd", hwnd);
    switch (kind) {
    case WidgetKind::Picture:
        gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                          GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK |
                                          GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK |
                                          GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
        gtk_widget_set_can_focus(widget, TRUE);
        g_signal_connect(widget, "draw", G_CALLBACK(OnDraw), data);
        g_signal_connect(widget, "button-press-event", G_CALLBACK(OnButtonPress), data);
        g_signal_connect(widget, "button-release-event", G_CALLBACK(OnButtonRelease), data);
        g_signal_connect(widget, "motion-notify-event", G_CALLBACK(OnMotion), data);
        g_signal_connect(widget, "enter-notify-event", G_CALLBACK(OnEnter), data);
        g_signal_connect(widget, "leave-notify-event", G_CALLBACK(OnLeave), data);
        g_signal_connect(widget, "key-press-event", G_CALLBACK(OnKeyPress), data);
        g_signal_connect(widget, "focus-in-event", G_CALLBACK(OnFocusIn), data);
        g_signal_connect(widget, "focus-out-event", G_CALLBACK(OnFocusOut), data);
        break;
    case WidgetKind::Video:
        // Painting and keys only: the renderer that draws here selects the
        // mouse buttons on this native window itself, and X lets one client
        // do so. It takes the keyboard focus.
        gtk_widget_add_events(widget, GDK_KEY_PRESS_MASK | GDK_FOCUS_CHANGE_MASK);
        gtk_widget_set_can_focus(widget, TRUE);
        g_signal_connect(widget, "draw", G_CALLBACK(OnDraw), data);
        g_signal_connect(widget, "key-press-event", G_CALLBACK(OnVideoKeyPress), data);
        break;
    case WidgetKind::Label:
        ConnectLabelSignals(widget, hwnd);
        break;
    case WidgetKind::Button:
        g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), data);
        break;
    case WidgetKind::Edit:
        g_signal_connect(widget, "changed", G_CALLBACK(OnEntryChanged), data);
        break;
    case WidgetKind::Browser:
        ConnectBrowserSignals(widget, hwnd);
        break;
    case WidgetKind::ListBox:
        ConnectListBoxSignals(widget, hwnd);
        break;
    case WidgetKind::TopLevel:
        // The dialog's client area: its WM_PAINT draws under the children.
        g_signal_connect(widget, "draw", G_CALLBACK(OnDraw), data);
        break;
    default:
        break;
    }
}
