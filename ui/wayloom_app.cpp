// The application object and the program's start: the command line, then the
// framework, then the main dialog, run modally until it ends.
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console_window.h"
#include "platform/shell.h"
#include "platform/web_browser.h"
#include "platform/window_thread.h"
#include "wayloom_dlg.h"
#include "wayloom_resources.h"

namespace {
CWayloomApp theApp;

const char* const kUsage =
    "usage: wayloom [FILE]\n"
    "       wayloom --export-gpx FILE\n"
    "       wayloom --export-csv FILE\n"
    "       wayloom --console FILE\n"
    "       wayloom --help\n"
    "\n"
    "Plays a dash-cam recording with its GPS track on a map. With FILE the\n"
    "program starts playing it at once.\n"
    "\n"
    "  --export-gpx FILE  write the GPS track of FILE as GPX 1.1 to standard\n"
    "                     output (needs no display)\n"
    "  --export-csv FILE  write one CSV row per picture of FILE: frame, time,\n"
    "                     UTC, position, speed, course, altitude, fix index\n"
    "  --console FILE     open FILE in the engine without a window and print its\n"
    "                     duration (also used when there is no display)\n"
    "  --help             show this text\n"
    "\n"
    "The map pages are looked up in res/ beside the executable, then in the\n"
    "installed data folder, and only when neither has them in res/ below the\n"
    "current directory. The map's\n"
    "tile source is the first statement of res/getscript.htm (tileUrl: an\n"
    "http(s):// or file:// template with {z}/{x}/{y}, or empty for the built-in\n"
    "world outline alone).\n";

// Once the dialog is on screen: hands the start file to its path box (so the
// engine gets a mapped video window) and lets the map's library load.
bool start_pending = false;  // window thread: the start file has not been handed over yet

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
    if (dlg && dlg->IsRunning() && !dlg->IsWindowVisible()) return G_SOURCE_CONTINUE;
    start_pending = false;
    if (app && !app->start_file.empty()) {
        if (dlg && dlg->IsRunning()) dlg->SetPathFromOutside(app->start_file.c_str());
        g_timeout_add(kMapWaitsForPlaybackMs, LoadMapLibrary, nullptr);
    } else {
        AfxPreloadWebBrowser();
    }
    return G_SOURCE_REMOVE;
}
}  // namespace

BEGIN_MESSAGE_MAP(CWayloomApp, CWinApp)
    ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CWayloomApp::CWayloomApp() : CWinApp(nullptr) {}

CString CWayloomApp::GetHelpText() const { return kUsage; }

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
        guint start = g_timeout_add(20, StartWhenShown, nullptr);
        dlg.DoModal();
        if (start_pending) g_source_remove(start);
        start_pending = false;
        // The engine and the watcher have gone (the dialog's shut-down waited
        // for them) before the object goes.
        dlg.Teardown();
        dialog = nullptr;
        m_pMainWnd = nullptr;
    }
    delete shell_manager;
    return FALSE;
}

int RunWayloom(int argc, char** argv)
{
    if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc >= 2 && !std::strcmp(argv[1], "--console")) {
        if (argc != 3) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        return RunConsolePlayback(argv[2]);
    }
    if (argc > 2 || (argc == 2 && argv[1][0] == '-' && argv[1][1] != '\0')) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string file = argc == 2 ? argv[1] : "";
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        if (!file.empty()) return RunConsolePlayback(file.c_str());
        std::fputs("wayloom: no display to show the window on (see --help)\n", stderr);
        return 1;
    }
    // The map's browser library is loaded once the window is up and, with a
    // file to play, once its playback has begun: loading it holds up every
    // other library opened meanwhile, and the first picture needs several.
    AfxDeferWebBrowserLoading();
    theApp.start_file = file;
    RegisterWayloomResources();
    int gtk_argc = 1;
    return AfxWinMain(gtk_argc, argv);
}
