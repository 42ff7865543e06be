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
// WL_E_PAGE_LOADING.
//
// The document handed out stands for "whatever page the browser shows": a
// document bound once keeps reaching the script functions of later pages.
#pragma once
#include "platform/dispatch.h"
#include "platform/wnd.h"

// Event id of DocumentComplete (ON_EVENT(..., DISPID_DOCUMENTCOMPLETE, ...)).
constexpr DISPID DISPID_DOCUMENTCOMPLETE = 259;

class CWebBrowser2 : public CWnd {
public:
    // Starts loading url: an absolute local file path (no scheme), or a URI
    // with a scheme. Returns at once; DocumentComplete is raised to the
    // dialog, on the window thread, when the navigation has finished (also
    // when it failed and the browser shows its error page). The optional
    // arguments are accepted and ignored.
    void Navigate(LPCTSTR url, VARIANT* flags, VARIANT* target_frame_name, VARIANT* post_data, VARIANT* headers);
    // The current document as a new reference (the caller releases it), or
    // null while no page has been committed.
    LPDISPATCH GetDocument();
    // URI of the page shown ("" when none).
    CString GetLocationURL();
    // True while a page is loading.
    BOOL GetBusy();
};

// Longest wait of a script call for the page while no page box is open;
// default 20000 ms. Any thread.
void SetScriptCallTimeout(int ms);
