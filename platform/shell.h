// Shell services of the framework layer: the modal message box, the
// open-file dialog with its filter string ("Description|*.a;*.b|...||"), and
// the file existence test.
//
// Threads: AfxMessageBox may be called from any thread (off the window thread
// the box is shown by the window thread while the caller waits); CFileDialog
// on the window thread; PathFileExistsA anywhere. Under a test seam
// (platform/test_seam.h) boxes and file dialogs are answered by the test on
// the calling thread instead of being shown.
#pragma once
#include <string>
#include <vector>

#include "platform/cstring.h"
#include "platform/wnd.h"

// Message box types (buttons | icon).
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr UINT MB_ICONSTOP = MB_ICONERROR;
constexpr UINT MB_ICONMASK = 0x000000F0;

// Shows a modal box with text (a message id, shown in the user's language,
// platform/translate.h) and the buttons of type; returns IDOK or IDCANCEL
// (IDOK for a box with only OK, also when it is closed otherwise), or IDYES,
// IDNO and IDCANCEL (closed otherwise: IDCANCEL, or IDNO without a cancel
// button). The box is never narrower than its title or 320 pixels, and
// cannot be resized or maximised.
// The window thread's loop runs while it is open.
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT help_id = 0);

// Where a box comes from (recorded by the test seam).
enum class BoxOrigin { Application, PageAlert, PageConfirm, PagePrompt };
// The one path every box takes: seam, or a real modal box. caption may be empty.
int ShowMessageBox(const std::string& text, const std::string& caption, UINT type,
                   BoxOrigin origin);

// A help box with one OK button: each line of text that holds a tab is a row
// of a table, the part before the tab in the first column and the rest in
// the second, so the columns line up in any font; other lines span both.
// Never taller than the screen's work area (the table then scrolls). The
// test seam records it as a box of type MB_OK | MB_ICONINFORMATION with the
// text as given. Any thread, as AfxMessageBox; text is shown as it is.
void ShowHelpBox(const std::string& text);

// ---- open-file dialog ----------------------------------------------------------------
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;

// One entry of a filter string "Description|*.a;*.b|...||".
struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;
};
// Splits a filter string; entries without patterns are dropped.
std::vector<FileFilter> ParseFileFilter(const char* filter);

class CFileDialog
{
  public:
    CFileDialog(BOOL open_dialog, LPCTSTR default_ext = nullptr, LPCTSTR file_name = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                CWnd* parent = nullptr, DWORD size = 0, BOOL vista_style = TRUE);
    virtual ~CFileDialog() = default;

    // Shows the dialog; IDOK when a file was chosen, IDCANCEL otherwise.
    // Window thread.
    virtual INT_PTR DoModal();
    // The folder the dialog starts in (before DoModal; "" leaves it to the
    // toolkit).
    void SetInitialFolder(const std::string& folder) { folder_ = folder; }
    // Full path of the chosen file ("" before a successful DoModal); the
    // first one when several were chosen.
    CString GetPathName() const { return path_; }
    // Every chosen file, in the order given (OFN_ALLOWMULTISELECT).
    const std::vector<std::string>& GetPathNames() const { return paths_; }
    // Its last component.
    CString GetFileName() const;

  protected:
    // Shows the toolkit's chooser for `action` (a GtkFileChooserAction);
    // IDOK with paths_ filled, IDCANCEL otherwise.
    INT_PTR RunChooser(int action, bool pick_folder);

  private:
    bool open_;
    bool multiple_ = false;
    std::string default_ext_;
    std::string file_name_;
    std::string filter_;
    CWnd* parent_;
    std::string folder_;
    CString path_;
    std::vector<std::string> paths_;
};

// Chooses a folder (MFC's folder picker): DoModal, then GetPathName.
class CFolderPickerDialog : public CFileDialog
{
  public:
    explicit CFolderPickerDialog(LPCTSTR folder = nullptr, DWORD flags = 0, CWnd* parent = nullptr,
                                 DWORD size = 0);
    INT_PTR DoModal() override;
};

// Non-zero when something exists at path.
BOOL PathFileExistsA(LPCSTR path);
#define PathFileExists PathFileExistsA
