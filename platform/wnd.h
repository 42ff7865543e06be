// CWnd: the window object of the framework layer, its messages and the
// message map through which a class routes them to its handlers.
//
// Threads: every window belongs to the window thread (the thread that called
// AfxWinInit, platform/window_thread.h). Handlers always run there. From other
// threads only PostMessage and the text/visibility/invalidate calls marked
// "any thread" below may be used; they are queued to the window thread in call
// order, in one queue with posted messages, so a text set and then a message
// posted from one thread arrive in that order.
//
// Coordinates: pixels. A child's rectangle is kept in its parent's client
// coordinates; "screen" coordinates are the parent dialog's client origin on
// screen plus those.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "platform/cstring.h"
#include "platform/win_types.h"

class CCmdTarget;
class CDC;
class CWnd;
typedef struct _GtkWidget GtkWidget;
typedef struct _cairo cairo_t;

// ---- messages ----------------------------------------------------------
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_ICONERASEBKGND = 0x0027;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_SIZING = 0x0214;
// The pointer has left a picture control's window (wParam 0, lParam 0);
// sent without asking for it, unlike Windows' TrackMouseEvent.
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
// Files dropped on a window that accepts them (CDialog::DragAcceptFiles);
// lParam points to the std::vector<std::string> of their paths, valid
// during the handler.
constexpr UINT WM_DROPFILES = 0x0233;
// Internal: an event of a hosted control (wParam: control id, lParam: the
// event record, see ON_EVENT). Not for PostMessage.
constexpr UINT WM_CONTROL_EVENT = 0x7F01;

// Mouse-message key flags (wParam of WM_MOUSEMOVE / WM_LBUTTON*).
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;

// Virtual key codes (wParam of WM_KEYDOWN; argument of GetKeyState).
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21; // Page Up
constexpr UINT VK_NEXT = 0x22;  // Page Down
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F11 = 0x7A;
constexpr UINT VK_MULTIPLY = 0x6A; // '*', also on the keypad
constexpr UINT VK_DIVIDE = 0x6F;   // '/', also on the keypad
// '>' and '<' as typed, on whichever key the keyboard has them (codes of
// the range left to keyboard makers).
constexpr UINT VK_GREATER = 0xE9;
constexpr UINT VK_LESS = 0xEA;
// The bracket and backslash keys, with or without Shift.
constexpr UINT VK_OEM_4 = 0xDB;     // '[' '{'
constexpr UINT VK_OEM_5 = 0xDC;     // '\' '|'
constexpr UINT VK_OEM_6 = 0xDD;     // ']' '}'
constexpr UINT VK_OEM_COMMA = 0xBC; // ',' (with Shift it is '<', VK_LESS)
// The speed keys: '-' (also on the keypad), '=' with or without Shift ('+'),
// and the keypad's '+'.
constexpr UINT VK_OEM_PLUS = 0xBB;
constexpr UINT VK_OEM_MINUS = 0xBD;
constexpr UINT VK_ADD = 0x6B;
// Letters and digits are their upper-case characters ('A', '0').

// WM_GETDLGCODE answers.
constexpr UINT DLGC_WANTARROWS = 0x0001;
constexpr UINT DLGC_WANTTAB = 0x0002;
constexpr UINT DLGC_WANTALLKEYS = 0x0004;
constexpr UINT DLGC_WANTCHARS = 0x0080;

// WM_SIZE types.
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

// WM_SYSCOMMAND commands (compare with the low four bits cleared).
constexpr UINT SC_SIZE = 0xF000;
constexpr UINT SC_MINIMIZE = 0xF020;
constexpr UINT SC_MAXIMIZE = 0xF030;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_RESTORE = 0xF120;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Notification codes carried in HIWORD(wParam) of WM_COMMAND.
constexpr WORD BN_CLICKED = 0;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr WORD EN_CHANGE = 0x0300;

// Dialog result / command ids.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// WM_GETMINMAXINFO record; only ptMinTrackSize is honoured.
struct MINMAXINFO {
    CPoint ptReserved;
    CPoint ptMaxSize;
    CPoint ptMaxPosition;
    CPoint ptMinTrackSize;
    CPoint ptMaxTrackSize;
};
struct CREATESTRUCT {
    LPVOID lpCreateParams = nullptr;
    int cy = 0, cx = 0, y = 0, x = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

// A message as PreTranslateMessage sees it.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// ---- message map ---------------------------------------------------------
// One entry routes one message (or one command id / control notification /
// control event) to a handler thunk. Built by the ON_... macros below. Windows
// and the application object (CCmdTarget) have message maps.
struct AFX_MSGMAP_ENTRY {
    UINT message; // WM_...; WM_COMMAND for command entries; 0 ends the table
    UINT code;    // WM_COMMAND: notification code; WM_CONTROL_EVENT: event id
    UINT id;      // WM_COMMAND / WM_CONTROL_EVENT: command or control id
    LRESULT (*thunk)(CCmdTarget* self, WPARAM wp, LPARAM lp);
    UINT last_id = 0; // WM_COMMAND: a range id..last_id when above id
};
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*base)(); // null for CCmdTarget
    const AFX_MSGMAP_ENTRY* entries;
};

#define afx_msg

#define DECLARE_MESSAGE_MAP()                                                                      \
  protected:                                                                                       \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                              \
    {                                                                                              \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                \
    {                                                                                              \
        using ThisClass = theClass;                                                                \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                                          \
    {                                                                                              \
        0, 0, 0, nullptr                                                                           \
    }                                                                                              \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries};                     \
    return &map;                                                                                   \
    }

#define AFX_THUNK(body)                                                                            \
    [](CCmdTarget* w, WPARAM wp, LPARAM lp) -> LRESULT {                                           \
        (void)wp;                                                                                  \
        (void)lp;                                                                                  \
        auto* self = static_cast<ThisClass*>(w);                                                   \
        (void)self;                                                                                \
        body;                                                                                      \
    }

#define ON_WM_PAINT()                                                                              \
    {                                                                                              \
        WM_PAINT, 0, 0, AFX_THUNK(self->OnPaint(); return 0)                                       \
    }                                                                                              \
    ,
#define ON_WM_ERASEBKGND()                                                                         \
    {WM_ERASEBKGND, 0, 0, AFX_THUNK(return self->OnEraseBkgnd(reinterpret_cast<CDC*>(wp)))},
#define ON_WM_LBUTTONDOWN()                                                                        \
    {                                                                                              \
        WM_LBUTTONDOWN, 0, 0,                                                                      \
            AFX_THUNK(self->OnLButtonDown(static_cast<UINT>(wp),                                   \
                                          CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));             \
                      return 0)                                                                    \
    }                                                                                              \
    ,
#define ON_WM_LBUTTONUP()                                                                          \
    {                                                                                              \
        WM_LBUTTONUP, 0, 0,                                                                        \
            AFX_THUNK(self->OnLButtonUp(static_cast<UINT>(wp),                                     \
                                        CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));               \
                      return 0)                                                                    \
    }                                                                                              \
    ,
#define ON_WM_MOUSEMOVE()                                                                          \
    {                                                                                              \
        WM_MOUSEMOVE, 0, 0,                                                                        \
            AFX_THUNK(self->OnMouseMove(static_cast<UINT>(wp),                                     \
                                        CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));               \
                      return 0)                                                                    \
    }                                                                                              \
    ,
#define ON_WM_KEYDOWN()                                                                            \
    {                                                                                              \
        WM_KEYDOWN, 0, 0,                                                                          \
            AFX_THUNK(self->OnKeyDown(static_cast<UINT>(wp), LOWORD(lp), HIWORD(lp)); return 0)    \
    }                                                                                              \
    ,
#define ON_WM_GETDLGCODE() {WM_GETDLGCODE, 0, 0, AFX_THUNK(return self->OnGetDlgCode())},
#define ON_WM_SETFOCUS()                                                                           \
    {                                                                                              \
        WM_SETFOCUS, 0, 0,                                                                         \
            AFX_THUNK(self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wp))); return 0)    \
    }                                                                                              \
    ,
#define ON_WM_KILLFOCUS()                                                                          \
    {                                                                                              \
        WM_KILLFOCUS, 0, 0,                                                                        \
            AFX_THUNK(self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wp))); return 0)   \
    }                                                                                              \
    ,
#define ON_WM_CREATE()                                                                             \
    {WM_CREATE, 0, 0, AFX_THUNK(return self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lp)))},
#define ON_WM_DESTROY()                                                                            \
    {                                                                                              \
        WM_DESTROY, 0, 0, AFX_THUNK(self->OnDestroy(); return 0)                                   \
    }                                                                                              \
    ,
#define ON_WM_CLOSE()                                                                              \
    {                                                                                              \
        WM_CLOSE, 0, 0, AFX_THUNK(self->OnClose(); return 0)                                       \
    }                                                                                              \
    ,
#define ON_WM_SIZE()                                                                               \
    {                                                                                              \
        WM_SIZE, 0, 0,                                                                             \
            AFX_THUNK(self->OnSize(static_cast<UINT>(wp), GET_X_LPARAM(lp), GET_Y_LPARAM(lp));     \
                      return 0)                                                                    \
    }                                                                                              \
    ,
#define ON_WM_SYSCOMMAND()                                                                         \
    {                                                                                              \
        WM_SYSCOMMAND, 0, 0, AFX_THUNK(self->OnSysCommand(static_cast<UINT>(wp), lp); return 0)    \
    }                                                                                              \
    ,
#define ON_WM_GETMINMAXINFO()                                                                      \
    {                                                                                              \
        WM_GETMINMAXINFO, 0, 0,                                                                    \
            AFX_THUNK(self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lp)); return 0)          \
    }                                                                                              \
    ,
#define ON_WM_QUERYDRAGICON()                                                                      \
    {WM_QUERYDRAGICON, 0, 0, AFX_THUNK(return reinterpret_cast<LRESULT>(self->OnQueryDragIcon()))},
#define ON_WM_DROPFILES()                                                                          \
    {                                                                                              \
        WM_DROPFILES, 0, 0,                                                                        \
            AFX_THUNK(self->OnDropFiles(*reinterpret_cast<const std::vector<std::string>*>(lp));   \
                      return 0)                                                                    \
    }                                                                                              \
    ,
#define ON_WM_TIMER()                                                                              \
    {                                                                                              \
        WM_TIMER, 0, 0, AFX_THUNK(self->OnTimer(static_cast<UINT_PTR>(wp)); return 0)              \
    }                                                                                              \
    ,
// Handler: LRESULT fn(WPARAM, LPARAM). For WM_USER+n and any other message.
#define ON_MESSAGE(msg, fn) {static_cast<UINT>(msg), 0, 0, AFX_THUNK(return self->fn(wp, lp))},
// Handler: void fn(). Menu command or button click with that id.
#define ON_COMMAND(id, fn)                                                                         \
    {                                                                                              \
        WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), AFX_THUNK(self->fn(); return 0)             \
    }                                                                                              \
    ,
#define ON_BN_CLICKED(id, fn) ON_COMMAND(id, fn)
// Handler: void fn(UINT id). Menu commands first..last.
#define ON_COMMAND_RANGE(first, last, fn)                                                          \
    {                                                                                              \
        WM_COMMAND, BN_CLICKED, static_cast<UINT>(first),                                          \
            AFX_THUNK(self->fn(static_cast<UINT>(LOWORD(wp))); return 0), static_cast<UINT>(last)  \
    }                                                                                              \
    ,
// Handler: void fn(). The text of edit control id changed.
#define ON_EN_CHANGE(id, fn)                                                                       \
    {                                                                                              \
        WM_COMMAND, EN_CHANGE, static_cast<UINT>(id), AFX_THUNK(self->fn(); return 0)              \
    }                                                                                              \
    ,

// Event of a hosted control (the browser's DocumentComplete, event id 259).
// Written inside the message map. Handler: void fn(LPDISPATCH frame, VARIANT* url);
// the record types come from platform/dispatch.h; `params` is accepted for the
// familiar shape and ignored.
struct ControlEventArgs {
    UINT event_id;
    void* first;  // LPDISPATCH of the frame (may be null)
    void* second; // VARIANT* holding the URL
};
#define ON_EVENT(theClass, id, dispid, fn, params)                                                 \
    {                                                                                              \
        WM_CONTROL_EVENT, static_cast<UINT>(dispid), static_cast<UINT>(id),                        \
            AFX_THUNK(auto* a = reinterpret_cast<ControlEventArgs*>(lp); self->fn(                 \
                static_cast<LPDISPATCH>(a->first), static_cast<VARIANT*>(a->second));              \
                      return 0)                                                                    \
    }                                                                                              \
    ,
#define VTS_DISPATCH
#define VTS_PVARIANT

// ---- CCmdTarget ------------------------------------------------------------
// What has a message map: every window, and the application object, to which
// a dialog passes on the commands it has no handler for (platform/app.h).
// Thread: the window thread.
class CCmdTarget
{
  public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Runs the map's handler of command id with notification code (0: a menu
    // item, an accelerator key or a button click); FALSE when there is none.
    virtual BOOL OnCmdMsg(UINT id, UINT code);

  protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // The first entry of this object's map chain (own map first, then its
    // bases') that handles the message, or null.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT msg, WPARAM wp, LPARAM lp) const;
};

// ---- CWnd ----------------------------------------------------------------
class CWnd : public CCmdTarget
{
  public:
    CWnd();
    ~CWnd() override;

    // Handle of the window this object is bound to; null when none. Any thread.
    HWND GetSafeHwnd() const { return m_hWnd; }
    // The object bound to a live handle, or null (stale or null handle). Any
    // thread; the result may only be used on the window thread.
    static CWnd* FromHandle(HWND hwnd);

    // Control id given by the dialog template (0 for top-level windows).
    int GetDlgCtrlID() const { return ctrl_id_; }
    CWnd* GetParent() const { return parent_; }
    // The child with that control id, or null. Window thread (or any thread
    // for the text and visibility calls on the result).
    CWnd* GetDlgItem(int id) const;

    // -- messages --
    // Queues the message to this window; any thread; FALSE if the window no
    // longer exists. Handled on the window thread, in posting order.
    BOOL PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0);
    // Runs the message's handler now and returns its result. On the window
    // thread a direct call; from another thread it is queued and the caller
    // waits for the result (0 when the window has gone).
    LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0);
    // Routes one message through the message map; falls back to DefWindowProc.
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    // A dialog's first look at a key pressed anywhere in it, before the
    // focused control (unless that is a text field, which keeps its typing):
    // msg->message is WM_KEYDOWN, wParam the virtual key, hwnd the focused
    // control (may be null). TRUE when the key was taken. Window thread.
    virtual BOOL PreTranslateMessage(MSG* msg)
    {
        (void)msg;
        return FALSE;
    }
    // Default processing of the message now being handled.
    LRESULT Default();
    // Default processing. WM_KEYDOWN: a video child (an external renderer's
    // window, with no keys of its own) passes the key on to its parent; any
    // other window leaves the key to the toolkit's own handling (focus moves).
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp);

    // -- input (window thread) --
    // Mouse events go to this window until ReleaseCapture; returns the previous
    // capture window or null.
    CWnd* SetCapture();
    static CWnd* GetCapture();
    // Keyboard focus; returns the window that had it (null if none).
    CWnd* SetFocus();
    static CWnd* GetFocus();
    BOOL EnableWindow(BOOL enable = TRUE); // returns TRUE if it was disabled
    BOOL IsWindowEnabled() const;

    // -- painting (any thread) --
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const CRect* rect, BOOL erase = TRUE); // null: all
    // Paints pending invalid areas now. Window thread.
    void UpdateWindow();

    // -- geometry --
    // Any thread (read under the window's lock).
    void GetClientRect(CRect* rect) const;
    void GetWindowRect(CRect* rect) const; // screen coordinates
    void ScreenToClient(CPoint* p) const;
    void ScreenToClient(CRect* r) const;
    void ClientToScreen(CPoint* p) const;
    void ClientToScreen(CRect* r) const;
    // Window thread (from others queued): moves/resizes in parent client
    // coordinates (top-level: screen).
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const CRect& r, BOOL repaint = TRUE)
    {
        MoveWindow(r.left, r.top, r.Width(), r.Height(), repaint);
    }
    BOOL SetWindowPos(const CWnd* insert_after, int x, int y, int cx, int cy, UINT flags);
    // Centres a top-level window on the screen (alternate ignored).
    void CenterWindow(CWnd* alternate = nullptr);

    // -- text and visibility (any thread) --
    void SetWindowText(LPCTSTR text);
    int GetWindowText(LPTSTR buffer, int size) const; // NUL-terminated, truncated; returns length
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int id, LPCTSTR text);
    UINT GetDlgItemText(int id, CString& text) const;
    UINT GetDlgItemText(int id, LPTSTR buffer, int size) const;
    // SW_HIDE, SW_SHOW, SW_SHOWNORMAL, SW_MAXIMIZE, SW_MINIMIZE, SW_RESTORE...;
    // returns whether it was visible before.
    BOOL ShowWindow(int cmd);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const; // minimised (top-level)
    BOOL IsZoomed() const; // maximised (top-level)

    // Destroys the window (WM_DESTROY to it and its children). Window thread.
    virtual BOOL DestroyWindow();

    // X11 id of the window's own native window, for SDL_WINDOWID; realises the
    // widget. Window thread. 0 when the window has no widget.
    unsigned long GetNativeWindowId();

    // -- framework internals, used by the layer's own files --
    GtkWidget* GetWidget() const { return widget_; }
    // The child windows' handles, in creation order (a copy). Any thread.
    std::vector<HWND> ChildHandles() const;
    // Binds this object to a window created by the layer (a dialog control).
    void AttachWidget(GtkWidget* widget, CWnd* parent, int ctrl_id, const CRect& rect);
    // Hands the window of `from` to this object (dialog data exchange).
    void TakeOver(CWnd* from);
    // The cairo context of the paint in progress (inside WM_PAINT), or null.
    cairo_t* PaintContext() const { return paint_cr_; }
    void SetPaintContext(cairo_t* cr) { paint_cr_ = cr; }

    HWND m_hWnd = nullptr;

  protected:
    // Handlers' default processing; each runs Default().
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnSetFocus(CWnd* old_focus);
    afx_msg void OnKillFocus(CWnd* new_focus);
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSysCommand(UINT id, LPARAM lp);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg HICON OnQueryDragIcon();

    // Called by the layer when the window has been destroyed (after
    // WM_DESTROY); unbinds the object. Dialogs use it to end their loop.
    virtual void PostNcDestroy() {}

  private:
    friend class WindowRegistry;
    friend struct WndAccess;
    void Unbind();

    // Owned by the window thread: the widget, tree position, paint state, the
    // message being handled.
    GtkWidget* widget_ = nullptr;
    GtkWidget* container_ = nullptr; // top-level: the fixed area holding its children
    int kind_ = 0;                   // what the widget is (WidgetKind, wnd_internal.h)
    CWnd* parent_ = nullptr;
    int ctrl_id_ = 0;
    cairo_t* paint_cr_ = nullptr;
    UINT cur_msg_ = 0;
    WPARAM cur_wp_ = 0;
    LPARAM cur_lp_ = 0;

    // Guarded by state_lock_: what other threads may read or set.
    mutable std::mutex state_lock_;
    std::vector<HWND> children_; // child windows, in creation order
    std::string text_;
    bool visible_ = false;
    bool enabled_ = true;
    CRect rect_;           // in parent client coordinates (top-level: screen)
    CSize client_size_;    // top-level: its client area; children: rect_ size
    CPoint client_origin_; // top-level: screen position of its client area
    bool iconic_ = false;
    bool zoomed_ = false;
};

// Thin subclasses named by the window side; they behave as CWnd.
class CStatic : public CWnd
{
};
class CButton : public CWnd
{
  public:
    // A check box's state (ControlKind::CheckBox): BST_CHECKED or
    // BST_UNCHECKED; a push button reads unchecked. SetCheck raises no
    // BN_CLICKED. Window thread.
    int GetCheck() const;
    void SetCheck(int state);
};
class CEdit : public CWnd
{
};

// ---- free functions ------------------------------------------------------
// Any thread. FALSE if the handle no longer names a window.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// TRUE while the handle names a live window. Any thread.
BOOL IsWindow(HWND hwnd);
// High bit set (value < 0) while the key is down, as seen by the window
// thread's keyboard events. Any thread.
SHORT GetKeyState(int virtual_key);
// The virtual key code of a toolkit key value (GDK keyval), as key messages
// carry it; 0 when there is none. Any thread.
UINT VirtualKeyFromKeyval(unsigned keyval);
BOOL ReleaseCapture();
// SM_CXICON, SM_CYICON (32), SM_CXSCREEN, SM_CYSCREEN.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
int GetSystemMetrics(int index);
