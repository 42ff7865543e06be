/*
 * Turns a browser control's asynchronous navigation into a blocking call: the event map feeds a
 * counter, and the load pumps messages until it rises.
 */
#include "browser_host.h"

#include "platform/window_thread.h"

namespace wayloom_test
{

BEGIN_MESSAGE_MAP(BrowserHostDialog, CDialogEx)
ON_EVENT(BrowserHostDialog, 1002, DISPID_DOCUMENTCOMPLETE, OnDocumentComplete,
         VTS_DISPATCH VTS_PVARIANT)
END_MESSAGE_MAP()

void BrowserHostDialog::RegisterTemplate(UINT id, int cx, int cy)
{
    // Control id 1002 must stay the same here, in the event map and in DDX_Control.
    RegisterDialogTemplate(
        id, DialogTemplate{"browser",
                           cx,
                           cy,
                           "MS Shell Dlg",
                           9,
                           0,
                           {{1002, ControlKind::Browser, nullptr, 0, 0, cx, cy, WS_VISIBLE}}});
}

void BrowserHostDialog::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, 1002, browser);
}

bool BrowserHostDialog::Load(const std::string& path, int timeout_ms)
{
    // Read before Navigate, so a completion delivered during that call still counts: from 2, the
    // wait ends at 3.
    int before = completed;
    browser.Navigate(path.c_str(), nullptr, nullptr, nullptr, nullptr);
    return PumpMessagesUntil([&] { return completed > before; }, timeout_ms);
}

} // namespace wayloom_test
