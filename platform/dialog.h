// Dialogs built from a control table: the template records, the resource
// tables (dialogs, menus, icons) they are looked up in, CDialog / CDialogEx
// with DoModal, and data exchange (DDX_Control).
//
// Thread: everything here runs on the window thread, except registering
// resources, which is done once at start-up before any dialog exists.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/cstring.h"
#include "platform/wnd.h"

// ---- templates -------------------------------------------------------------
// Window styles used by control templates.
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// Text alignment of static text controls.
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;

enum class ControlKind {
    Static,   // text label (SS_LEFT / SS_CENTER / SS_RIGHT); its whole text shows
              // inside its rectangle (condensed, then smaller, where the font
              // sets it wider)
    Picture,  // owner-painted area: WM_PAINT, mouse, keys and focus reach its CWnd
    Video,    // native child window painted black, for an external renderer
              // (SDL_WINDOWID); it selects no mouse-button events itself; it
              // takes the keyboard focus and its keys reach the dialog as
              // WM_KEYDOWN (Tab, Enter, Escape stay the dialog's)
    Button,   // push button: WM_COMMAND BN_CLICKED to the dialog
    Edit,     // one-line text box: WM_COMMAND EN_CHANGE to the dialog
    Browser,  // hosted web browser (platform/web_browser.h)
    ListBox,  // scrolled rows of text (platform/list_box.h): WM_COMMAND LBN_DBLCLK
    CheckBox, // check box with its label: WM_COMMAND BN_CLICKED to the dialog on each
              // toggle; its state through CButton::GetCheck / SetCheck
};

// One control. Rectangle in dialog units (see DialogBaseUnits).
struct ControlTemplate {
    UINT id;
    ControlKind kind;
    const char* text; // label, button text or initial edit text; may be null
    int x, y, cx, cy;
    DWORD style; // WS_VISIBLE, WS_DISABLED, SS_...
};

struct DialogTemplate {
    const char* caption;
    int cx, cy;            // client size in dialog units
    const char* font_face; // "MS Shell Dlg" is shown with the desktop's sans font
    int font_points;
    UINT menu_id;                          // 0: no menu
    std::vector<ControlTemplate> controls; // in creation order
};

struct MenuItemTemplate {
    UINT id; // WM_COMMAND id sent to the dialog; for a submenu, the id SetMenuItems names it by
    const char* text;
    bool submenu = false; // heads a submenu whose items SetMenuItems gives
    // The key that does the same, shown at the item's right in the toolkit's
    // accelerator notation ("<Control>o", "greater"); null none. Shown only:
    // the dialog's own key handling carries it out.
    const char* shortcut = nullptr;
};
struct MenuPopupTemplate {
    const char* text;
    std::vector<MenuItemTemplate> items;
};

// Resource tables. Registering an id again replaces the earlier entry.
void RegisterDialogTemplate(UINT id, DialogTemplate tmpl);
void RegisterMenu(UINT id, std::vector<MenuPopupTemplate> popups);
// An icon from pixels (COLORREF, row-major, top row first; alpha is opaque).
void RegisterIcon(UINT id, int width, int height, std::vector<COLORREF> pixels);
// The icon registered under id, or null. The handle lives for the process.
HICON LoadIconResource(UINT id);

// Pixel size of one base unit of the given dialog font: cx = average
// character width, cy = character height. A dialog unit is cx/4 pixels
// horizontally and cy/8 pixels vertically.
CSize DialogBaseUnits(const char* font_face, int font_points);
// A rectangle in dialog units in pixels, with those base units.
CRect DialogUnitsToPixels(CSize base_units, int x, int y, int cx, int cy);

// ---- data exchange ------------------------------------------------------------
class CDialog;
class CDataExchange
{
  public:
    CDataExchange(CDialog* dlg, BOOL save) : m_pDlgWnd(dlg), m_bSaveAndValidate(save) {}
    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};
// Binds control id of the dialog to `control`, which from then on is the
// window's object: it receives the control's messages and GetDlgItem returns
// it. Binding an already bound member again does nothing.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// ---- dialogs -----------------------------------------------------------------------
class CDialog : public CWnd
{
  public:
    explicit CDialog(UINT template_id, CWnd* parent = nullptr);
    ~CDialog() override;

    // Creates the dialog and its controls, runs OnInitDialog, shows it and
    // runs the window thread's loop until EndDialog; then destroys the window
    // and returns the value given to EndDialog (-1 when the template is
    // missing). Window thread.
    virtual INT_PTR DoModal();
    // The same without the loop (a modeless dialog); FALSE when the template
    // is missing. The caller ends it with EndDialog or DestroyWindow.
    BOOL Create(UINT template_id, CWnd* parent = nullptr);
    // Ends the dialog with result: the modal loop returns. Window thread.
    void EndDialog(int result);
    // True between Create and the end of the dialog.
    bool IsRunning() const { return m_hWnd != nullptr && !ended_; }

    // Called after the controls exist and before the dialog is shown; the
    // base runs DoDataExchange. Return TRUE.
    virtual BOOL OnInitDialog();
    // Commands (WM_COMMAND with code 0) the dialog's map has no handler for
    // go on to the application object's map (AfxGetApp); F1 sends ID_HELP.
    // Enter (when no push button has the focus) and command IDOK: EndDialog(IDOK).
    virtual void OnOK();
    // Escape, command IDCANCEL and the default WM_CLOSE: EndDialog(IDCANCEL).
    virtual void OnCancel();
    BOOL UpdateData(BOOL save = TRUE);

    // Sets the window icon; returns the previous one of that size.
    HICON SetIcon(HICON icon, BOOL big);

    // Full screen: the menu bar goes and the window covers the screen (the
    // window manager's full-screen state; without a window manager the
    // window is moved over the screen itself); off puts both back. The
    // client area's new size arrives as WM_SIZE. Window thread.
    void SetFullScreen(bool on);

    // A text at the right end of the menu bar (a dialog with a menu), shown
    // in full as far as the bar leaves room, else cut at its start; "" none.
    // Window thread.
    void SetMenuBarText(const std::string& text);
    std::string MenuBarText() const;
    // A short text left of that one (a state), never cut; "" none. Window thread.
    void SetMenuBarState(const std::string& text);
    std::string MenuBarState() const;

    // Files and folders dropped on the dialog (the desktop's drag and drop,
    // as file URIs) arrive as WM_DROPFILES. Window thread.
    void DragAcceptFiles(BOOL accept = TRUE);
    bool IsFullScreen() const { return full_screen_; }

    // One item of a menu made at run time: its command id and its text (UTF-8).
    struct MenuEntry {
        UINT id;
        std::string text;
        bool enabled = true;
    };
    // Replaces the items of the submenu headed by `submenu_id` (an item of the
    // menu template with submenu set).
    // Window thread.
    void SetMenuItems(UINT submenu_id, const std::vector<MenuEntry>& items);
    // The texts of that submenu's items, in order (for tests). Window thread.
    std::vector<std::string> MenuItemTexts(UINT submenu_id) const;
    // Greys out (or enables) the template's item `id`. Window thread.
    void EnableMenuItem(UINT id, bool enabled);
    bool IsMenuItemEnabled(UINT id) const;
    // The shortcut shown beside the template's item `id`, as the toolkit
    // labels it ("Ctrl+O"); "" none. Window thread.
    std::string MenuItemShortcut(UINT id) const;

    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

  protected:
    virtual void DoDataExchange(CDataExchange* dx);
    void PostNcDestroy() override;

  private:
    friend struct DialogBuilder;
    // Owned by the window thread.
    UINT template_id_;
    CWnd* owner_;
    int result_ = -1;
    bool ended_ = false;
    bool toolkit_syscommand_ = false; // WM_SYSCOMMAND raised for a change already made
    struct _GMainLoop* loop_ = nullptr;
    HICON big_icon_ = nullptr;
    HICON small_icon_ = nullptr;
    CRect restore_rect_; // emulated maximise without a window manager
    bool emulated_zoom_ = false;
    bool full_screen_ = false;
    bool emulated_full_screen_ = false;
    CRect full_screen_restore_rect_;   // where the window was before emulated full screen
    CSize full_screen_restore_client_; // and its client size
    CSize last_client_;
    std::vector<std::unique_ptr<CWnd>> controls_; // the objects the controls start with
    void* builder_ = nullptr;                     // toolkit state (dialog.cpp)
};

class CDialogEx : public CDialog
{
  public:
    using CDialog::CDialog;
};
