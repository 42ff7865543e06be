// A dialog whose one control is a browser (id 1002) filling it, counting the
// browser's DocumentComplete events: the host of the browser tests and of the
// bridge's benchmark. Window thread only.
#pragma once
#include <string>

#include "platform/dialog.h"
#include "platform/web_browser.h"

namespace wayloom_test
{

class BrowserHostDialog : public CDialogEx
{
  public:
    // Registers the template `id` (cx by cy dialog units) the host is made
    // from; once per id, after AfxWinInit.
    static void RegisterTemplate(UINT id, int cx, int cy);

    explicit BrowserHostDialog(UINT template_id) : CDialogEx(template_id), template_(template_id) {}
    // Creates the dialog from its template.
    BOOL Create() { return CDialogEx::Create(template_); }
    // Navigates to path (a local path or a URI) and runs the loop until that
    // navigation has completed; false after timeout_ms.
    bool Load(const std::string& path, int timeout_ms = 20000);

    CWebBrowser2 browser;
    int completed = 0; // DocumentComplete events so far

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnDocumentComplete(LPDISPATCH, VARIANT*) { ++completed; }
    DECLARE_MESSAGE_MAP()

  private:
    UINT template_;
};

} // namespace wayloom_test
