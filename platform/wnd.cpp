// CWnd over GTK 3: the registry of handles, message routing, and the calls
// that other threads may make (queued to the window thread).
#include "platform/wnd.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "platform/window_thread.h"
#include "platform/wnd_internal.h"

// ---- registry -----------------------------------------------------------
namespace
{
// Guarded by registry_lock: the live handles and the objects bound to them.
std::mutex registry_lock;
std::unordered_map<uintptr_t, CWnd*> registry;
uintptr_t next_handle = 0x1000;

// Owned by the window thread: mouse capture, and the window that has the
// keyboard focus as its messages told it. SetFocus sends the focus messages at
// once, itself: the toolkit does not tell a window that is not active, and the
// handlers must hear of the change all the same.
HWND capture_window = nullptr;
HWND focus_window = nullptr;

// Written by the window thread's key events, read from any thread.
std::atomic<bool> key_down[256];

// Window thread: the WM_KEYDOWN being sent (SendKeyDown) went to default
// processing, so the toolkit's own handling gets the key.
bool key_left_to_toolkit = false;
} // namespace

HWND WindowRegistry::Add(CWnd* wnd)
{
    std::lock_guard<std::mutex> lock(registry_lock);
    next_handle += 4;
    registry[next_handle] = wnd;
    return reinterpret_cast<HWND>(next_handle);
}

void WindowRegistry::Remove(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(registry_lock);
    registry.erase(reinterpret_cast<uintptr_t>(hwnd));
}

CWnd* WindowRegistry::Find(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    std::lock_guard<std::mutex> lock(registry_lock);
    auto it = registry.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == registry.end() ? nullptr : it->second;
}

void WindowRegistry::Rebind(HWND hwnd, CWnd* wnd)
{
    std::lock_guard<std::mutex> lock(registry_lock);
    auto it = registry.find(reinterpret_cast<uintptr_t>(hwnd));
    if (it != registry.end())
        it->second = wnd;
}

namespace
{
// Runs fn at once on the window thread, else queues it there in call order.
void ApplyOnWindowThread(std::function<void()> fn)
{
    if (AfxIsWindowThread())
        fn();
    else
        AfxQueueOnWindowThread(std::move(fn));
}
} // namespace

// ---- CWnd basics ----------------------------------------------------------
CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // An object that still has a window destroys it, so no handle points here.
    if (m_hWnd && AfxIsWindowThread())
        DestroyWindow();
    Unbind();
}

void CWnd::Unbind()
{
    if (m_hWnd) {
        if (WindowRegistry::Find(m_hWnd) == this)
            WindowRegistry::Remove(m_hWnd);
        if (capture_window == m_hWnd)
            capture_window = nullptr;
        if (focus_window == m_hWnd)
            focus_window = nullptr;
    }
    m_hWnd = nullptr;
    widget_ = nullptr;
    container_ = nullptr;
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    return WindowRegistry::Find(hwnd);
}

std::vector<HWND> CWnd::ChildHandles() const
{
    std::lock_guard<std::mutex> lock(state_lock_);
    return children_;
}

BOOL IsWindow(HWND hwnd)
{
    return WindowRegistry::Find(hwnd) != nullptr;
}

CWnd* CWnd::GetDlgItem(int id) const
{
    for (HWND h : ChildHandles()) {
        CWnd* c = WindowRegistry::Find(h);
        if (c && c->ctrl_id_ == id)
            return c;
    }
    return nullptr;
}

void CWnd::AttachWidget(GtkWidget* widget, CWnd* parent, int ctrl_id, const CRect& rect)
{
    widget_ = widget;
    parent_ = parent;
    ctrl_id_ = ctrl_id;
    {
        std::lock_guard<std::mutex> lock(state_lock_);
        rect_ = rect;
        client_size_ = rect.Size();
    }
    m_hWnd = WindowRegistry::Add(this);
    if (parent) {
        std::lock_guard<std::mutex> lock(parent->state_lock_);
        parent->children_.push_back(m_hWnd);
    }
}

void CWnd::TakeOver(CWnd* from)
{
    if (!from || !from->m_hWnd || from == this)
        return;
    if (m_hWnd)
        Unbind();
    m_hWnd = from->m_hWnd;
    widget_ = from->widget_;
    container_ = from->container_;
    kind_ = from->kind_;
    parent_ = from->parent_;
    ctrl_id_ = from->ctrl_id_;
    {
        std::scoped_lock lock(state_lock_, from->state_lock_);
        children_ = from->children_;
        text_ = from->text_;
        visible_ = from->visible_;
        enabled_ = from->enabled_;
        rect_ = from->rect_;
        client_size_ = from->client_size_;
        client_origin_ = from->client_origin_;
    }
    WindowRegistry::Rebind(m_hWnd, this);
    from->m_hWnd = nullptr;
    from->widget_ = nullptr;
    from->container_ = nullptr;
    if (widget_)
        gtk_widget_queue_draw(widget_);
}

// ---- messages ------------------------------------------------------------
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT msg, WPARAM wp, LPARAM lp) const
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->entries; e->message != 0; ++e) {
            bool match;
            if (msg == WM_COMMAND)
                match = e->message == WM_COMMAND && e->code == HIWORD(wp) &&
                        (e->id == LOWORD(wp) ||
                         (e->last_id > e->id && LOWORD(wp) >= e->id && LOWORD(wp) <= e->last_id));
            else if (msg == WM_CONTROL_EVENT)
                match = e->message == WM_CONTROL_EVENT && e->id == static_cast<UINT>(wp) &&
                        e->code == reinterpret_cast<const ControlEventArgs*>(lp)->event_id;
            else
                match = e->message == msg;
            if (match)
                return e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, UINT code)
{
    WPARAM wp = MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code));
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_COMMAND, wp, 0);
    if (!e)
        return FALSE;
    e->thunk(this, wp, 0);
    return TRUE;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    UINT saved_msg = cur_msg_;
    WPARAM saved_wp = cur_wp_;
    LPARAM saved_lp = cur_lp_;
    cur_msg_ = msg;
    cur_wp_ = wp;
    cur_lp_ = lp;

    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(msg, wp, lp);
    LRESULT result = e ? e->thunk(this, wp, lp) : DefWindowProc(msg, wp, lp);

    cur_msg_ = saved_msg;
    cur_wp_ = saved_wp;
    cur_lp_ = saved_lp;
    return result;
}

LRESULT CWnd::Default()
{
    return DefWindowProc(cur_msg_, cur_wp_, cur_lp_);
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT:
        // A black frame (the video area) paints itself black; others leave the
        // background as the toolkit drew it.
        if (paint_cr_ && static_cast<WidgetKind>(kind_) == WidgetKind::Video) {
            cairo_set_source_rgb(paint_cr_, 0, 0, 0);
            cairo_paint(paint_cr_);
        }
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_KEYDOWN:
        if (static_cast<WidgetKind>(kind_) == WidgetKind::Video && parent_ &&
            FromHandle(parent_->m_hWnd) == parent_)
            return parent_->WindowProc(msg, wp, lp);
        key_left_to_toolkit = true;
        return 0;
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_SYSCOMMAND: {
        GtkWindow* win = widget_ && GTK_IS_WINDOW(widget_) ? GTK_WINDOW(widget_) : nullptr;
        if (!win)
            return 0;
        switch (static_cast<UINT>(wp) & 0xFFF0) {
        case SC_MAXIMIZE:
            gtk_window_maximize(win);
            break;
        case SC_MINIMIZE:
            gtk_window_iconify(win);
            break;
        case SC_RESTORE:
            gtk_window_deiconify(win);
            gtk_window_unmaximize(win);
            break;
        case SC_CLOSE:
            SendMessage(WM_CLOSE);
            break;
        default:
            break;
        }
        return 0;
    }
    default:
        return 0;
    }
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!IsWindow(hwnd))
        return FALSE;
    AfxQueueOnWindowThread([hwnd, msg, wp, lp] {
        if (CWnd* w = CWnd::FromHandle(hwnd))
            w->WindowProc(msg, wp, lp);
    });
    return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT result = 0;
    AfxRunOnWindowThreadAndWait([&] {
        if (CWnd* w = CWnd::FromHandle(hwnd))
            result = w->WindowProc(msg, wp, lp);
    });
    return result;
}

BOOL CWnd::PostMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    return ::PostMessage(m_hWnd, msg, wp, lp);
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    if (AfxIsWindowThread() || !AfxHasWindowThread())
        return WindowProc(msg, wp, lp);
    return ::SendMessage(m_hWnd, msg, wp, lp);
}

// Default handlers.
void CWnd::OnPaint()
{
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
UINT CWnd::OnGetDlgCode()
{
    return static_cast<UINT>(Default());
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}
int CWnd::OnCreate(LPCREATESTRUCT)
{
    return static_cast<int>(Default());
}
void CWnd::OnDestroy()
{
    Default();
}
void CWnd::OnClose()
{
    Default();
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
    Default();
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
HICON CWnd::OnQueryDragIcon()
{
    return reinterpret_cast<HICON>(Default());
}

// ---- input -----------------------------------------------------------------
CWnd* CWnd::SetCapture()
{
    CWnd* old = FromHandle(capture_window);
    if (old && old != this && old->widget_)
        gtk_grab_remove(old->widget_);
    capture_window = m_hWnd;
    if (widget_ && old != this)
        gtk_grab_add(widget_);
    return old;
}

CWnd* CWnd::GetCapture()
{
    return FromHandle(capture_window);
}

BOOL ReleaseCapture()
{
    CWnd* old = CWnd::FromHandle(capture_window);
    capture_window = nullptr;
    if (old && old->GetWidget())
        gtk_grab_remove(old->GetWidget());
    return TRUE;
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(focus_window);
}

void NoteFocusChange(HWND gained, HWND lost)
{
    if (lost && focus_window == lost && !gained) {
        focus_window = nullptr;
        if (CWnd* w = CWnd::FromHandle(lost))
            w->WindowProc(WM_KILLFOCUS, 0, 0);
        return;
    }
    if (!gained || focus_window == gained)
        return;
    HWND old = focus_window;
    focus_window = gained;
    if (CWnd* o = CWnd::FromHandle(old))
        o->WindowProc(WM_KILLFOCUS, reinterpret_cast<WPARAM>(gained), 0);
    if (CWnd* g = CWnd::FromHandle(gained))
        g->WindowProc(WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

CWnd* CWnd::SetFocus()
{
    CWnd* old = GetFocus();
    if (widget_) {
        gtk_widget_set_can_focus(widget_, TRUE);
        gtk_widget_grab_focus(widget_);
        NoteFocusChange(m_hWnd, nullptr);
    }
    return old;
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    bool was_disabled;
    {
        std::lock_guard<std::mutex> lock(state_lock_);
        was_disabled = !enabled_;
        enabled_ = enable != FALSE;
    }
    HWND h = m_hWnd;
    bool en = enable != FALSE;
    ApplyOnWindowThread([h, en] {
        if (CWnd* w = FromHandle(h); w && w->widget_)
            gtk_widget_set_sensitive(w->widget_, en);
    });
    return was_disabled ? TRUE : FALSE;
}

BOOL CWnd::IsWindowEnabled() const
{
    std::lock_guard<std::mutex> lock(state_lock_);
    return enabled_ ? TRUE : FALSE;
}

SHORT GetKeyState(int vk)
{
    if (vk < 0 || vk > 255)
        return 0;
    return key_down[vk].load() ? static_cast<SHORT>(0x8000) : 0;
}

UINT VirtualKeyFromKeyval(unsigned keyval)
{
    switch (keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_KP_Tab:
        return VK_TAB;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        return VK_RETURN;
    case GDK_KEY_Escape:
        return VK_ESCAPE;
    case GDK_KEY_BackSpace:
        return VK_BACK;
    case GDK_KEY_space:
        return VK_SPACE;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
        return VK_PRIOR;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
        return VK_NEXT;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
        return VK_END;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
        return VK_HOME;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
        return VK_LEFT;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
        return VK_UP;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
        return VK_RIGHT;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
        return VK_DOWN;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
        return VK_DELETE;
    case GDK_KEY_F1:
    case GDK_KEY_KP_F1:
        return VK_F1;
    case GDK_KEY_F11:
        return VK_F11;
    case GDK_KEY_asterisk:
    case GDK_KEY_KP_Multiply:
        return VK_MULTIPLY;
    case GDK_KEY_slash:
    case GDK_KEY_KP_Divide:
        return VK_DIVIDE;
    case GDK_KEY_greater:
        return VK_GREATER;
    case GDK_KEY_less:
        return VK_LESS;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
        return VK_SHIFT;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
        return VK_CONTROL;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
        return VK_MENU;
    case GDK_KEY_bracketleft:
    case GDK_KEY_braceleft:
        return VK_OEM_4;
    case GDK_KEY_backslash:
    case GDK_KEY_bar:
        return VK_OEM_5;
    case GDK_KEY_bracketright:
    case GDK_KEY_braceright:
        return VK_OEM_6;
    case GDK_KEY_comma:
        return VK_OEM_COMMA;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract:
        return VK_OEM_MINUS;
    case GDK_KEY_equal:
    case GDK_KEY_plus:
        return VK_OEM_PLUS;
    case GDK_KEY_KP_Add:
        return VK_ADD;
    default:
        break;
    }
    guint upper = gdk_keyval_to_upper(keyval);
    if ((upper >= '0' && upper <= '9') || (upper >= 'A' && upper <= 'Z'))
        return upper;
    return 0;
}

void NoteKeyEvent(const GdkEventKey* event, bool down)
{
    // The modifiers as the event saw them, so a key held down before the
    // window had the focus counts too; then the key itself.
    key_down[VK_SHIFT].store((event->state & GDK_SHIFT_MASK) != 0);
    key_down[VK_CONTROL].store((event->state & GDK_CONTROL_MASK) != 0);
    key_down[VK_MENU].store((event->state & GDK_MOD1_MASK) != 0);
    UINT vk = VirtualKeyFromKeyval(event->keyval);
    if (vk)
        key_down[vk].store(down);
}

bool SendKeyDown(CWnd* w, UINT vk, LPARAM lp)
{
    bool outer = key_left_to_toolkit;
    key_left_to_toolkit = false;
    w->WindowProc(WM_KEYDOWN, vk, lp);
    bool used = !key_left_to_toolkit;
    key_left_to_toolkit = outer;
    return used;
}

// ---- painting ----------------------------------------------------------------
void CWnd::Invalidate(BOOL erase)
{
    InvalidateRect(nullptr, erase);
}

void CWnd::InvalidateRect(const CRect* rect, BOOL)
{
    HWND h = m_hWnd;
    bool has_rect = rect != nullptr;
    CRect r = rect ? *rect : CRect();
    ApplyOnWindowThread([h, has_rect, r] {
        CWnd* w = FromHandle(h);
        if (!w || !w->widget_)
            return;
        GtkWidget* target = w->container_ ? w->container_ : w->widget_;
        if (!has_rect) {
            gtk_widget_queue_draw(target);
            return;
        }
        gtk_widget_queue_draw_area(target, r.left, r.top, r.Width(), r.Height());
        // Children under the area (the video area) are invalidated with it.
        for (HWND ch : w->ChildHandles()) {
            CWnd* c = FromHandle(ch);
            if (!c || !c->widget_)
                continue;
            CRect cr;
            {
                std::lock_guard<std::mutex> lock(c->state_lock_);
                cr = c->rect_;
            }
            if (cr.left < r.right && r.left < cr.right && cr.top < r.bottom && r.top < cr.bottom)
                gtk_widget_queue_draw(c->widget_);
        }
    });
}

void CWnd::UpdateWindow()
{
    // Invalidations made on this thread are already with the toolkit: paint now.
    if (widget_) {
        GdkWindow* gw = gtk_widget_get_window(widget_);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        if (gw)
            gdk_window_process_updates(gw, TRUE);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
}

// ---- geometry -------------------------------------------------------------------
void CWnd::GetClientRect(CRect* rect) const
{
    std::lock_guard<std::mutex> lock(state_lock_);
    *rect = CRect(0, 0, client_size_.cx, client_size_.cy);
}

void CWnd::GetWindowRect(CRect* rect) const
{
    CRect r;
    {
        std::lock_guard<std::mutex> lock(state_lock_);
        r = rect_;
    }
    if (parent_) {
        CPoint o;
        parent_->ClientToScreen(&o);
        r.OffsetRect(o.x, o.y);
    }
    *rect = r;
}

void CWnd::ScreenToClient(CPoint* p) const
{
    CPoint o;
    if (parent_) {
        CRect wr;
        GetWindowRect(&wr);
        o = wr.TopLeft();
    } else {
        std::lock_guard<std::mutex> lock(state_lock_);
        o = client_origin_;
    }
    p->x -= o.x;
    p->y -= o.y;
}

void CWnd::ScreenToClient(CRect* r) const
{
    CPoint tl = r->TopLeft();
    ScreenToClient(&tl);
    r->OffsetRect(tl.x - r->left, tl.y - r->top);
}

void CWnd::ClientToScreen(CPoint* p) const
{
    CPoint zero;
    ScreenToClient(&zero); // -origin
    p->x -= zero.x;
    p->y -= zero.y;
}

void CWnd::ClientToScreen(CRect* r) const
{
    CPoint tl = r->TopLeft();
    ClientToScreen(&tl);
    r->OffsetRect(tl.x - r->left, tl.y - r->top);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    if (width < 0)
        width = 0;
    if (height < 0)
        height = 0;
    bool top_level = parent_ == nullptr;
    {
        std::lock_guard<std::mutex> lock(state_lock_);
        if (top_level) {
            // Keep the client area's offset inside the window (the menu bar).
            CPoint off(client_origin_.x - rect_.left, client_origin_.y - rect_.top);
            rect_ = CRect(x, y, x + width, y + height);
            client_origin_ = CPoint(x + off.x, y + off.y);
            client_size_ = CSize(width - off.x, height - off.y);
        } else {
            rect_ = CRect(x, y, x + width, y + height);
            client_size_ = CSize(width, height);
        }
    }
    HWND h = m_hWnd;
    bool redraw = repaint != FALSE;
    ApplyOnWindowThread([h, x, y, width, height, redraw, top_level] {
        CWnd* w = FromHandle(h);
        if (!w || !w->widget_)
            return;
        if (top_level) {
            if (GTK_IS_WINDOW(w->widget_)) {
                CSize c;
                {
                    std::lock_guard<std::mutex> lock(w->state_lock_);
                    c = w->client_size_;
                }
                gtk_window_move(GTK_WINDOW(w->widget_), x, y);
                if (w->container_)
                    gtk_widget_set_size_request(w->container_, c.cx, c.cy);
                gtk_window_resize(GTK_WINDOW(w->widget_), width, height);
            }
            return;
        }
        GtkWidget* fixed = w->parent_ ? w->parent_->container_ : nullptr;
        if (fixed && gtk_widget_get_parent(w->widget_) == fixed)
            gtk_fixed_move(GTK_FIXED(fixed), w->widget_, x, y);
        gtk_widget_set_size_request(w->widget_, width, height);
        if (GTK_IS_LABEL(w->widget_))
            FitLabelText(w->widget_, width);
        if (redraw)
            gtk_widget_queue_draw(w->widget_);
    });
}

BOOL CWnd::SetWindowPos(const CWnd*, int x, int y, int cx, int cy, UINT flags)
{
    CRect r;
    {
        std::lock_guard<std::mutex> lock(state_lock_);
        r = rect_;
    }
    if (flags & SWP_NOMOVE) {
        x = r.left;
        y = r.top;
    }
    if (flags & SWP_NOSIZE) {
        cx = r.Width();
        cy = r.Height();
    }
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
        MoveWindow(x, y, cx, cy, (flags & SWP_NOREDRAW) ? FALSE : TRUE);
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    return TRUE;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        if (!AfxHasWindowThread())
            return index == SM_CXSCREEN ? 1024 : 768;
        GdkRectangle area{0, 0, 1024, 768};
        GdkDisplay* d = gdk_display_get_default();
        GdkMonitor* m = d ? gdk_display_get_primary_monitor(d) : nullptr;
        if (!m && d)
            m = gdk_display_get_monitor(d, 0);
        if (m)
            gdk_monitor_get_geometry(m, &area);
        return index == SM_CXSCREEN ? area.width : area.height;
    }
    default:
        return 0;
    }
}

void CWnd::CenterWindow(CWnd*)
{
    if (parent_)
        return;
    CRect r;
    GetWindowRect(&r);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    MoveWindow((sw - r.Width()) / 2, (sh - r.Height()) / 2, r.Width(), r.Height(), TRUE);
}

// ---- text and visibility ----------------------------------------------------------
void ApplyWidgetText(CWnd* w, const std::string& text)
{
    GtkWidget* wid = w->GetWidget();
    if (!wid)
        return;
    if (GTK_IS_WINDOW(wid))
        gtk_window_set_title(GTK_WINDOW(wid), text.c_str());
    else if (GTK_IS_LABEL(wid)) {
        gtk_label_set_text(GTK_LABEL(wid), text.c_str());
        CRect r;
        w->GetClientRect(&r);
        FitLabelText(wid, r.Width());
    } else if (GTK_IS_BUTTON(wid))
        gtk_button_set_label(GTK_BUTTON(wid), text.c_str());
    else if (GTK_IS_ENTRY(wid) && strcmp(gtk_entry_get_text(GTK_ENTRY(wid)), text.c_str()) != 0)
        gtk_entry_set_text(GTK_ENTRY(wid), text.c_str()); // raises EN_CHANGE
}

void CWnd::SetWindowText(LPCTSTR text)
{
    std::string t = text ? text : "";
    {
        std::lock_guard<std::mutex> lock(state_lock_);
        text_ = t;
    }
    HWND h = m_hWnd;
    // On the window thread at once, so an edit box's EN_CHANGE comes before
    // the call returns; from elsewhere queued in order.
    ApplyOnWindowThread([h, t] {
        if (CWnd* w = FromHandle(h))
            ApplyWidgetText(w, t);
    });
}

int CWnd::GetWindowText(LPTSTR buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(state_lock_);
    size_t n = std::min(text_.size(), static_cast<size_t>(size - 1));
    memcpy(buffer, text_.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

void CWnd::GetWindowText(CString& text) const
{
    std::lock_guard<std::mutex> lock(state_lock_);
    text = text_.c_str();
}

int CWnd::GetWindowTextLength() const
{
    std::lock_guard<std::mutex> lock(state_lock_);
    return static_cast<int>(text_.size());
}

void CWnd::SetDlgItemText(int id, LPCTSTR text)
{
    if (CWnd* c = GetDlgItem(id))
        c->SetWindowText(text);
}

UINT CWnd::GetDlgItemText(int id, CString& text) const
{
    text.Empty();
    if (CWnd* c = GetDlgItem(id))
        c->GetWindowText(text);
    return static_cast<UINT>(text.GetLength());
}

UINT CWnd::GetDlgItemText(int id, LPTSTR buffer, int size) const
{
    if (CWnd* c = GetDlgItem(id))
        return static_cast<UINT>(c->GetWindowText(buffer, size));
    if (buffer && size > 0)
        buffer[0] = '\0';
    return 0;
}

BOOL CWnd::ShowWindow(int cmd)
{
    bool was;
    {
        std::lock_guard<std::mutex> lock(state_lock_);
        was = visible_;
        visible_ = cmd != SW_HIDE;
    }
    HWND h = m_hWnd;
    ApplyOnWindowThread([h, cmd] {
        CWnd* w = FromHandle(h);
        if (!w || !w->widget_)
            return;
        if (cmd == SW_HIDE) {
            gtk_widget_hide(w->widget_);
            return;
        }
        gtk_widget_show(w->widget_);
        if (!GTK_IS_WINDOW(w->widget_))
            return;
        GtkWindow* win = GTK_WINDOW(w->widget_);
        if (cmd == SW_MAXIMIZE)
            gtk_window_maximize(win);
        if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED)
            gtk_window_iconify(win);
        if (cmd == SW_RESTORE) {
            gtk_window_deiconify(win);
            gtk_window_unmaximize(win);
        }
    });
    return was ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const
{
    std::lock_guard<std::mutex> lock(state_lock_);
    return visible_ ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const
{
    std::lock_guard<std::mutex> lock(state_lock_);
    return iconic_ ? TRUE : FALSE;
}

BOOL CWnd::IsZoomed() const
{
    std::lock_guard<std::mutex> lock(state_lock_);
    return zoomed_ ? TRUE : FALSE;
}

// ---- destruction / native id ---------------------------------------------------------
BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND self = m_hWnd;
    // Children first get their WM_DESTROY, then this window.
    std::vector<HWND> children = ChildHandles();
    {
        std::lock_guard<std::mutex> lock(state_lock_);
        children_.clear();
    }
    for (HWND ch : children) {
        if (CWnd* c = FromHandle(ch))
            c->DestroyWindow();
    }
    if (FromHandle(self) == this)
        WindowProc(WM_DESTROY, 0, 0);
    GtkWidget* w = widget_;
    Unbind();
    if (w)
        gtk_widget_destroy(w);
    PostNcDestroy();
    return TRUE;
}

unsigned long CWnd::GetNativeWindowId()
{
    if (!widget_)
        return 0;
    gtk_widget_realize(widget_);
    GdkWindow* gw = gtk_widget_get_window(widget_);
    if (!gw || !GDK_IS_X11_WINDOW(gw))
        return 0;
    if (!gdk_window_ensure_native(gw))
        return 0;
    return static_cast<unsigned long>(gdk_x11_window_get_xid(gw));
}

// ---- state set by the toolkit -------------------------------------------------------------
void WndAccess::SetTopLevelGeometry(CWnd* w, const CRect& window, CSize client,
                                    CPoint client_origin)
{
    std::lock_guard<std::mutex> lock(w->state_lock_);
    w->rect_ = window;
    w->client_size_ = client;
    w->client_origin_ = client_origin;
}

void WndAccess::SetWindowState(CWnd* w, bool iconic, bool zoomed)
{
    std::lock_guard<std::mutex> lock(w->state_lock_);
    w->iconic_ = iconic;
    w->zoomed_ = zoomed;
}

void WndAccess::SetVisibleFlag(CWnd* w, bool visible)
{
    std::lock_guard<std::mutex> lock(w->state_lock_);
    w->visible_ = visible;
}

void WndAccess::SetCachedText(CWnd* w, const std::string& text)
{
    std::lock_guard<std::mutex> lock(w->state_lock_);
    w->text_ = text;
}

void WndAccess::BindTopLevel(CWnd* w, GtkWidget* window, GtkWidget* fixed, const CRect& rect,
                             CSize client, CPoint client_origin)
{
    w->AttachWidget(window, nullptr, 0, rect);
    w->container_ = fixed;
    w->kind_ = static_cast<int>(WidgetKind::TopLevel);
    SetTopLevelGeometry(w, rect, client, client_origin);
}
