// The browser control over WebKitWebView: navigation, the DocumentComplete
// event, page boxes, and the document / script objects whose calls evaluate
// in the page and wait for the answer while the window thread's loop runs.
#include "platform/web_browser.h"

#include <gtk/gtk.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/browser_folders.h"
#include "platform/script_string.h"
#include "platform/shell.h"
#include "platform/webkit_api.h"
#include "platform/program_files.h"
#include "platform/window_thread.h"
#include "platform/wnd_internal.h"

namespace
{
std::atomic<int> script_timeout_ms{20000};
// Calls of one InvokeMany exchange: a script of some 50 kB for two short
// arguments each, and few enough that a hung page is noticed per exchange.
constexpr UINT kCallsPerExchange = 1000;
// window.webkit.messageHandlers.<this>: the pages' channel to the program.
constexpr char kScriptChannel[] = "program";

// The loaded library's calls. Only code that has a view calls it, and a view
// exists only once the library has loaded.
const WebKitApi* Api()
{
    return WebKitIfLoaded();
}

std::mutex outside_link_lock;
std::function<void(const std::string&)>
    outside_link_handler; // replaces the desktop's browser (tests)

void OpenLinkOutside(const std::string& uri)
{
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard<std::mutex> guard(outside_link_lock);
        handler = outside_link_handler;
    }
    if (handler) {
        handler(uri);
        return;
    }
    GError* error = nullptr;
    if (!gtk_show_uri_on_window(nullptr, uri.c_str(), GDK_CURRENT_TIME, &error)) {
        std::fprintf(stderr, "%s: cannot open %s: %s\n", AfxProgramName().c_str(), uri.c_str(),
                     error ? error->message : "no handler");
        if (error)
            g_error_free(error);
    }
}

// What the layer keeps per view; owned by the view (freed with it), used on
// the window thread only.
struct ViewState {
    int boxes_open = 0;             // page boxes being shown right now
    int calls_waiting = 0;          // our calls waiting for the page's answer right now
    int stalled = 0;                // calls given up on whose page has not answered yet
    unsigned generation = 0;        // counts page loads; cached name checks are per load
    std::vector<std::string> names; // dispatch id k+1 = names[k]
    std::unordered_map<std::string, unsigned> checked; // name -> generation it was a function in
    std::string requested;                             // the address the program last navigated to
};

ViewState* StateOf(WebKitWebView* view)
{
    return static_cast<ViewState*>(g_object_get_data(G_OBJECT(view), "afx-view-state"));
}

// What the control keeps until and after its view exists; owned by the
// control's widget. Window thread.
struct BrowserSlot {
    GtkWidget* view = nullptr; // the web view once the library has loaded (a child of the control)
    HWND hwnd = nullptr;       // set when the control's signals are connected
    bool failed = false;       // the library could not be loaded: no view will come
    bool navigation_pending = false;
    std::string pending_url; // the latest navigation asked for before the view existed
    // SetScriptMessageHandler's handler (window thread).
    std::function<void(const std::string&, const std::string&)> on_message;
};

BrowserSlot* SlotOf(GtkWidget* control)
{
    return control ? static_cast<BrowserSlot*>(g_object_get_data(G_OBJECT(control), "afx-browser"))
                   : nullptr;
}

WebKitWebView* ViewOf(GtkWidget* control)
{
    BrowserSlot* slot = SlotOf(control);
    return slot && slot->view ? reinterpret_cast<WebKitWebView*>(slot->view) : nullptr;
}

// ---- synchronous evaluation --------------------------------------------------------
struct Evaluation {
    int refs = 2; // the waiter and the callback
    bool done = false;
    bool abandoned = false; // the waiter gave up; the view counts it as stalled
    JSCValue* value = nullptr;
    GError* error = nullptr;
    void Unref()
    {
        if (--refs > 0)
            return;
        if (value)
            g_object_unref(value);
        if (error)
            g_error_free(error);
        delete this;
    }
};

void OnEvaluated(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* ev = static_cast<Evaluation*>(data);
    ev->value = Api()->web_view_evaluate_javascript_finish(reinterpret_cast<WebKitWebView*>(source),
                                                           result, &ev->error);
    ev->done = true;
    if (ev->abandoned) {
        ViewState* st = StateOf(reinterpret_cast<WebKitWebView*>(source));
        if (st && st->stalled > 0)
            --st->stalled;
    }
    ev->Unref();
}

// Runs script in the page and waits. On success *value holds the result (a
// new reference, released by the caller).
// Wakes the waiting loop at its deadline. One source for all calls, re-armed
// by ready time: cheaper than a timer per call. Window thread.
GSource* DeadlineSource()
{
    static GSourceFuncs funcs = {nullptr,
                                 nullptr,
                                 [](GSource* s, GSourceFunc, gpointer) -> gboolean {
                                     g_source_set_ready_time(s, -1);
                                     return G_SOURCE_CONTINUE;
                                 },
                                 nullptr,
                                 nullptr,
                                 nullptr};
    static GSource* source = nullptr;
    if (!source) {
        source = g_source_new(&funcs, sizeof(GSource));
        g_source_set_ready_time(source, -1);
        g_source_attach(source, nullptr);
    }
    return source;
}

HRESULT EvaluateAndWait(WebKitWebView* view, const std::string& script, JSCValue** value,
                        std::string* error_text)
{
    // No cancellable: WebKit's cancellation support costs a third of the
    // round trip, and a call given up on completes later into its record.
    // (Evaluating a script is also cheaper here than the function-call API
    // with arguments as data, so the arguments go as escaped literals.)
    auto* ev = new Evaluation();
    GWeakRef alive;
    g_weak_ref_init(&alive, view);
    Api()->web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, OnEvaluated, ev);
    HRESULT hr = S_OK;
    gint64 timeout_us = static_cast<gint64>(script_timeout_ms.load()) * 1000;
    gint64 deadline = g_get_monotonic_time() + timeout_us;
    GSource* wake = DeadlineSource();
    gint64 armed = -1;
    // While this call waits, the loop below runs handlers that may want the
    // page too; they are refused (UsableView) instead of waiting nested in
    // this wait.
    if (ViewState* st = StateOf(view))
        ++st->calls_waiting;
    while (!ev->done) {
        auto* v = static_cast<WebKitWebView*>(g_weak_ref_get(&alive));
        if (!v) {
            hr = WL_E_BROWSER_GONE;
            break;
        }
        ViewState* st = StateOf(v);
        g_object_unref(v);
        // A page box is the user's time, not the page's: the wait restarts.
        if (st && st->boxes_open > 0)
            deadline = g_get_monotonic_time() + timeout_us;
        if (g_get_monotonic_time() >= deadline) {
            hr = WL_E_PAGE_TIMEOUT;
            break;
        }
        if (armed != deadline) {
            g_source_set_ready_time(wake, deadline);
            armed = deadline;
        }
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_set_ready_time(wake, -1);
    if (auto* v = static_cast<WebKitWebView*>(g_weak_ref_get(&alive))) {
        if (ViewState* st = StateOf(v))
            --st->calls_waiting;
        g_object_unref(v);
    }
    if (hr == WL_E_PAGE_TIMEOUT) {
        // Until the page answers this one, further calls fail at once
        // instead of each waiting out its own time.
        ev->abandoned = true;
        if (ViewState* st = StateOf(view))
            ++st->stalled;
    }
    g_weak_ref_clear(&alive);
    if (hr == S_OK) {
        if (ev->error) {
            if (error_text)
                *error_text = ev->error->message;
            hr = DISP_E_EXCEPTION;
        } else {
            *value = ev->value;
            ev->value = nullptr;
        }
    }
    ev->Unref();
    return hr;
}

// The page's answer as a VARIANT.
void ToVariant(JSCValue* v, VARIANT* out)
{
    VariantInit(out);
    if (!v || Api()->value_is_undefined(v))
        return;
    if (Api()->value_is_null(v)) {
        out->vt = VT_NULL;
    } else if (Api()->value_is_boolean(v)) {
        out->vt = VT_BOOL;
        out->boolVal = Api()->value_to_boolean(v) ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (Api()->value_is_number(v)) {
        double d = Api()->value_to_double(v);
        if (d == static_cast<double>(static_cast<int32_t>(d)) && d >= -2147483648.0 &&
            d <= 2147483647.0) {
            out->vt = VT_I4;
            out->lVal = static_cast<int32_t>(d);
        } else {
            out->vt = VT_R8;
            out->dblVal = d;
        }
    } else {
        gchar* s =
            Api()->value_is_string(v) ? Api()->value_to_string(v) : Api()->value_to_json(v, 0);
        if (s) {
            out->vt = VT_BSTR;
            out->bstrVal = SysAllocString(s);
            g_free(s);
        }
    }
}

// Checks shared by the script object's calls.
HRESULT UsableView(GWeakRef* ref, WebKitWebView** view)
{
    if (!AfxIsWindowThread())
        return WL_E_NO_WINDOW_THREAD;
    auto* v = static_cast<WebKitWebView*>(g_weak_ref_get(ref));
    if (!v)
        return WL_E_BROWSER_GONE;
    if (Api()->web_view_is_loading(v)) {
        g_object_unref(v);
        return WL_E_PAGE_LOADING;
    }
    ViewState* st = StateOf(v);
    if (st && st->stalled > 0) {
        g_object_unref(v);
        return WL_E_PAGE_TIMEOUT;
    }
    // One call at a time per page: a call made while another waits (from a
    // handler the waiting loop runs) or while the page shows a box could only
    // wait inside that wait, and the box, whose own loop is beneath it, could
    // then never close.
    if (st && (st->calls_waiting > 0 || st->boxes_open > 0)) {
        g_object_unref(v);
        return WL_E_PAGE_BUSY;
    }
    *view = v;
    return S_OK;
}

// The arguments of a call as JavaScript source, first first (they come last
// first). DISP_E_TYPEMISMATCH, with *arg_err set, for a kind we cannot pass.
HRESULT ArgumentList(const DISPPARAMS* params, std::string* args, UINT* arg_err)
{
    args->clear();
    UINT n = params ? params->cArgs : 0;
    if (params && params->cNamedArgs)
        return DISP_E_BADPARAMCOUNT;
    if (n && !params->rgvarg)
        return E_INVALIDARG;
    for (UINT k = 0; k < n; ++k) {
        const VARIANT& a = params->rgvarg[n - 1 - k];
        std::string text;
        switch (a.vt) {
        case VT_BSTR:
            text = ScriptString(a.bstrVal ? a.bstrVal : "");
            break;
        case VT_I4:
            text = std::to_string(a.lVal);
            break;
        case VT_R8: {
            char buf[40];
            snprintf(buf, sizeof buf, "%.17g", a.dblVal);
            text = buf;
            break;
        }
        case VT_BOOL:
            text = a.boolVal ? "true" : "false";
            break;
        case VT_NULL:
            text = "null";
            break;
        case VT_EMPTY:
            text = "undefined";
            break;
        default:
            if (arg_err)
                *arg_err = n - 1 - k;
            return DISP_E_TYPEMISMATCH;
        }
        if (k)
            *args += ",";
        *args += text;
    }
    return S_OK;
}

// ---- the script object (the page's window) -------------------------------------------------
class ScriptObject : public IDispatch, public IDispatchMany
{
  public:
    explicit ScriptObject(WebKitWebView* view) { g_weak_ref_init(&view_, view); }

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        if (iid == IID_IDispatchMany) {
            *out = static_cast<IDispatchMany*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }

    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (!names || !ids || count != 1 || !names[0])
            return E_INVALIDARG;
        ids[0] = DISPID_UNKNOWN;
        WebKitWebView* view = nullptr;
        HRESULT hr = UsableView(&view_, &view);
        if (FAILED(hr))
            return hr;
        ViewState* st = StateOf(view);
        std::string name = names[0];
        auto it = st->checked.find(name);
        if (it == st->checked.end() || it->second != st->generation) {
            JSCValue* v = nullptr;
            unsigned generation = st->generation;
            hr = EvaluateAndWait(view, "typeof window[" + ScriptString(name) + "] === 'function'",
                                 &v, nullptr);
            st = StateOf(view);
            if (SUCCEEDED(hr)) {
                bool is_function = Api()->value_is_boolean(v) && Api()->value_to_boolean(v);
                g_object_unref(v);
                if (!is_function)
                    hr = DISP_E_UNKNOWNNAME;
                else if (st)
                    st->checked[name] = generation;
            }
            if (FAILED(hr) || !st) {
                g_object_unref(view);
                return FAILED(hr) ? hr : WL_E_BROWSER_GONE;
            }
        }
        DISPID id = 0;
        for (size_t k = 0; k < st->names.size(); ++k) {
            if (st->names[k] == name)
                id = static_cast<DISPID>(k + 1);
        }
        if (id == 0) {
            st->names.push_back(name);
            id = static_cast<DISPID>(st->names.size());
        }
        ids[0] = id;
        g_object_unref(view);
        return S_OK;
    }

    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, UINT* arg_err) override
    {
        if (!(flags & DISPATCH_METHOD))
            return DISP_E_MEMBERNOTFOUND;
        if (params && params->cNamedArgs)
            return DISP_E_BADPARAMCOUNT;
        if (params && params->cArgs && !params->rgvarg)
            return E_INVALIDARG;
        WebKitWebView* view = nullptr;
        HRESULT hr = UsableView(&view_, &view);
        if (FAILED(hr))
            return hr;
        ViewState* st = StateOf(view);
        if (id < 1 || static_cast<size_t>(id) > st->names.size()) {
            g_object_unref(view);
            return DISP_E_MEMBERNOTFOUND;
        }
        std::string args;
        hr = ArgumentList(params, &args, arg_err);
        if (FAILED(hr)) {
            g_object_unref(view);
            return hr;
        }
        // A plain call of the window's property: the name was checked to be
        // a function of this page by GetIDsOfNames, and a wrapper function
        // around the call would cost a quarter of the round trip. A name
        // that stopped being a function fails as the page's TypeError.
        std::string script =
            "window[" + ScriptString(st->names[static_cast<size_t>(id) - 1]) + "](" + args + ")";
        JSCValue* v = nullptr;
        std::string error_text;
        hr = EvaluateAndWait(view, script, &v, &error_text);
        g_object_unref(view);
        if (hr == DISP_E_EXCEPTION && excep) {
            memset(excep, 0, sizeof *excep);
            excep->scode = DISP_E_EXCEPTION;
            excep->bstrDescription = SysAllocString(error_text.c_str());
        }
        if (FAILED(hr))
            return hr;
        if (result) {
            VariantClear(result);
            ToVariant(v, result);
        }
        if (v)
            g_object_unref(v);
        return S_OK;
    }

    // The calls go in exchanges of up to kCallsPerExchange. Each call is
    // wrapped on its own, so one that throws does not stop the ones after
    // it; the page answers with the positions of those that threw.
    HRESULT InvokeMany(DISPID id, UINT count, DISPPARAMS* calls, HRESULT* results) override
    {
        if (count && !calls)
            return E_INVALIDARG;
        for (UINT k = 0; k < count && results; ++k)
            results[k] = S_OK;
        bool any_failed = false;
        UINT next = 0;
        while (next < count) {
            WebKitWebView* view = nullptr;
            HRESULT hr = UsableView(&view_, &view);
            ViewState* st = SUCCEEDED(hr) ? StateOf(view) : nullptr;
            if (SUCCEEDED(hr) && (id < 1 || static_cast<size_t>(id) > st->names.size())) {
                g_object_unref(view);
                hr = DISP_E_MEMBERNOTFOUND;
            }
            if (FAILED(hr)) {
                for (UINT k = next; k < count && results; ++k)
                    results[k] = hr;
                return hr;
            }
            UINT end = count - next > kCallsPerExchange ? next + kCallsPerExchange : count;
            std::string script =
                "(function(){var n=" + ScriptString(st->names[static_cast<size_t>(id) - 1]) +
                ",e=[];";
            std::vector<UINT> sent; // position in the script -> call index
            for (UINT k = next; k < end; ++k) {
                std::string args;
                HRESULT ahr = ArgumentList(&calls[k], &args, nullptr);
                if (FAILED(ahr)) {
                    if (results)
                        results[k] = ahr;
                    any_failed = true;
                    continue;
                }
                script += "try{window[n](" + args + ")}catch(x){e.push(" +
                          std::to_string(sent.size()) + ")}";
                sent.push_back(k);
            }
            script += "return e.join(',')})()";
            JSCValue* v = nullptr;
            hr = sent.empty() ? S_OK : EvaluateAndWait(view, script, &v, nullptr);
            g_object_unref(view);
            if (FAILED(hr)) {
                // The page did not run this exchange (or not to its end):
                // none of its calls is known to have run.
                for (UINT k : sent)
                    if (results)
                        results[k] = hr;
                for (UINT k = end; k < count && results; ++k)
                    results[k] = hr;
                if (v)
                    g_object_unref(v);
                return hr;
            }
            gchar* thrown = v && Api()->value_is_string(v) ? Api()->value_to_string(v) : nullptr;
            for (const char* p = thrown; p && *p;) {
                char* stop = nullptr;
                unsigned long at = std::strtoul(p, &stop, 10);
                if (stop == p)
                    break;
                if (at < sent.size()) {
                    if (results)
                        results[sent[at]] = DISP_E_EXCEPTION;
                    any_failed = true;
                }
                p = *stop == ',' ? stop + 1 : stop;
            }
            g_free(thrown);
            if (v)
                g_object_unref(v);
            next = end;
        }
        return any_failed ? S_FALSE : S_OK;
    }

  private:
    ~ScriptObject() override { g_weak_ref_clear(&view_); }
    std::atomic<ULONG> refs_{1};
    GWeakRef view_; // the view; empty once it is destroyed
};

// ---- the document
// --------------------------------------------------------------------------------
class HtmlDocument : public IHTMLDocument2
{
  public:
    explicit HtmlDocument(WebKitWebView* view) { g_weak_ref_init(&view_, view); }

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLDocument2) {
            *out = static_cast<IHTMLDocument2*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }
    // The document's own members are not reachable by name.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) override
    {
        if (ids)
            ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT get_Script(IDispatch** script) override
    {
        if (!script)
            return E_POINTER;
        *script = nullptr;
        auto* v = static_cast<WebKitWebView*>(g_weak_ref_get(&view_));
        if (!v)
            return WL_E_BROWSER_GONE;
        *script = new ScriptObject(v);
        g_object_unref(v);
        return S_OK;
    }

  private:
    ~HtmlDocument() override { g_weak_ref_clear(&view_); }
    std::atomic<ULONG> refs_{1};
    GWeakRef view_;
};

// ---- signals
// -------------------------------------------------------------------------------------
void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
{
    if (ViewState* st = StateOf(view)) {
        if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_COMMITTED) {
            ++st->generation;
            st->stalled = 0; // a new page: what the old one owed does not count
        }
    }
    if (event != WEBKIT_LOAD_FINISHED)
        return;
    HWND hwnd = static_cast<HWND>(data);
    const char* uri = Api()->web_view_get_uri(view);
    std::string url = uri ? uri : "";
    // Raised from the queue, not from inside the toolkit's signal, so the
    // handler may make script calls.
    AfxQueueOnWindowThread([hwnd, url] {
        auto* browser = dynamic_cast<CWebBrowser2*>(CWnd::FromHandle(hwnd));
        CWnd* browser_wnd = browser ? browser : CWnd::FromHandle(hwnd);
        if (!browser_wnd || !browser_wnd->GetParent())
            return;
        WebKitWebView* view = ViewOf(browser_wnd->GetWidget());
        IDispatch* frame = view ? new HtmlDocument(view) : nullptr;
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(url.c_str());
        ControlEventArgs args{static_cast<UINT>(DISPID_DOCUMENTCOMPLETE), frame, &v};
        browser_wnd->GetParent()->WindowProc(WM_CONTROL_EVENT,
                                             static_cast<WPARAM>(browser_wnd->GetDlgCtrlID()),
                                             reinterpret_cast<LPARAM>(&args));
        VariantClear(&v);
        if (frame)
            frame->Release();
    });
}

gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer)
{
    g_object_ref(view);
    ViewState* st = StateOf(view);
    if (st)
        ++st->boxes_open;
    const char* title = Api()->web_view_get_title(view);
    std::string caption = title ? title : "";
    std::string text =
        Api()->script_dialog_get_message(dialog) ? Api()->script_dialog_get_message(dialog) : "";
    switch (Api()->script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
        ShowMessageBox(text, caption, MB_OK | MB_ICONWARNING, BoxOrigin::PageAlert);
        break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: {
        int a =
            ShowMessageBox(text, caption, MB_OKCANCEL | MB_ICONQUESTION, BoxOrigin::PageConfirm);
        Api()->script_dialog_confirm_set_confirmed(dialog, a == IDOK);
        break;
    }
    case WEBKIT_SCRIPT_DIALOG_PROMPT: {
        // No text entry in our boxes: OK answers with the page's default text.
        int a = ShowMessageBox(text, caption, MB_OKCANCEL | MB_ICONQUESTION, BoxOrigin::PagePrompt);
        if (a == IDOK)
            Api()->script_dialog_prompt_set_text(
                dialog, Api()->script_dialog_prompt_get_default_text(dialog));
        break;
    }
    default:
        break;
    }
    if ((st = StateOf(view)))
        --st->boxes_open;
    g_object_unref(view);
    return TRUE;
}

void OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer)
{
    if (ViewState* st = StateOf(view)) {
        ++st->generation;
        st->stalled = 0;
    }
}

// Whether two addresses name the same document: equal, or (file: addresses,
// escaped in different ways) the same file; the fragment does not count.
bool SameDocument(const std::string& a, const std::string& b)
{
    auto strip = [](const std::string& u) { return u.substr(0, u.find('#')); };
    std::string x = strip(a), y = strip(b);
    if (x == y)
        return true;
    gchar* fx = g_filename_from_uri(x.c_str(), nullptr, nullptr);
    gchar* fy = g_filename_from_uri(y.c_str(), nullptr, nullptr);
    bool same = fx && fy && strcmp(fx, fy) == 0;
    g_free(fx);
    g_free(fy);
    return same;
}

// scheme://host of an address, lower-case; "" when it has none. file:
// addresses have no origin they share: each is its own document.
std::string OriginOf(const std::string& uri)
{
    GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_ENCODED, nullptr);
    if (!parsed)
        return "";
    const char* scheme = g_uri_get_scheme(parsed);
    const char* host = g_uri_get_host(parsed);
    std::string origin;
    if (scheme && host && *host && g_ascii_strcasecmp(scheme, "file") != 0) {
        origin = std::string(scheme) + "://" + host;
        for (char& c : origin)
            c = g_ascii_tolower(c);
    }
    g_uri_unref(parsed);
    return origin;
}

// What the control's view may load: the address the program navigated to,
// and within the page shown its own origin (or, for a file: page, its own
// document: anchors, reloads). A link the user follows to a web address (or
// into a new window) opens in the desktop's web browser; the control keeps
// its page. Everything else a page asks for (a script sending the view to a
// file: address, to another scheme, to the web, a frame of another origin)
// is refused.
gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    WebKitNavigationAction* action = Api()->navigation_policy_decision_get_navigation_action(
        reinterpret_cast<WebKitNavigationPolicyDecision*>(decision));
    const char* uri = Api()->uri_request_get_uri(Api()->navigation_action_get_request(action));
    std::string target = uri ? uri : "";
    gchar* scheme = g_uri_parse_scheme(target.c_str());
    bool web =
        scheme && (!g_ascii_strcasecmp(scheme, "http") || !g_ascii_strcasecmp(scheme, "https"));
    g_free(scheme);
    bool link =
        type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
        Api()->navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        ViewState* st = StateOf(view);
        const char* shown = Api()->web_view_get_uri(view);
        std::string current = shown ? shown : "";
        if (st && !st->requested.empty() && SameDocument(target, st->requested))
            return FALSE;
        std::string origin = OriginOf(current);
        if (!origin.empty() && OriginOf(target) == origin)
            return FALSE;
        if (!current.empty() && SameDocument(target, current))
            return FALSE;
    }
    Api()->policy_decision_ignore(decision);
    if (web && link)
        OpenLinkOutside(target);
    return TRUE;
}

void FreeViewState(gpointer p)
{
    delete static_cast<ViewState*>(p);
}

void FreeSlot(gpointer p)
{
    delete static_cast<BrowserSlot*>(p);
}

// A page's window.webkit.messageHandlers.<kScriptChannel>.postMessage(text):
// handed to the control's handler with the page's address. Only texts.
void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    auto* control = static_cast<GtkWidget*>(data);
    BrowserSlot* slot = SlotOf(control);
    const WebKitApi* api = Api();
    if (!slot || !slot->on_message || !slot->view || !api || !result)
        return;
    JSCValue* value = api->javascript_result_get_js_value(result);
    if (!value || !api->value_is_string(value))
        return;
    char* text = api->value_to_string(value);
    const gchar* uri = api->web_view_get_uri(reinterpret_cast<WebKitWebView*>(slot->view));
    // Copied first: the handler may replace itself or the page.
    auto handler = slot->on_message;
    const std::string page = uri ? uri : "", message = text ? text : "";
    g_free(text);
    handler(page, message);
}

void ConnectViewSignals(GtkWidget* view, HWND hwnd)
{
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), hwnd);
    g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), hwnd);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), nullptr);
    g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), nullptr);
}

// Puts the web view into the control once the library is there, and starts
// the navigation asked for meanwhile.
void CreateView(GtkWidget* control, const WebKitApi* api)
{
    BrowserSlot* slot = SlotOf(control);
    if (!slot || slot->view)
        return;
    if (!api) {
        slot->failed = true;
        slot->navigation_pending = false;
        return;
    }
    // The program's own pages come through its own schemes (browser_folders.h).
    RegisterServedFolderSchemes(api);
    GtkWidget* w = api->web_view_new();
    WebKitSettings* s = api->web_view_get_settings(reinterpret_cast<WebKitWebView*>(w));
    // A page's scripts read no local files: a page from a file: address may
    // still load scripts and pictures from beside it, nothing more.
    api->settings_set_allow_file_access_from_file_urls(s, FALSE);
    api->settings_set_allow_universal_access_from_file_urls(s, FALSE);
    api->settings_set_hardware_acceleration_policy(s, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_object_set_data_full(G_OBJECT(w), "afx-view-state", new ViewState(), FreeViewState);
    // The pages' one channel to the program, connected before it is opened.
    WebKitUserContentManager* content =
        api->web_view_get_user_content_manager(reinterpret_cast<WebKitWebView*>(w));
    const std::string signal = std::string("script-message-received::") + kScriptChannel;
    g_signal_connect_object(content, signal.c_str(), G_CALLBACK(OnScriptMessage), control,
                            static_cast<GConnectFlags>(0));
    api->user_content_manager_register_script_message_handler(content, kScriptChannel);
    slot->view = w;
    g_object_add_weak_pointer(G_OBJECT(w), reinterpret_cast<gpointer*>(&slot->view));
    if (slot->hwnd)
        ConnectViewSignals(w, slot->hwnd);
    gtk_box_pack_start(GTK_BOX(control), w, TRUE, TRUE, 0);
    gtk_widget_show(w);
    if (slot->navigation_pending) {
        slot->navigation_pending = false;
        StateOf(reinterpret_cast<WebKitWebView*>(w))->requested = slot->pending_url;
        api->web_view_load_uri(reinterpret_cast<WebKitWebView*>(w), slot->pending_url.c_str());
    }
}
} // namespace

// ---- layer hooks ---------------------------------------------------------------------------
GtkWidget* CreateBrowserWidget()
{
    // The control is a box; the view goes into it when the library is
    // loaded, so the window need not wait for it.
    GtkWidget* control = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    g_object_set_data_full(G_OBJECT(control), "afx-browser", new BrowserSlot(), FreeSlot);
    GWeakRef* ref = g_new0(GWeakRef, 1);
    g_weak_ref_init(ref, control);
    WhenWebKitLoaded([ref](const WebKitApi* api) {
        auto* c = static_cast<GtkWidget*>(g_weak_ref_get(ref));
        g_weak_ref_clear(ref);
        g_free(ref);
        if (!c)
            return;
        CreateView(c, api);
        g_object_unref(c);
    });
    return control;
}

void ConnectBrowserSignals(GtkWidget* control, HWND hwnd)
{
    BrowserSlot* slot = SlotOf(control);
    if (!slot)
        return;
    slot->hwnd = hwnd;
    if (slot->view)
        ConnectViewSignals(slot->view, hwnd);
}

void AfxPreloadWebBrowser()
{
    StartLoadingWebKit();
}

void AfxDeferWebBrowserLoading()
{
    DeferWebKitLoading();
}

void SetScriptCallTimeout(int ms)
{
    script_timeout_ms.store(ms > 0 ? ms : 1);
}

void SetOutsideLinkHandler(std::function<void(const std::string&)> handler)
{
    std::lock_guard<std::mutex> guard(outside_link_lock);
    outside_link_handler = std::move(handler);
}

// ---- CWebBrowser2 ------------------------------------------------------------------------------
void CWebBrowser2::Navigate(LPCTSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*)
{
    BrowserSlot* slot = SlotOf(GetWidget());
    if (!slot || slot->failed || !url)
        return;
    std::string target = url;
    gchar* scheme = g_uri_parse_scheme(url);
    if (!scheme) {
        // A local path: made absolute against the current directory, then a
        // file URI with every special character escaped.
        gchar* abs = g_canonicalize_filename(url, nullptr);
        gchar* uri = g_filename_to_uri(abs, nullptr, nullptr);
        if (uri)
            target = uri;
        g_free(uri);
        g_free(abs);
    }
    g_free(scheme);
    if (!slot->view) {
        slot->pending_url = target;
        slot->navigation_pending = true;
        return;
    }
    if (ViewState* st = StateOf(reinterpret_cast<WebKitWebView*>(slot->view)))
        st->requested = target;
    Api()->web_view_load_uri(reinterpret_cast<WebKitWebView*>(slot->view), target.c_str());
}

LPDISPATCH CWebBrowser2::GetDocument()
{
    WebKitWebView* view = ViewOf(GetWidget());
    if (!view || !Api()->web_view_get_uri(view))
        return nullptr;
    return new HtmlDocument(view);
}

CString CWebBrowser2::GetLocationURL()
{
    WebKitWebView* view = ViewOf(GetWidget());
    const char* uri = view ? Api()->web_view_get_uri(view) : nullptr;
    return CString(uri ? uri : "");
}

BOOL CWebBrowser2::GetBusy()
{
    BrowserSlot* slot = SlotOf(GetWidget());
    if (slot && slot->navigation_pending)
        return TRUE;
    WebKitWebView* view = ViewOf(GetWidget());
    return view && Api()->web_view_is_loading(view) ? TRUE : FALSE;
}

void CWebBrowser2::SetScriptMessageHandler(
    std::function<void(const std::string&, const std::string&)> handler)
{
    if (BrowserSlot* slot = SlotOf(GetWidget()))
        slot->on_message = std::move(handler);
}

GtkWidget* CWebBrowser2::GetWebViewWidget()
{
    WebKitWebView* view = ViewOf(GetWidget());
    return view ? GTK_WIDGET(view) : nullptr;
}
