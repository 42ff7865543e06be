// The hosted web browser over WebKitGTK: CWebBrowser2 wraps the browser
// control of a dialog (ControlKind::Browser), its document and the page's
// script object (platform/dispatch.h).
//
// Threads: window thread only; the document and script objects refuse calls
// from other threads (WL_E_NO_WINDOW_THREAD).
//
// Script calls are synchronous: GetIDsOfNames and Invoke evaluate in the page
// and run the window thread's loop (posted messages, redraws) until the page
// has answered. While the page shows an alert/confirm/prompt box the call
// waits for the box (shown through ShowMessageBox, so the test seam answers
// it). Otherwise the wait is bounded (SetScriptCallTimeout): a call the page
// does not answer in time fails with WL_E_PAGE_TIMEOUT, and until the page has
// answered it, further calls fail the same way at once (a hung page costs one
// wait, not one per call). A call while a page is loading is refused with
// WL_E_PAGE_LOADING. A page takes one call at a time: a call made while
// another one waits for the same page (from a handler that the waiting loop
// runs) or while the page shows a box is refused at once with WL_E_PAGE_BUSY;
// the caller sends it again when the page is free.
//
// The document handed out stands for "whatever page the browser shows": a
// document bound once keeps reaching the script functions of later pages.
//
// The browser library itself is loaded on a worker thread, so the window does
// not wait for it: by default from the creation of the first browser control,
// or when the program asks for it (AfxDeferWebBrowserLoading, then
// AfxPreloadWebBrowser). The control's view appears when it has loaded. A navigation
// asked for before that starts then; until it has finished GetBusy is TRUE
// and GetDocument null, as for any page still loading.
//
// Links the user follows to web addresses open in the desktop's browser; the
// control keeps its page. The control loads only what the program navigates
// it to and, within the page shown, its own origin (for a file: page, its own
// document: anchors, reloads); whatever else a page asks for is refused.
// Pages' scripts read no local files (file: pages still load scripts and
// pictures from beside them); the program's own pages come through
// AfxServeFolder (browser_folders.h).
#pragma once
#include <functional>
#include <string>

#include "platform/dispatch.h"
#include "platform/wnd.h"

// Event id of DocumentComplete (ON_EVENT(..., DISPID_DOCUMENTCOMPLETE, ...)).
constexpr DISPID DISPID_DOCUMENTCOMPLETE = 259;

class CWebBrowser2 : public CWnd
{
  public:
    // Starts loading url: an absolute local file path (no scheme), or a URI
    // with a scheme. Returns at once; DocumentComplete is raised to the
    // dialog, on the window thread, when the navigation has finished (also
    // when it failed and the browser shows its error page). The optional
    // arguments are accepted and ignored.
    void Navigate(LPCTSTR url, VARIANT* flags, VARIANT* target_frame_name, VARIANT* post_data,
                  VARIANT* headers);
    // The current document as a new reference (the caller releases it), or
    // null while no page has been committed.
    LPDISPATCH GetDocument();
    // URI of the page shown ("" when none).
    CString GetLocationURL();
    // True while a page is loading (or waits for the browser library).
    BOOL GetBusy();
    // The toolkit's web view inside the control, or null until the library
    // has loaded (and for good when it could not be loaded).
    GtkWidget* GetWebViewWidget();
    // Texts the page posts with
    // window.webkit.messageHandlers.program.postMessage(text) go to handler
    // with the address of the page that sent them (the page is outside
    // input: the handler checks both). Other values are dropped. Window
    // thread; the handler runs there. An empty handler drops them all.
    void SetScriptMessageHandler(
        std::function<void(const std::string& page, const std::string& text)> handler);
    // The page as the view shows it, as PNG bytes, handed to `done` on the
    // window thread once the browser has drawn it ("" when there is no view
    // or the browser could not draw it). Returns at once; `done` is called
    // exactly once, also when the control goes away first.
    void Snapshot(std::function<void(std::string png)> done);
};

// Starts loading the browser library in the background. Any thread; later
// calls do nothing.
void AfxPreloadWebBrowser();
// Browser controls no longer start the loading themselves: the program calls
// AfxPreloadWebBrowser when it suits it (the loading holds the dynamic
// loader's lock for its whole time, so anything else that opens a library,
// the toolkit's start among them, waits for it). Call before the first
// browser control is created. Any thread.
void AfxDeferWebBrowserLoading();

// Replaces the desktop's browser for links leaving the page (tests); an empty
// handler restores it. Any thread; the handler runs on the window thread.
void SetOutsideLinkHandler(std::function<void(const std::string&)> handler);

// Longest wait of a script call for the page while no page box is open;
// default 20000 ms. Any thread.
void SetScriptCallTimeout(int ms);
