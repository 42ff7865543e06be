// Internal to the framework layer: what the widget behind a window is, and
// access to CWnd's private state for the layer's own files. Not for callers
// above platform/.
#pragma once
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/wnd.h"

enum class WidgetKind {
    NoWidget = 0,
    TopLevel, // GtkWindow with a GtkFixed client area
    Picture,  // GtkDrawingArea painted by WM_PAINT; mouse, keys, focus as messages
    Video,    // native GtkDrawingArea painted black; selects no button events
    Label,    // GtkLabel
    Button,   // GtkButton: BN_CLICKED to the parent
    Edit,     // GtkEntry: EN_CHANGE to the parent
    Browser,  // WebKitWebView
    ListBox,  // GtkScrolledWindow over a GtkListBox: LBN_DBLCLK to the parent
};

// The window registry: handles are keys that are never reused.
class WindowRegistry
{
  public:
    static HWND Add(CWnd* wnd);
    static void Remove(HWND hwnd);
    static CWnd* Find(HWND hwnd);
    static void Rebind(HWND hwnd, CWnd* wnd);
};

struct WndAccess {
    static WidgetKind Kind(const CWnd* w) { return static_cast<WidgetKind>(w->kind_); }
    static void SetKind(CWnd* w, WidgetKind k) { w->kind_ = static_cast<int>(k); }
    static GtkWidget* Container(const CWnd* w) { return w->container_; }
    static void SetContainer(CWnd* w, GtkWidget* c) { w->container_ = c; }
    static std::vector<HWND> Children(const CWnd* w) { return w->ChildHandles(); }
    // Top-level geometry as the toolkit reports it.
    static void SetTopLevelGeometry(CWnd* w, const CRect& window, CSize client,
                                    CPoint client_origin);
    static void SetWindowState(CWnd* w, bool iconic, bool zoomed);
    static void SetVisibleFlag(CWnd* w, bool visible);
    // The text an edit box now holds, after the user (or the toolkit) changed it.
    static void SetCachedText(CWnd* w, const std::string& text);
    // Binds a top-level object to its new GtkWindow.
    static void BindTopLevel(CWnd* w, GtkWidget* window, GtkWidget* fixed, const CRect& rect,
                             CSize client, CPoint client_origin);
};

// Connects the widget's toolkit signals to its window's messages, by handle.
void ConnectWindowSignals(GtkWidget* widget, HWND hwnd, WidgetKind kind);
// A new browser view (web_browser.cpp); its signals are connected by
// ConnectWindowSignals with WidgetKind::Browser.
GtkWidget* CreateBrowserWidget();
void ConnectBrowserSignals(GtkWidget* view, HWND hwnd);
// The focus moved to `gained` (or, with gained null, left `lost`): sends
// WM_KILLFOCUS / WM_SETFOCUS when it changes what the layer knew.
void NoteFocusChange(HWND gained, HWND lost);
// Records a key going down or up (any top-level's key events pass here first),
// and the Shift, Control and Alt state the event carries.
void NoteKeyEvent(const GdkEventKey* event, bool down);
// Sends WM_KEYDOWN to w; false when the key reached default processing that
// leaves it to the toolkit (see CWnd::DefWindowProc). Window thread.
bool SendKeyDown(CWnd* w, UINT vk, LPARAM lp);
// Applies text to the widget of a window (window thread).
void ApplyWidgetText(CWnd* w, const std::string& text);
// Makes a label show its whole text within width pixels: the font's
// condensed face first, then a smaller size, as far as needed; the natural
// font when the text fits. Window thread (wnd_label.cpp).
void FitLabelText(GtkWidget* label, int width);
// Fits the label again after its style (font) changed.
void ConnectLabelSignals(GtkWidget* label, HWND hwnd);
