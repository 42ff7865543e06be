/*
 * Carries a program from start-up to exit: the CWinApp constructor stores itself in the_app, and
 * AfxWinMain fetches it from there to run InitInstance, Run and ExitInstance. The object must
 * therefore exist before AfxWinMain looks for it; without one the status is 0.
 */
#include "platform/app.h"

#include <gtk/gtk.h>

#include "platform/shell.h"
#include "platform/window_thread.h"

namespace
{
CWinApp* the_app = nullptr; // set by the application object's constructor
}

CWinApp::CWinApp(LPCTSTR app_name) : m_pszAppName(app_name ? app_name : "")
{
    the_app = this;
}

CWinApp::~CWinApp()
{
    // A later object may have taken the_app over, and its registration must stay.
    if (the_app == this)
        the_app = nullptr;
}

CWinApp* AfxGetApp()
{
    return the_app;
}

void CWinApp::SetRegistryKey(LPCTSTR key)
{
    m_pszRegistryKey = key;
}

void CWinApp::OnHelp()
{
    CString text = GetHelpText();
    if (!text.IsEmpty())
        ShowHelpBox(text.str());
}

int CWinApp::Run()
{
    // A main window created modelessly keeps the program alive while it exists.
    while (m_pMainWnd && m_pMainWnd->GetSafeHwnd())
        g_main_context_iteration(nullptr, TRUE);
    return ExitInstance();
}

int AfxWinMain(int argc, char** argv)
{
    if (!AfxWinInit(&argc, &argv))
        return 1;
    CWinApp* app = AfxGetApp();
    int status = 0;
    if (app) {
        if (!app->m_pszAppName.IsEmpty())
            g_set_application_name(app->m_pszAppName);
        // Run calls ExitInstance itself, so it is called here only after FALSE.
        status = app->InitInstance() ? app->Run() : app->ExitInstance();
    }
    AfxWinTerm();
    return status;
}
