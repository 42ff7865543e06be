// IDispatchMany of the page's script object: order and exact texts across
// several exchanges, calls that throw or cannot be passed failing alone, and
// the refusals (page loading, bad member) that run nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web_browser.h"
#include "platform/window_thread.h"
#include "tests/support/browser_host.h"

namespace
{

// Exercises a batched script call interface against a real page shown in a dialog. The fixture
// loads the page anew for each test and takes two interfaces from its script object: the plain one
// resolves member names and reads the page's record back, the batched one runs the calls. Calls
// builds the argument lists and owns their strings until the batch has returned. Each test then
// compares three things: the overall result, the code of each call, and the record, which shows
// what really ran.
constexpr UINT kTemplate = 9301;
const std::string kPage = WAYLOOM_SOURCE_DIR "/tests/map/web_page_test.htm";

// Argument lists of strings, kept alive for the calls.
struct Calls {
    std::vector<std::vector<VARIANT>> args;
    // Points into the buffers of args, so args must stay unchanged while a call uses these
    // entries.
    std::vector<DISPPARAMS> params;

    // IDispatch takes arguments from right to left, so {"a", "b"} is stored as "b", "a" and the
    // page function still receives a first.
    void Add(const std::vector<std::string>& texts)
    {
        std::vector<VARIANT> v(texts.size());
        for (size_t k = 0; k < texts.size(); ++k) { // last first
            VariantInit(&v[k]);
            v[k].vt = VT_BSTR;
            v[k].bstrVal = SysAllocString(texts[texts.size() - 1 - k].c_str());
        }
        // Moving hands over the buffer with its strings, so each string has one owner and is freed
        // once, in the destructor.
        args.push_back(std::move(v));
    }
    // Rebuilds the whole array from args; the pointer returned holds only until the next call of
    // this method.
    DISPPARAMS* Params()
    {
        params.clear();
        for (auto& a : args)
            params.push_back(DISPPARAMS{a.empty() ? nullptr : a.data(), nullptr,
                                        static_cast<UINT>(a.size()), 0});
        return params.data();
    }
    // VariantClear goes by vt, so a string is freed only if its variant is marked VT_BSTR again by
    // now.
    ~Calls()
    {
        for (auto& a : args)
            for (auto& v : a)
                VariantClear(&v);
    }
};

class ScriptMany : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        int argc = 1;
        char name[] = "script_many_test";
        char* argv0[] = {name, nullptr};
        char** argv = argv0;
        ASSERT_TRUE(AfxWinInit(&argc, &argv));
        wayloom_test::BrowserHostDialog::RegisterTemplate(kTemplate, 200, 150);
    }
    void SetUp() override
    {
        SetScriptCallTimeout(20000);
        ASSERT_TRUE(dlg.Create());
        ASSERT_TRUE(dlg.Load(kPage));
        LPDISPATCH doc = dlg.browser.GetDocument();
        ASSERT_NE(doc, nullptr);
        IHTMLDocument2* html = nullptr;
        // QueryInterface adds a reference of its own, so the document pointer can be released
        // straight after it.
        ASSERT_EQ(doc->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&html)), S_OK);
        doc->Release();
        ASSERT_EQ(html->get_Script(&script), S_OK);
        html->Release();
        ASSERT_EQ(script->QueryInterface(IID_IDispatchMany, reinterpret_cast<void**>(&many)), S_OK);
    }
    // Runs even when SetUp stopped at a failed assertion, hence the null checks. The interfaces
    // are released before the window that hosts their page goes.
    void TearDown() override
    {
        if (many)
            many->Release();
        if (script)
            script->Release();
        dlg.DestroyWindow();
    }
    DISPID Id(const char* name)
    {
        // GetIDsOfNames wants writable text, so the name is copied; more than 63 characters would
        // be cut off.
        char text[64];
        snprintf(text, sizeof text, "%s", name);
        LPOLESTR names[] = {text};
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(script->GetIDsOfNames(IID_NULL, names, 1, 0x800, &id), S_OK) << name;
        return id;
    }
    // The page's record of the calls it saw, as JSON.
    std::string Record()
    {
        VARIANT r;
        VariantInit(&r);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        EXPECT_EQ(
            script->Invoke(Id("record"), IID_NULL, 0, DISPATCH_METHOD, &none, &r, nullptr, nullptr),
            S_OK);
        // Anything but a string becomes "", which differs even from the empty record "[]", so a
        // failed read cannot pass for no calls.
        std::string out = r.vt == VT_BSTR && r.bstrVal ? r.bstrVal : "";
        VariantClear(&r);
        return out;
    }

    wayloom_test::BrowserHostDialog dlg{kTemplate};
    IDispatch* script = nullptr;
    IDispatchMany* many = nullptr;
};

// Escapes quotes and backslashes only, and passes UTF-8 bytes through as they are. That covers the
// texts used here; control characters would need more.
std::string Json(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

TEST_F(ScriptMany, CallsRunInOrderWithTheirTextsAcrossExchanges)
{
    // More calls than one exchange carries, with texts that must arrive as
    // they are.
    const int n = 2345;
    // The last text would close a string literal and push an extra record if it were put into
    // script unescaped.
    const char* odd[] = {"quote \" ", "back\\slash", "中文", "\");calls.push('x');(\""};
    Calls calls;
    std::string want = "[";
    for (int k = 0; k < n; ++k) {
        // Every seventh call gets an odd text, in turn: call 0 the quote, 7 the backslash, 14 the
        // Chinese text, 21 the script piece, 28 the quote again.
        std::string a = std::to_string(k) + (k % 7 == 0 ? odd[(k / 7) % 4] : "");
        std::string b = "b" + std::to_string(k);
        calls.Add({a, b});
        want += std::string(k ? "," : "") + "{\"n\":2,\"a\":" + Json(a) + ",\"b\":" + Json(b) +
                ",\"ta\":\"string\",\"tb\":\"string\"}";
    }
    want += "]";
    // Prefilled with a failure code, so an entry that is never written shows up.
    std::vector<HRESULT> results(n, E_FAIL);
    EXPECT_EQ(many->InvokeMany(Id("two"), n, calls.Params(), results.data()), S_OK);
    for (int k = 0; k < n; ++k)
        EXPECT_EQ(results[k], S_OK) << k;
    EXPECT_EQ(Record(), want);
}

TEST_F(ScriptMany, AFailingCallFailsAloneAndTheOthersRun)
{
    struct Case {
        const char* what;
        const char* function;
        int calls;
        int bad;            // index of the call with an argument that cannot be passed, or -1
        HRESULT each;       // the code of the other calls
        const char* record; // what the page saw
    } cases[] = {
        {"every call throws", "thrower", 3, -1, DISP_E_EXCEPTION,
         R"([{"n":-1},{"n":-1},{"n":-1}])"},
        {"an argument of no passable kind", "count", 3, 1, S_OK, R"([{"n":1},{"n":1}])"},
        {"no calls", "count", 0, -1, S_OK, "[]"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(dlg.Load(kPage)) << c.what; // a fresh record
        Calls calls;
        for (int k = 0; k < c.calls; ++k)
            calls.Add({"x"});
        if (c.bad >= 0)
            calls.args[c.bad][0].vt = VT_ERROR; // freed as a string below: keep its text
        // One entry more than the calls: it must keep E_FAIL, and it gives the case of no calls a
        // real array to pass.
        std::vector<HRESULT> results(c.calls + 1, E_FAIL);
        HRESULT hr = many->InvokeMany(Id(c.function), c.calls, calls.Params(), results.data());
        // Marked as a string again before Calls is destroyed; with VT_ERROR its text would leak.
        if (c.bad >= 0)
            calls.args[c.bad][0].vt = VT_BSTR;
        // One failed call is enough for S_FALSE. With bad at 1 of three calls, the codes are S_OK,
        // DISP_E_TYPEMISMATCH, S_OK.
        bool any_failed = c.bad >= 0 || FAILED(c.each);
        EXPECT_EQ(hr, any_failed ? S_FALSE : S_OK) << c.what;
        for (int k = 0; k < c.calls; ++k)
            EXPECT_EQ(results[k], k == c.bad ? DISP_E_TYPEMISMATCH : c.each)
                << c.what << " call " << k;
        EXPECT_EQ(results[c.calls], E_FAIL) << c.what << ": nothing written past the calls";
        EXPECT_EQ(Record(), c.record) << c.what;
    }
}

TEST_F(ScriptMany, RefusedCallsRunNothing)
{
    // Resolved while the page is loaded, so the refusal during loading below comes from InvokeMany
    // and not from the name lookup.
    DISPID two = Id("two");
    Calls calls;
    for (int k = 0; k < 3; ++k)
        calls.Add({"a", "b"});
    std::vector<HRESULT> results(3, E_FAIL);
    // A member this object never named.
    EXPECT_EQ(many->InvokeMany(two + 100, 3, calls.Params(), results.data()),
              DISP_E_MEMBERNOTFOUND);
    for (HRESULT r : results)
        EXPECT_EQ(r, DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Record(), "[]");
    // While the page loads again.
    int before = dlg.completed;
    // No messages are pumped between this and the next call, so the batch meets the page still
    // loading.
    dlg.browser.Navigate(kPage.c_str(), nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(many->InvokeMany(two, 3, calls.Params(), results.data()), WL_E_PAGE_LOADING);
    for (HRESULT r : results)
        EXPECT_EQ(r, WL_E_PAGE_LOADING);
    ASSERT_TRUE(PumpMessagesUntil([&] { return dlg.completed > before; }, 20000));
    // Read from the newly loaded page through the script pointer taken before: the refused calls
    // were not held back to run there later.
    EXPECT_EQ(Record(), "[]");
    // A null array for the codes is allowed.
    EXPECT_EQ(many->InvokeMany(Id("two"), 3, calls.Params(), nullptr), S_OK);
    // Nine characters cover the start of the first entry, enough to show that a call arrived with
    // two arguments.
    EXPECT_EQ(Record().substr(0, 9), R"([{"n":2,")");
}

} // namespace
