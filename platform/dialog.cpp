// Dialogs over GTK: a GtkWindow holding an optional menu bar and a GtkFixed
// client area in which every control of the template sits at its pixel
// rectangle. The layer keeps each window's rectangle itself, so geometry
// calls answer at once and the same way before and after the toolkit has
// laid the window out.
#include "platform/dialog.h"
#include "platform/list_box_widget.h"
#include "platform/translate.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <map>
#include <mutex>

#include "platform/app.h"
#include "platform/gdi/icon.h"
#include "platform/window_thread.h"
#include "platform/wnd_internal.h"

// ---- resources ------------------------------------------------------------------
namespace
{
// An icon: the picture the drawing layer draws, and the toolkit's copy of it
// for the window frame.
struct IconResource : IconPicture {
    GdkPixbuf* pixbuf = nullptr;
};

// Guarded by resource_lock: the registered templates, menus and icons.
std::mutex resource_lock;
std::map<UINT, DialogTemplate> dialog_templates;
std::map<UINT, std::vector<MenuPopupTemplate>> menus;
// Live for the process, like icon handles: the table itself is never destroyed,
// so the icons stay reachable to the end (no leak report at exit).
std::map<UINT, IconResource*>& icons = *new std::map<UINT, IconResource*>;
} // namespace

void RegisterDialogTemplate(UINT id, DialogTemplate tmpl)
{
    std::lock_guard<std::mutex> lock(resource_lock);
    dialog_templates[id] = std::move(tmpl);
}

void RegisterMenu(UINT id, std::vector<MenuPopupTemplate> popups)
{
    std::lock_guard<std::mutex> lock(resource_lock);
    menus[id] = std::move(popups);
}

void RegisterIcon(UINT id, int width, int height, std::vector<COLORREF> pixels)
{
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return;
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    if (!pb)
        return;
    guchar* data = gdk_pixbuf_get_pixels(pb);
    int stride = gdk_pixbuf_get_rowstride(pb);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            COLORREF c = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
                                static_cast<size_t>(x)];
            guchar* p = data + y * stride + x * 4;
            p[0] = GetRValue(c);
            p[1] = GetGValue(c);
            p[2] = GetBValue(c);
            p[3] = 255;
        }
    }
    std::lock_guard<std::mutex> lock(resource_lock);
    auto it = icons.find(id);
    if (it != icons.end()) {
        // The old handle may still be in use: keep it, swap its picture.
        g_object_unref(it->second->pixbuf);
        it->second->pixbuf = pb;
    } else {
        it = icons.emplace(id, new IconResource).first;
        it->second->pixbuf = pb;
    }
    it->second->width = width;
    it->second->height = height;
    it->second->pixels = std::move(pixels);
}

HICON LoadIconResource(UINT id)
{
    std::lock_guard<std::mutex> lock(resource_lock);
    auto it = icons.find(id);
    return it == icons.end() ? nullptr : IconHandle(it->second);
}

CSize DialogBaseUnits(const char* font_face, int font_points)
{
    // "MS Shell Dlg" and friends name the desktop's dialog font.
    std::string face = font_face ? font_face : "";
    if (face.empty() || face.rfind("MS ", 0) == 0 || face == "System")
        face = "Sans";
    PangoFontMap* fm = pango_cairo_font_map_get_default();
    PangoContext* ctx = pango_font_map_create_context(fm);
    pango_cairo_context_set_resolution(ctx, 96.0);
    PangoFontDescription* desc = pango_font_description_from_string(face.c_str());
    pango_font_description_set_size(desc, (font_points > 0 ? font_points : 9) * PANGO_SCALE);
    PangoLayout* layout = pango_layout_new(ctx);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    g_object_unref(layout);
    pango_font_description_free(desc);
    g_object_unref(ctx);
    // Average width of the alphabet, rounded, as the dialog manager computes it.
    int cx = (w / 26 + 1) / 2;
    if (cx < 1)
        cx = 1;
    if (h < 1)
        h = 1;
    return CSize(cx, h);
}

CRect DialogUnitsToPixels(CSize base, int x, int y, int cx, int cy)
{
    auto mx = [&](int v) { return (v * base.cx + 2) / 4; };
    auto my = [&](int v) { return (v * base.cy + 4) / 8; };
    int l = mx(x), t = my(y);
    return CRect(l, t, l + mx(cx), t + my(cy));
}

// ---- the toolkit side of a dialog -----------------------------------------------------
namespace
{
// The client area: a GtkFixed whose smallest size is only its own size request
// (the dialog's size at creation), not the box around its controls. Otherwise
// controls laid out for a larger window would hold the window at that size when
// it is made smaller from outside, before the layout could shrink them.
using DialogFixed = GtkFixed;
using DialogFixedClass = GtkFixedClass;
G_DEFINE_TYPE(DialogFixed, dialog_fixed, GTK_TYPE_FIXED)

void dialog_fixed_measure_nothing(GtkWidget*, gint* minimum, gint* natural)
{
    *minimum = 0;
    *natural = 0;
}

void dialog_fixed_class_init(DialogFixedClass* klass)
{
    GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
    widget->get_preferred_width = dialog_fixed_measure_nothing;
    widget->get_preferred_height = dialog_fixed_measure_nothing;
}

void dialog_fixed_init(DialogFixed*) {}
} // namespace

struct DialogBuilder {
    GtkWidget* window = nullptr;
    GtkWidget* fixed = nullptr;
    GtkWidget* menubar = nullptr;
    GtkWidget* menu_row = nullptr;   // the menu bar and, at its right end, menu_note
    GtkWidget* menu_note = nullptr;  // SetMenuBarText's label
    GtkWidget* menu_state = nullptr; // SetMenuBarState's label, left of menu_note
    int menu_height = 0;
    std::map<UINT, GtkWidget*> submenus; // heading items of run-time submenus, by id
    std::map<UINT, GtkWidget*> items;    // the template's command items, by id

    static CDialog* DialogOf(gpointer data)
    {
        return dynamic_cast<CDialog*>(CWnd::FromHandle(static_cast<HWND>(data)));
    }

    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data)
    {
        if (CDialog* d = DialogOf(data))
            d->WindowProc(WM_CLOSE, 0, 0);
        return TRUE; // the dialog decides; the toolkit never destroys it
    }

    static void UpdateGeometry(CDialog* d)
    {
        auto* b = static_cast<DialogBuilder*>(d->builder_);
        if (!b || !b->window)
            return;
        int x = 0, y = 0, w = 0, h = 0;
        gtk_window_get_position(GTK_WINDOW(b->window), &x, &y);
        gtk_window_get_size(GTK_WINDOW(b->window), &w, &h);
        GtkAllocation fa;
        gtk_widget_get_allocation(b->fixed, &fa);
        CSize client(fa.width, fa.height);
        int top = b->menubar ? fa.y : 0;
        if (fa.width <= 1 && fa.height <= 1)
            return; // not laid out yet
        WndAccess::SetTopLevelGeometry(d, CRect(x, y, x + w, y + h), client,
                                       CPoint(x + fa.x, y + top));
    }

    static gboolean OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer data)
    {
        if (CDialog* d = DialogOf(data))
            UpdateGeometry(d);
        return FALSE;
    }

    static void OnFixedAllocate(GtkWidget*, GdkRectangle* a, gpointer data)
    {
        CDialog* d = DialogOf(data);
        if (!d)
            return;
        UpdateGeometry(d);
        CSize now(a->width, a->height);
        if (now.cx == d->last_client_.cx && now.cy == d->last_client_.cy)
            return;
        d->last_client_ = now;
        UINT type = d->IsIconic() ? SIZE_MINIMIZED : d->IsZoomed() ? SIZE_MAXIMIZED : SIZE_RESTORED;
        // Posted, so that it arrives once the toolkit's allocation is over: controls
        // moved and resized from inside it were left at their old places on screen
        // (seen when the dialog maximises itself without a window manager).
        PostMessage(d->GetSafeHwnd(), WM_SIZE, type,
                    MAKELPARAM(static_cast<WORD>(now.cx), static_cast<WORD>(now.cy)));
    }

    static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* e, gpointer data)
    {
        CDialog* d = DialogOf(data);
        if (!d)
            return FALSE;
        // Only a change of these two says anything about them. Mapping and the
        // focus send this event too, and a dialog maximised without a window
        // manager has no maximised state on the screen: such an event would
        // take it for a restore.
        if (!(e->changed_mask & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED)))
            return FALSE;
        bool iconic = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
        bool zoomed = (e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
        bool was_iconic = d->IsIconic(), was_zoomed = d->IsZoomed();
        if (iconic == was_iconic && zoomed == was_zoomed)
            return FALSE;
        UINT cmd = iconic ? SC_MINIMIZE : zoomed ? SC_MAXIMIZE : SC_RESTORE;
        // Tell the dialog first (as a command would), then record the state.
        d->toolkit_syscommand_ = true;
        d->WindowProc(WM_SYSCOMMAND, cmd, 0);
        d->toolkit_syscommand_ = false;
        WndAccess::SetWindowState(d, iconic, zoomed);
        if (iconic && !was_iconic)
            d->WindowProc(WM_SIZE, SIZE_MINIMIZED,
                          MAKELPARAM(static_cast<WORD>(d->last_client_.cx),
                                     static_cast<WORD>(d->last_client_.cy)));
        return FALSE;
    }

    static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* e, gpointer data)
    {
        NoteKeyEvent(e, true);
        CDialog* d = DialogOf(data);
        if (!d)
            return FALSE;
        UINT vk = VirtualKeyFromKeyval(e->keyval);
        // F1 is the help command wherever the focus is, as an accelerator
        // key would be: before the focused control sees it.
        if (vk == VK_F1 && !(e->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK))) {
            d->WindowProc(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(ID_HELP), 0), 0);
            return TRUE;
        }
        // The dialog's own keys come before the focused control's, except
        // in a text field, which keeps every key it types.
        GtkWidget* focus_widget = gtk_window_get_focus(GTK_WINDOW(widget));
        bool typing =
            focus_widget && (GTK_IS_EDITABLE(focus_widget) || GTK_IS_TEXT_VIEW(focus_widget));
        if (vk && !typing) {
            CWnd* focus = CWnd::GetFocus();
            MSG msg{focus ? focus->GetSafeHwnd() : nullptr, WM_KEYDOWN, vk,
                    MAKELPARAM(1, static_cast<WORD>(e->hardware_keycode))};
            if (d->PreTranslateMessage(&msg))
                return TRUE;
        }
        // Let the focused control have the key first.
        if (gtk_window_propagate_key_event(GTK_WINDOW(widget), e))
            return TRUE;
        if (vk == VK_ESCAPE) {
            d->WindowProc(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return TRUE;
        }
        if (vk == VK_RETURN) {
            GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
            if (!focus || !GTK_IS_BUTTON(focus)) {
                d->WindowProc(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                return TRUE;
            }
        }
        return FALSE; // default handling: focus moves, mnemonics, ...
    }

    static gboolean OnKeyRelease(GtkWidget*, GdkEventKey* e, gpointer)
    {
        NoteKeyEvent(e, false);
        return FALSE;
    }

    static void OnMenuItem(GtkMenuItem* item, gpointer data)
    {
        CDialog* d = DialogOf(data);
        if (!d)
            return;
        UINT id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "afx-command"));
        d->WindowProc(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
    }

    GtkWidget* CreateControl(CDialog* d, const ControlTemplate& c, CWnd* obj)
    {
        GtkWidget* w = nullptr;
        WidgetKind kind = WidgetKind::Picture;
        // Template texts are message ids: shown in the user's language.
        const char* text = c.text ? AfxTranslate(c.text) : "";
        switch (c.kind) {
        case ControlKind::Static: {
            w = gtk_label_new(text);
            float xalign = (c.style & SS_RIGHT) ? 1.0f : (c.style & SS_CENTER) ? 0.5f : 0.0f;
            gtk_label_set_xalign(GTK_LABEL(w), xalign);
            gtk_label_set_yalign(GTK_LABEL(w), 0.0f);
            kind = WidgetKind::Label;
            break;
        }
        case ControlKind::Picture:
            w = gtk_drawing_area_new();
            kind = WidgetKind::Picture;
            break;
        case ControlKind::Video:
            w = gtk_drawing_area_new();
            kind = WidgetKind::Video;
            break;
        case ControlKind::Button:
            w = gtk_button_new_with_label(text);
            gtk_widget_set_focus_on_click(w, FALSE);
            kind = WidgetKind::Button;
            break;
        case ControlKind::CheckBox:
            w = gtk_check_button_new_with_label(text);
            gtk_widget_set_focus_on_click(w, FALSE);
            kind = WidgetKind::Button;
            break;
        case ControlKind::Edit:
            w = gtk_entry_new();
            gtk_entry_set_text(GTK_ENTRY(w), text);
            gtk_entry_set_width_chars(GTK_ENTRY(w), 1);
            kind = WidgetKind::Edit;
            break;
        case ControlKind::Browser:
            kind = WidgetKind::Browser;
            break;
        case ControlKind::ListBox:
            w = CreateListBoxWidget();
            kind = WidgetKind::ListBox;
            break;
        }
        CRect px = DialogUnitsToPixels(base, c.x, c.y, c.cx, c.cy);
        WndAccess::SetKind(obj, kind);
        if (kind == WidgetKind::Browser)
            w = CreateBrowserWidget();
        obj->AttachWidget(w, d, static_cast<int>(c.id), px);
        obj->SetWindowText(text);
        ConnectWindowSignals(w, obj->GetSafeHwnd(), kind);
        gtk_widget_set_size_request(w, px.Width(), px.Height());
        gtk_fixed_put(GTK_FIXED(fixed), w, px.left, px.top);
        gtk_widget_set_sensitive(w, (c.style & WS_DISABLED) ? FALSE : TRUE);
        WndAccess::SetVisibleFlag(obj, (c.style & WS_VISIBLE) != 0);
        return w;
    }

    CSize base;
};

namespace
{
// One style sheet for all dialogs: controls as small as their rectangles.
void InstallDialogStyle()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
                                    "button.afx { padding: 0 2px; min-height: 0; min-width: 0; }"
                                    "entry.afx { min-height: 0; padding: 0 2px; }",
                                    -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}
} // namespace

// ---- CDialog ---------------------------------------------------------------------------
CDialog::CDialog(UINT template_id, CWnd* parent) : template_id_(template_id), owner_(parent) {}

CDialog::~CDialog()
{
    if (m_hWnd && AfxIsWindowThread())
        DestroyWindow();
    delete static_cast<DialogBuilder*>(builder_);
    builder_ = nullptr;
}

BOOL CDialog::Create(UINT template_id, CWnd* parent)
{
    if (m_hWnd || !AfxIsWindowThread())
        return FALSE;
    template_id_ = template_id;
    if (parent)
        owner_ = parent;
    DialogTemplate tmpl;
    std::vector<MenuPopupTemplate> menu;
    {
        std::lock_guard<std::mutex> lock(resource_lock);
        auto it = dialog_templates.find(template_id_);
        if (it == dialog_templates.end())
            return FALSE;
        tmpl = it->second;
        auto mt = menus.find(tmpl.menu_id);
        if (tmpl.menu_id && mt != menus.end())
            menu = mt->second;
    }
    InstallDialogStyle();
    ended_ = false;
    result_ = -1;

    auto* b = new DialogBuilder();
    delete static_cast<DialogBuilder*>(builder_);
    builder_ = b;
    b->base = DialogBaseUnits(tmpl.font_face, tmpl.font_points);
    CRect client = DialogUnitsToPixels(b->base, 0, 0, tmpl.cx, tmpl.cy);

    b->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(b->window), tmpl.caption ? tmpl.caption : "");
    // A dialog with an owner stays above it (the window manager keeps a
    // transient window over the one it belongs to).
    if (owner_ && owner_->GetWidget() && GTK_IS_WINDOW(owner_->GetWidget()))
        gtk_window_set_transient_for(GTK_WINDOW(b->window), GTK_WINDOW(owner_->GetWidget()));
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(b->window), box);
    b->fixed = GTK_WIDGET(g_object_new(dialog_fixed_get_type(), nullptr));
    gtk_widget_set_size_request(b->fixed, client.Width(), client.Height());

    // Bind before the controls exist, so they find their parent's handle.
    WndAccess::BindTopLevel(this, b->window, b->fixed, CRect(0, 0, client.Width(), client.Height()),
                            client.Size(), CPoint(0, 0));
    gpointer data = m_hWnd;
    if (!menu.empty()) {
        b->menubar = gtk_menu_bar_new();
        for (const auto& popup : menu) {
            GtkWidget* top =
                gtk_menu_item_new_with_label(popup.text ? AfxTranslate(popup.text) : "");
            GtkWidget* sub = gtk_menu_new();
            for (const auto& item : popup.items) {
                GtkWidget* mi =
                    gtk_menu_item_new_with_label(item.text ? AfxTranslate(item.text) : "");
                if (item.submenu) {
                    GtkWidget* inner = gtk_menu_new();
                    gtk_menu_item_set_submenu(GTK_MENU_ITEM(mi), inner);
                    b->submenus[item.id] = mi;
                } else {
                    g_object_set_data(G_OBJECT(mi), "afx-command", GUINT_TO_POINTER(item.id));
                    g_signal_connect(mi, "activate", G_CALLBACK(DialogBuilder::OnMenuItem), data);
                    b->items[item.id] = mi;
                    guint key = 0;
                    GdkModifierType mods = static_cast<GdkModifierType>(0);
                    if (item.shortcut)
                        gtk_accelerator_parse(item.shortcut, &key, &mods);
                    GtkWidget* label = gtk_bin_get_child(GTK_BIN(mi));
                    if (key && GTK_IS_ACCEL_LABEL(label))
                        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, mods);
                }
                gtk_menu_shell_append(GTK_MENU_SHELL(sub), mi);
            }
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), sub);
            gtk_menu_shell_append(GTK_MENU_SHELL(b->menubar), top);
        }
        b->menu_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        gtk_box_pack_start(GTK_BOX(b->menu_row), b->menubar, TRUE, TRUE, 0);
        b->menu_note = gtk_label_new("");
        // A long text gives way at its start: the window never grows for it.
        gtk_label_set_ellipsize(GTK_LABEL(b->menu_note), PANGO_ELLIPSIZE_START);
        gtk_widget_set_margin_start(b->menu_note, 8);
        gtk_widget_set_margin_end(b->menu_note, 8);
        gtk_box_pack_end(GTK_BOX(b->menu_row), b->menu_note, FALSE, FALSE, 0);
        b->menu_state = gtk_label_new("");
        gtk_widget_set_margin_start(b->menu_state, 8);
        gtk_box_pack_end(GTK_BOX(b->menu_row), b->menu_state, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(box), b->menu_row, FALSE, FALSE, 0);
        gtk_widget_show_all(b->menu_row);
        gtk_widget_get_preferred_height(b->menu_row, nullptr, &b->menu_height);
    }
    gtk_box_pack_start(GTK_BOX(box), b->fixed, TRUE, TRUE, 0);
    WndAccess::SetTopLevelGeometry(this,
                                   CRect(0, 0, client.Width(), client.Height() + b->menu_height),
                                   client.Size(), CPoint(0, b->menu_height));
    last_client_ = client.Size();
    SetWindowText(tmpl.caption);

    g_signal_connect(b->window, "delete-event", G_CALLBACK(DialogBuilder::OnDelete), data);
    g_signal_connect(b->window, "configure-event", G_CALLBACK(DialogBuilder::OnConfigure), data);
    g_signal_connect(b->window, "window-state-event", G_CALLBACK(DialogBuilder::OnWindowState),
                     data);
    g_signal_connect(b->window, "key-press-event", G_CALLBACK(DialogBuilder::OnKeyPress), data);
    g_signal_connect(b->window, "key-release-event", G_CALLBACK(DialogBuilder::OnKeyRelease), data);
    g_signal_connect(b->fixed, "size-allocate", G_CALLBACK(DialogBuilder::OnFixedAllocate), data);
    ConnectWindowSignals(b->fixed, m_hWnd, WidgetKind::TopLevel);

    for (const ControlTemplate& c : tmpl.controls) {
        controls_.push_back(std::make_unique<CWnd>());
        GtkWidget* w = b->CreateControl(this, c, controls_.back().get());
        GtkStyleContext* sc = gtk_widget_get_style_context(w);
        gtk_style_context_add_class(sc, "afx");
    }
    gtk_widget_show(box);
    gtk_widget_show(b->fixed);
    for (HWND h : WndAccess::Children(this)) {
        CWnd* c = FromHandle(h);
        if (c && c->IsWindowVisible() && c->GetWidget())
            gtk_widget_show(c->GetWidget());
    }
    gtk_widget_realize(b->window);

    CenterWindow();
    if (!OnInitDialog()) {
        // Still shown, as a dialog that declines the focus would be.
    }
    // The smallest size the dialog accepts, as the dialog answers.
    MINMAXINFO mmi{};
    WindowProc(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    if (mmi.ptMinTrackSize.x > 0 || mmi.ptMinTrackSize.y > 0) {
        GdkGeometry g{};
        g.min_width = mmi.ptMinTrackSize.x;
        g.min_height = mmi.ptMinTrackSize.y;
        gtk_window_set_geometry_hints(GTK_WINDOW(b->window), nullptr, &g, GDK_HINT_MIN_SIZE);
    }
    // Lets the toolkit settle what OnInitDialog changed before showing (a
    // bounded number of rounds: a busy source must not keep us here).
    for (int i = 0; i < 100 && g_main_context_pending(nullptr) && m_hWnd && !ended_; ++i)
        g_main_context_iteration(nullptr, FALSE);
    if (m_hWnd && !ended_) {
        WndAccess::SetVisibleFlag(this, true);
        gtk_widget_show(b->window);
    }
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    if (!Create(template_id_, owner_))
        return -1;
    if (!ended_) {
        loop_ = g_main_loop_new(nullptr, FALSE);
        g_main_loop_run(loop_);
        g_main_loop_unref(loop_);
        loop_ = nullptr;
    }
    if (m_hWnd)
        DestroyWindow();
    return result_;
}

void CDialog::EndDialog(int result)
{
    result_ = result;
    ended_ = true;
    if (loop_)
        g_main_loop_quit(loop_);
    else if (auto* b = static_cast<DialogBuilder*>(builder_); b && b->window)
        gtk_widget_hide(b->window);
}

void CDialog::PostNcDestroy()
{
    ended_ = true;
    if (loop_)
        g_main_loop_quit(loop_);
    if (auto* b = static_cast<DialogBuilder*>(builder_)) {
        b->window = nullptr;
        b->fixed = nullptr;
        b->menubar = nullptr;
        b->menu_row = nullptr;
        b->menu_note = nullptr;
        b->menu_state = nullptr;
        b->submenus.clear();
        b->items.clear();
    }
    // The objects the controls started with are not needed any more.
    controls_.clear();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

BOOL CDialog::UpdateData(BOOL save)
{
    CDataExchange dx(this, save);
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}
void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

HICON CDialog::SetIcon(HICON icon, BOOL big)
{
    HICON& slot = big ? big_icon_ : small_icon_;
    HICON old = slot;
    slot = icon;
    auto* b = static_cast<DialogBuilder*>(builder_);
    auto* res = static_cast<IconResource*>(IconPictureOf(icon));
    if (b && b->window && res && big)
        gtk_window_set_icon(GTK_WINDOW(b->window), res->pixbuf);
    return old;
}

namespace
{
void OnDragDataReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data,
                        guint, guint time, gpointer hwnd)
{
    std::vector<std::string> paths;
    if (gchar** uris = gtk_selection_data_get_uris(data)) {
        for (gchar** u = uris; *u; ++u)
            if (gchar* path = g_filename_from_uri(*u, nullptr, nullptr)) {
                paths.push_back(path);
                g_free(path);
            }
        g_strfreev(uris);
    }
    gtk_drag_finish(context, !paths.empty(), FALSE, time);
    if (paths.empty())
        return;
    if (CWnd* w = CWnd::FromHandle(static_cast<HWND>(hwnd)))
        w->WindowProc(WM_DROPFILES, 0, reinterpret_cast<LPARAM>(&paths));
}
} // namespace

void CDialog::DragAcceptFiles(BOOL accept)
{
    auto* b = static_cast<DialogBuilder*>(builder_);
    if (!b || !b->window)
        return;
    if (!accept) {
        gtk_drag_dest_unset(b->window);
        return;
    }
    gtk_drag_dest_set(b->window, GTK_DEST_DEFAULT_ALL, nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_dest_add_uri_targets(b->window);
    g_signal_connect(b->window, "drag-data-received", G_CALLBACK(OnDragDataReceived), m_hWnd);
}

void CDialog::SetMenuBarText(const std::string& text)
{
    auto* b = static_cast<DialogBuilder*>(builder_);
    if (b && b->menu_note)
        gtk_label_set_text(GTK_LABEL(b->menu_note), text.c_str());
}

std::string CDialog::MenuBarText() const
{
    auto* b = static_cast<DialogBuilder*>(builder_);
    return b && b->menu_note ? gtk_label_get_text(GTK_LABEL(b->menu_note)) : "";
}

void CDialog::SetMenuBarState(const std::string& text)
{
    auto* b = static_cast<DialogBuilder*>(builder_);
    if (b && b->menu_state)
        gtk_label_set_text(GTK_LABEL(b->menu_state), text.c_str());
}

std::string CDialog::MenuBarState() const
{
    auto* b = static_cast<DialogBuilder*>(builder_);
    return b && b->menu_state ? gtk_label_get_text(GTK_LABEL(b->menu_state)) : "";
}

void CDialog::SetFullScreen(bool on)
{
    auto* b = static_cast<DialogBuilder*>(builder_);
    if (!b || !b->window || on == full_screen_)
        return;
    full_screen_ = on;
    if (b->menu_row)
        gtk_widget_set_visible(b->menu_row, !on);
    GdkScreen* screen = gdk_screen_get_default();
    bool wm = screen && GDK_IS_X11_SCREEN(screen) &&
              gdk_x11_screen_supports_net_wm_hint(
                  screen, gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN"));
    if (on) {
        if (wm) {
            gtk_window_fullscreen(GTK_WINDOW(b->window));
        } else {
            // No window manager to do it: cover the screen ourselves.
            GetWindowRect(&full_screen_restore_rect_);
            full_screen_restore_client_ = last_client_;
            emulated_full_screen_ = true;
            MoveWindow(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE);
        }
    } else if (emulated_full_screen_) {
        emulated_full_screen_ = false;
        MoveWindow(full_screen_restore_rect_, TRUE);
        // The window's rectangle held the menu bar, which is back: the
        // client area is the one it was, not the whole rectangle.
        gtk_widget_set_size_request(b->fixed, full_screen_restore_client_.cx,
                                    full_screen_restore_client_.cy);
    } else {
        gtk_window_unfullscreen(GTK_WINDOW(b->window));
    }
}

void CDialog::SetMenuItems(UINT submenu_id, const std::vector<MenuEntry>& items)
{
    auto* b = static_cast<DialogBuilder*>(builder_);
    if (!b)
        return;
    auto it = b->submenus.find(submenu_id);
    if (it == b->submenus.end())
        return;
    GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(it->second));
    GList* old = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* l = old; l; l = l->next)
        gtk_widget_destroy(GTK_WIDGET(l->data));
    g_list_free(old);
    for (const MenuEntry& e : items) {
        // Plain labels: a file name's underscores are not mnemonics.
        GtkWidget* mi = gtk_menu_item_new_with_label(e.text.c_str());
        g_object_set_data(G_OBJECT(mi), "afx-command", GUINT_TO_POINTER(e.id));
        g_signal_connect(mi, "activate", G_CALLBACK(DialogBuilder::OnMenuItem), m_hWnd);
        gtk_widget_set_sensitive(mi, e.enabled);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), mi);
        gtk_widget_show(mi);
    }
}

std::vector<std::string> CDialog::MenuItemTexts(UINT submenu_id) const
{
    std::vector<std::string> texts;
    auto* b = static_cast<DialogBuilder*>(builder_);
    if (!b)
        return texts;
    auto it = b->submenus.find(submenu_id);
    if (it == b->submenus.end())
        return texts;
    GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(it->second));
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* l = children; l; l = l->next)
        texts.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)));
    g_list_free(children);
    return texts;
}

void CDialog::EnableMenuItem(UINT id, bool enabled)
{
    auto* b = static_cast<DialogBuilder*>(builder_);
    if (!b)
        return;
    auto it = b->items.find(id);
    if (it != b->items.end())
        gtk_widget_set_sensitive(it->second, enabled);
}

bool CDialog::IsMenuItemEnabled(UINT id) const
{
    auto* b = static_cast<DialogBuilder*>(builder_);
    if (!b)
        return false;
    auto it = b->items.find(id);
    return it != b->items.end() && gtk_widget_get_sensitive(it->second);
}

std::string CDialog::MenuItemShortcut(UINT id) const
{
    auto* b = static_cast<DialogBuilder*>(builder_);
    if (!b)
        return "";
    auto it = b->items.find(id);
    if (it == b->items.end())
        return "";
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(it->second));
    if (!GTK_IS_ACCEL_LABEL(label))
        return "";
    guint key = 0;
    GdkModifierType mods = static_cast<GdkModifierType>(0);
    gtk_accel_label_get_accel(GTK_ACCEL_LABEL(label), &key, &mods);
    if (!key)
        return "";
    gchar* shown = gtk_accelerator_get_label(key, mods);
    std::string out = shown ? shown : "";
    g_free(shown);
    return out;
}

LRESULT CDialog::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COMMAND:
        if (HIWORD(wp) == BN_CLICKED && LOWORD(wp) == IDOK) {
            OnOK();
        } else if (HIWORD(wp) == BN_CLICKED && LOWORD(wp) == IDCANCEL) {
            OnCancel();
        } else if (HIWORD(wp) == 0) {
            // A command this dialog has no handler for goes on to the
            // application object (the help command, for one).
            if (CWinApp* app = AfxGetApp())
                app->OnCmdMsg(LOWORD(wp), 0);
        }
        return 0;
    case WM_CLOSE:
        WindowProc(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    case WM_SYSCOMMAND: {
        if (toolkit_syscommand_)
            return 0; // already done by the toolkit
        auto* b = static_cast<DialogBuilder*>(builder_);
        UINT cmd = static_cast<UINT>(wp) & 0xFFF0;
        GdkScreen* screen = gdk_screen_get_default();
        bool wm_maximises =
            screen && GDK_IS_X11_SCREEN(screen) &&
            gdk_x11_screen_supports_net_wm_hint(
                screen, gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_VERT"));
        if (b && b->window && !wm_maximises && (cmd == SC_MAXIMIZE || cmd == SC_RESTORE)) {
            // No window manager to do it: maximise over the screen ourselves.
            if (cmd == SC_MAXIMIZE && !emulated_zoom_) {
                GetWindowRect(&restore_rect_);
                emulated_zoom_ = true;
                WndAccess::SetWindowState(this, false, true);
                int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
                MoveWindow(0, 0, sw, sh, TRUE);
            } else if (cmd == SC_RESTORE && emulated_zoom_) {
                emulated_zoom_ = false;
                WndAccess::SetWindowState(this, false, false);
                MoveWindow(restore_rect_, TRUE);
            }
            return 0;
        }
        return CWnd::DefWindowProc(msg, wp, lp);
    }
    default:
        return CWnd::DefWindowProc(msg, wp, lp);
    }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    if (!dx || !dx->m_pDlgWnd || control.GetSafeHwnd())
        return;
    CWnd* current = dx->m_pDlgWnd->GetDlgItem(id);
    if (current && current != &control)
        control.TakeOver(current);
}
