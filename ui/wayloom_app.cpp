// The application object and the program's start: the command line, then the
// framework, then the main dialog, run modally until it ends.
#include <glib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "console_window.h"
#include "help_text.h"
#include "map_tiles.h"
#include "program_files.h"
#include "platform/shell.h"
#include "platform/translate.h"
#include "platform/web_browser.h"
#include "platform/window_thread.h"
#include "wayloom_dlg.h"
#include "wayloom_resources.h"

namespace
{
CWayloomApp theApp;

// Once the dialog has its video area: hands the start file to its path box
// (the engine draws into that area's window) and lets the map's library load.
bool start_pending = false; // window thread: the start file has not been handed over yet
guint start_watch = 0;      // window thread: the timeout of StartWhenShown while it runs

// The longest the map waits for the start file's playback to begin (the
// playback reports its first position through SetElapsedTime, which loads
// the map's library at once).
constexpr guint kMapWaitsForPlaybackMs = 1000;

gboolean LoadMapLibrary(gpointer)
{
    AfxPreloadWebBrowser();
    return G_SOURCE_REMOVE;
}

gboolean StartWhenShown(gpointer)
{
    CWayloomApp* app = static_cast<CWayloomApp*>(AfxGetApp());
    CWayloomDlg* dlg = app ? app->dialog : nullptr;
    // As soon as the dialog has its video area's X window, before the window
    // is on screen: the engine's opening and decoding then overlap the
    // window's showing, and the first picture is drawn once the area is laid
    // out (a picture drawn before that is drawn again when it is). The
    // engine's boxes wait until the window is on screen (WaitOnScreen).
    // A trip (or nothing) waits for the window as before: its scan's boxes
    // come from the window thread, which cannot wait for itself.
    if (dlg && (!dlg->IsRunning() || !dlg->video_window_handle))
        return G_SOURCE_CONTINUE;
    if (start_pending && dlg && app && app->start_file.empty() && !dlg->IsWindowVisible())
        return G_SOURCE_CONTINUE;
    if (!start_pending) {
        if (dlg && dlg->IsRunning() && !dlg->IsWindowVisible())
            return G_SOURCE_CONTINUE;
        if (dlg)
            dlg->on_screen.store(true);
        start_watch = 0;
        return G_SOURCE_REMOVE;
    }
    start_pending = false;
    // --track's file, read already, goes with what the command line plays.
    if (dlg && dlg->IsRunning() && CommandLineTrack())
        dlg->UseExternalTrack(*CommandLineTrack());
    if (app && !app->start_file.empty()) {
        if (dlg && dlg->IsRunning())
            dlg->SetPathFromOutside(app->start_file.c_str());
        g_timeout_add(kMapWaitsForPlaybackMs, LoadMapLibrary, nullptr);
    } else if (app && !app->start_trip.empty()) {
        if (dlg && dlg->IsRunning())
            dlg->OpenTrip(app->start_trip, true);
        g_timeout_add(kMapWaitsForPlaybackMs, LoadMapLibrary, nullptr);
    } else {
        AfxPreloadWebBrowser();
    }
    return G_SOURCE_CONTINUE; // on to the window's first showing
}
} // namespace

BEGIN_MESSAGE_MAP(CWayloomApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

// The name boxes carry in their title. The platform layer learns the
// program's name and folders before anything else runs: this object is made
// before main.
CWayloomApp::CWayloomApp() : CWinApp("Wayloom")
{
    UseWayloomFiles();
}

CString CWayloomApp::GetHelpText() const
{
    return WayloomWindowHelpText().c_str();
}

BOOL CWayloomApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls;
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);

    CWinApp::InitInstance();
    AfxEnableControlContainer();
    auto* shell_manager = new CShellManager;
    SetRegistryKey("应用程序向导生成的本地应用程序");

    {
        CWayloomDlg dlg;
        m_pMainWnd = &dlg;
        dialog = &dlg;
        start_pending = true;
        dlg.on_screen.store(false);
        start_watch = g_timeout_add(2, StartWhenShown, nullptr);
        dlg.DoModal();
        if (start_watch)
            g_source_remove(start_watch);
        start_watch = 0;
        start_pending = false;
        // The engine and the watcher have gone (the dialog's shut-down waited
        // for them) before the object goes.
        dlg.Teardown();
        start_file_failed = dlg.OutsideFileFailed();
        dialog = nullptr;
        m_pMainWnd = nullptr;
    }
    delete shell_manager;
    return FALSE;
}

int RunWayloom(int argc, char** argv)
{
    CommandLineStart start;
    const int ran = RunCommandLine(argc, argv, &start);
    if (ran != kCommandLineStartWindow)
        return ran;
    const std::vector<std::string>& files = start.files;
    // One file plays as it is; a folder or several files are a trip.
    struct stat st;
    const bool one_file =
        files.size() == 1 && !(stat(files[0].c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    const std::string file = one_file ? files[0] : "";
    if (!one_file)
        theApp.start_trip = files;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        if (!file.empty())
            return RunConsolePlayback(file.c_str());
        if (!files.empty()) {
            std::fputs(
                "wayloom: a trip plays in the window only; there is no display (see --help)\n",
                stderr);
            return 1;
        }
        std::fputs("wayloom: no display to show the window on (see --help)\n", stderr);
        return 1;
    }
    // The map's browser library is loaded once the window is up and, with a
    // file to play, once its playback has begun: loading it holds up every
    // other library opened meanwhile, and the first picture needs several.
    AfxDeferWebBrowserLoading();
    AfxSetTextDomain("wayloom");
    theApp.start_file = file;
    RegisterWayloomResources();
    int gtk_argc = 1;
    int status = AfxWinMain(gtk_argc, argv);
    // The window stays until the user closes it; the status then says
    // whether the file named on the command line could be played.
    if (status == 0 && theApp.start_file_failed)
        status = 1;
    return status;
}
