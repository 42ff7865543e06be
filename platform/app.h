// The application object and the start-up calls of a dialog-based program.
// The application object is a command target: a dialog passes on to its
// message map the commands it has no handler for.
//
// Thread: the window thread (the one that runs AfxWinMain).
#pragma once
#include "platform/dialog.h"
#include "platform/wnd.h"

class CWinApp : public CCmdTarget
{
  public:
    // The one application object; registers itself for AfxGetApp.
    explicit CWinApp(LPCTSTR app_name = nullptr);
    ~CWinApp() override;

    // Start-up; returning FALSE ends the program (a dialog-based program runs
    // its dialog modally inside and returns FALSE).
    virtual BOOL InitInstance() { return TRUE; }
    // Runs when InitInstance returned TRUE, until the main window is gone.
    virtual int Run();
    virtual int ExitInstance() { return 0; }

    // Remembered; nothing is stored under it.
    void SetRegistryKey(LPCTSTR key);
    HICON LoadIcon(UINT id) const { return LoadIconResource(id); }
    // The help command's handler: shows GetHelpText in a help box with an
    // OK button (ShowHelpBox, so the test seam answers it); nothing when
    // there is no text. A derived class routes ID_HELP here in its map.
    afx_msg void OnHelp();
    // The program's help text (UTF-8), as ShowHelpBox lays it out (a tab
    // splits a line into two columns); none unless the program gives one.
    virtual CString GetHelpText() const { return CString(); }

    CWnd* m_pMainWnd = nullptr;
    CString m_pszRegistryKey;
    CString m_pszAppName;
};

CWinApp* AfxGetApp();

// The program's entry: AfxWinInit, then the application's InitInstance (and
// Run when it returns TRUE); returns the exit status. 1 when no display.
int AfxWinMain(int argc, char** argv);

// Start-up calls with nothing to do on this platform.
struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
inline BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*)
{
    return TRUE;
}
inline void AfxEnableControlContainer() {}
class CShellManager
{
};

// Command id of the help command.
constexpr UINT ID_HELP = 0xE146; // 57670
