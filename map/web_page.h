// CWebPage: calls the global script functions of the page shown in the hosted
// browser, by name, with every argument as a string. It never raises or shows
// a failure: a failed call returns false and leaves its text in last_error.
//
// Thread: window thread only (the thread that owns the browser). A call is
// synchronous: it returns when the page function has finished, and the window
// thread's loop runs meanwhile (a page alert is answered before it returns).
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dispatch.h"

class CWebPage
{
  public:
    CWebPage() = default;
    virtual ~CWebPage(); // releases the bound document
    CWebPage(const CWebPage&) = delete;
    CWebPage& operator=(const CWebPage&) = delete;

    // Binds to the document d (the browser's Document). Releases the document
    // bound before. false when d is null (the binding stays) or is no HTML
    // document (the bridge is then unbound). The caller keeps its own
    // reference to d.
    bool AttachDocument(IDispatch* d);

    // *out := the script object of the bound document, a reference owned by
    // the caller. false when unbound or when the document gives none.
    bool GetScriptObject(IDispatch** out);

    // Calls the page's global function `function` with the strings of
    // arguments, first element first. result (may be null) receives the
    // function's return value; the caller initialises and clears it.
    bool CallScriptFunction(const std::string& function, const std::vector<std::string>& arguments,
                            VARIANT* result);
    bool CallScriptFunction(const std::string& function, VARIANT* result);
    bool CallScriptFunction(const std::string& function, const std::string& a1, VARIANT* result);
    bool CallScriptFunction(const std::string& function, const std::string& a1,
                            const std::string& a2, VARIANT* result);
    bool CallScriptFunction(const std::string& function, const std::string& a1,
                            const std::string& a2, const std::string& a3, VARIANT* result);

    // Calls `function` once per element of argument_lists, in order, each
    // list as CallScriptFunction passes it; the return values are dropped.
    // The page sees the same calls as from that many CallScriptFunction
    // calls, but a script object that offers IDispatchMany gets them in one
    // exchange instead of one round trip each. Every call runs whether or
    // not an earlier one failed; true when all succeeded. last_error holds
    // the text of the last failed call. An unknown function runs nothing and
    // fails as CallScriptFunction does; an empty list has nothing to call and
    // succeeds without asking the page.
    bool CallScriptFunctionForEach(const std::string& function,
                                   const std::vector<std::vector<std::string>>& argument_lists);

    // last_error := "JSCall Error:\n" followed by text.
    void RecordError(const std::string& text);
    // The system's text for code, with its line end; "FormatMessage Netive
    // Error" when the system has none.
    static std::string SystemErrorText(HRESULT code);

    // Text of the most recent failure ("" until one happens).
    const std::string& LastError() const { return last_error; }
    // True while a document is bound.
    bool IsBound() const { return document != nullptr; }
    // True while one of this bridge's calls waits for the page. The window
    // loop runs meanwhile, so a handler can find the bridge in a call; the
    // page takes one call at a time and refuses another one then
    // (WL_E_PAGE_BUSY), so such a handler keeps its calls for later.
    bool IsCalling() const { return calls_waiting > 0; }
    // handler runs each time a call that waited for the page has returned
    // and no other call of this bridge waits any more; it may post, but not
    // call the page. An empty handler removes it. Window thread.
    void SetCallEndHandler(std::function<void()> handler) { call_end_handler = std::move(handler); }

  private:
    // *script := the script object (a reference for the caller) and *id :=
    // the dispatch id of function in it. false, with the failure recorded,
    // when either cannot be had.
    bool LookUpFunction(const std::string& function, IDispatch** script, DISPID* id);

    // Window thread: the bound document (one counted reference) and the text
    // of the last failure.
    IHTMLDocument2* document = nullptr;
    std::string last_error;
    // Window thread: calls of this bridge waiting for the page (nested ones
    // are refused by the page, so at most one gets that far), and what runs
    // when the last of them returns.
    int calls_waiting = 0;
    std::function<void()> call_end_handler;
    void BeginWait() { ++calls_waiting; }
    void EndWait();
};
