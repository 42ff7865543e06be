// CWebPage against real WebKitGTK pages in a dialog on a private X server:
// argument order, empty argument lists, the failure texts, page alerts
// answered through the seam, rebinding, calls while a page loads, and many
// calls of one function in one go (on the real page, and on fake script
// objects with and without IDispatchMany).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "map/page_call_queue.h"
#include "map/web_page.h"
#include "platform/dialog.h"
#include "platform/test_seam.h"
#include "platform/web_browser.h"
#include "platform/window_thread.h"

namespace
{

constexpr UINT kTemplate = 9101;
constexpr UINT WM_PROBE = WM_USER + 7;
const std::string kPageA = WAYLOOM_SOURCE_DIR "/tests/map/web_page_test.htm";
const std::string kPageB = WAYLOOM_SOURCE_DIR "/tests/map/web_page_other.htm";

// Texts that would change a script built from them by hand: quotes, back
// slashes, line breaks of both kinds, a closing script tag, an argument list
// closed early.
const std::vector<std::string> kHostileTexts = {"",
                                                "114.057865",
                                                "quote \" and 'single'",
                                                "back\\slash\\",
                                                "line\nbreak\r\ttab",
                                                "</script><script>calls.push(1)</script>",
                                                "中文 轨迹",
                                                "sep\xE2\x80\xA8"
                                                "ara\xE2\x80\xA9tor",
                                                "\");calls.push('injected');(\"",
                                                "e,]);calls.push(2);//"};

class BrowserDialog : public CDialogEx
{
  public:
    BrowserDialog() : CDialogEx(kTemplate) {}
    CWebBrowser2 a, b;
    int completed_a = 0, completed_b = 0;
    std::string last_url;
    bool event_on_window_thread = true;
    int probes = 0;

  protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialogEx::DoDataExchange(dx);
        DDX_Control(dx, 1002, a);
        DDX_Control(dx, 1003, b);
    }
    void OnDocumentCompleteA(LPDISPATCH, VARIANT* url)
    {
        event_on_window_thread &= AfxIsWindowThread();
        if (url && url->vt == VT_BSTR)
            last_url = url->bstrVal;
        ++completed_a;
    }
    void OnDocumentCompleteB(LPDISPATCH, VARIANT*) { ++completed_b; }
    LRESULT OnProbe(WPARAM, LPARAM)
    {
        ++probes;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BrowserDialog, CDialogEx)
ON_EVENT(BrowserDialog, 1002, DISPID_DOCUMENTCOMPLETE, OnDocumentCompleteA,
         VTS_DISPATCH VTS_PVARIANT)
ON_EVENT(BrowserDialog, 1003, DISPID_DOCUMENTCOMPLETE, OnDocumentCompleteB,
         VTS_DISPATCH VTS_PVARIANT)
ON_MESSAGE(WM_PROBE, OnProbe)
END_MESSAGE_MAP()

// A fake dispatch object with no members of its own, counting references
// (objects on the stack: nothing is freed). It offers the interfaces up to
// Base: IDispatch, and IHTMLDocument2 for a document.
template <typename Base> class MemberlessDispatch : public Base
{
  public:
    ULONG refs = 1;
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        bool offered = iid == IID_IUnknown || iid == IID_IDispatch ||
                       (std::is_same<Base, IHTMLDocument2>::value && iid == IID_IHTMLDocument2);
        if (offered) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
};

// An object that is a dispatch interface but no HTML document.
using PlainDispatch = MemberlessDispatch<IDispatch>;

std::string Text(HRESULT code)
{
    return "JSCall Error:\n" + CWebPage::SystemErrorText(code);
}

class WebPageTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        int argc = 1;
        char name[] = "web_page_test";
        char* args[] = {name, nullptr};
        char** argv = args;
        ASSERT_TRUE(AfxWinInit(&argc, &argv));
        RegisterDialogTemplate(
            kTemplate,
            DialogTemplate{"browsers",
                           300,
                           150,
                           "MS Shell Dlg",
                           9,
                           0,
                           {
                               {1002, ControlKind::Browser, nullptr, 0, 0, 150, 150, WS_VISIBLE},
                               {1003, ControlKind::Browser, nullptr, 150, 0, 150, 150, WS_VISIBLE},
                           }});
    }

    void SetUp() override
    {
        SetScriptCallTimeout(20000);
        ASSERT_TRUE(dlg.Create(kTemplate));
        ASSERT_TRUE(Load(dlg.a, &dlg.completed_a, kPageA));
    }
    void TearDown() override { dlg.DestroyWindow(); }

    bool Load(CWebBrowser2& browser, int* counter, const std::string& path)
    {
        int before = *counter;
        browser.Navigate(path.c_str(), nullptr, nullptr, nullptr, nullptr);
        return PumpMessagesUntil([&] { return *counter > before; }, 20000);
    }

    // Binds page to browser a's document.
    void Bind()
    {
        LPDISPATCH doc = dlg.a.GetDocument();
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(page.AttachDocument(doc));
        doc->Release();
    }

    std::string Call(const std::string& fn, const std::vector<std::string>& args,
                     bool* ok = nullptr)
    {
        VARIANT r;
        VariantInit(&r);
        bool done = page.CallScriptFunction(fn, args, &r);
        if (ok)
            *ok = done;
        std::string out;
        if (r.vt == VT_BSTR)
            out = r.bstrVal ? r.bstrVal : "";
        if (r.vt == VT_I4)
            out = "i4:" + std::to_string(r.lVal);
        VariantClear(&r);
        return out;
    }

    BrowserDialog dlg;
    CWebPage page;
};

TEST_F(WebPageTest, DocumentCompleteIsRaisedOnTheWindowThreadWithTheUrl)
{
    EXPECT_TRUE(dlg.event_on_window_thread);
    EXPECT_EQ(dlg.last_url.rfind("file:///", 0), 0u) << dlg.last_url;
    EXPECT_NE(dlg.last_url.find("web_page_test.htm"), std::string::npos);
    EXPECT_STREQ(dlg.a.GetLocationURL(), dlg.last_url.c_str());
}

TEST_F(WebPageTest, BindingFailuresLeaveTheirTexts)
{
    EXPECT_EQ(page.LastError(), "");
    // Before any binding.
    EXPECT_FALSE(page.CallScriptFunction("two", "a", "b", nullptr));
    EXPECT_EQ(page.LastError(), "JSCall Error:\nCannot GetScript");
    EXPECT_FALSE(page.AttachDocument(nullptr));
    EXPECT_EQ(page.LastError(), "JSCall Error:\nNULL pointer");

    Bind();
    // A null document keeps the binding.
    EXPECT_FALSE(page.AttachDocument(nullptr));
    EXPECT_TRUE(page.IsBound());
    EXPECT_EQ(Call("echo", {"still"}), "still");
    // Something that is no HTML document unbinds, and is not kept.
    PlainDispatch plain;
    EXPECT_FALSE(page.AttachDocument(&plain));
    EXPECT_EQ(page.LastError(), "JSCall Error:\nFailed to get HTML document COM object");
    EXPECT_FALSE(page.IsBound());
    EXPECT_EQ(plain.refs, 1u);
    EXPECT_FALSE(page.CallScriptFunction("echo", "x", nullptr));
    EXPECT_EQ(page.LastError(), "JSCall Error:\nCannot GetScript");
}

TEST_F(WebPageTest, ArgumentsArriveFirstFirstAndAnEmptyListIsEmpty)
{
    Bind();
    EXPECT_EQ(Call("two", {"a", "b"}), "a|b");
    EXPECT_EQ(Call("record", {}), R"([{"n":2,"a":"a","b":"b","ta":"string","tb":"string"}])");
    struct Case {
        std::vector<std::string> args;
        const char* want;
    } counts[] = {{{}, "i4:0"}, {{""}, "i4:1"}, {{"x"}, "i4:1"}, {{"x", "y", "z"}, "i4:3"}};
    for (const Case& c : counts)
        EXPECT_EQ(Call("count", c.args), c.want) << c.args.size();
    // The short forms build the same lists.
    VARIANT r;
    VariantInit(&r);
    EXPECT_TRUE(page.CallScriptFunction("count", &r));
    EXPECT_EQ(r.lVal, 0);
    EXPECT_TRUE(page.CallScriptFunction("count", "1", "2", "3", &r));
    EXPECT_EQ(r.lVal, 3);
    VariantClear(&r);
    // Texts reach the page unchanged, whatever they hold.
    for (const std::string& t : kHostileTexts)
        EXPECT_EQ(Call("echo", {t}), t);
    EXPECT_EQ(page.LastError(), ""); // successes leave it alone
}

TEST_F(WebPageTest, UnknownFunctionRunsNothingAndThrowingFunctionFails)
{
    Bind();
    std::string before = Call("record", {});
    bool ok = true;
    for (const char* name : {"nope", "notAFunction", "calls", "two(1);x"}) {
        Call(name, {"a"}, &ok);
        EXPECT_FALSE(ok) << name;
        EXPECT_EQ(page.LastError(), Text(DISP_E_UNKNOWNNAME)) << name;
    }
    EXPECT_EQ(Call("record", {}), before);
    EXPECT_NE(page.LastError().find("Unknown name"), std::string::npos);

    Call("thrower", {}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(page.LastError(), Text(DISP_E_EXCEPTION));
    // The next success keeps the text of the last failure.
    EXPECT_EQ(Call("echo", {"fine"}, &ok), "fine");
    EXPECT_TRUE(ok);
    EXPECT_EQ(page.LastError(), Text(DISP_E_EXCEPTION));
}

TEST_F(WebPageTest, ForEachCallsInOrderWithTheTextsUnchanged)
{
    Bind();
    // The real page's script object takes the one-exchange path.
    IDispatch* script = nullptr;
    ASSERT_TRUE(page.GetScriptObject(&script));
    void* many = nullptr;
    EXPECT_EQ(script->QueryInterface(IID_IDispatchMany, &many), S_OK);
    if (many)
        static_cast<IDispatchMany*>(many)->Release();
    script->Release();

    const std::vector<std::string>& texts = kHostileTexts;
    std::vector<std::vector<std::string>> lists;
    for (size_t k = 0; k < texts.size(); ++k)
        lists.push_back({texts[k], "#" + std::to_string(k)});
    EXPECT_TRUE(page.CallScriptFunctionForEach("two", lists)) << page.LastError();
    ASSERT_EQ(Call("eval", {"String(calls.length)"}), std::to_string(texts.size()));
    for (size_t k = 0; k < texts.size(); ++k) {
        const std::string at = "calls[" + std::to_string(k) + "]";
        EXPECT_EQ(Call("eval", {at + ".a"}), texts[k]) << k;
        EXPECT_EQ(Call("eval", {at + ".b"}), "#" + std::to_string(k)) << k;
        EXPECT_EQ(Call("eval", {"String(" + at + ".n) + " + at + ".ta + " + at + ".tb"}),
                  "2stringstring")
            << k;
    }

    // Each list is one call's whole argument list: none, one, three.
    Call("eval", {"calls.length = 0"});
    EXPECT_TRUE(page.CallScriptFunctionForEach("count", {{}, {""}, {"x", "y", "z"}, {}}));
    EXPECT_EQ(Call("record", {}), R"([{"n":0},{"n":1},{"n":3},{"n":0}])");

    // More calls than one exchange of the page's script object carries, in
    // the order given.
    Call("eval", {"calls.length = 0"});
    std::vector<std::vector<std::string>> many_lists;
    for (int k = 0; k < 2500; ++k)
        many_lists.push_back({"p" + std::to_string(k), "q"});
    EXPECT_TRUE(page.CallScriptFunctionForEach("two", many_lists));
    EXPECT_EQ(Call("eval", {"String(calls.length === 2500 && calls.every(function(c, i) {"
                            " return c.n === 2 && c.a === 'p' + i && c.b === 'q'; }))"}),
              "true");
    EXPECT_EQ(page.LastError(), ""); // successes leave it alone
}

TEST_F(WebPageTest, ForEachOfNothingRunsNothingAndAnUnknownNameFailsAsTheSingleCall)
{
    // Nothing to call: it succeeds, bound or not, and the page sees nothing.
    EXPECT_TRUE(page.CallScriptFunctionForEach("two", {}));
    Bind();
    EXPECT_TRUE(page.CallScriptFunctionForEach("two", {}));
    EXPECT_TRUE(page.CallScriptFunctionForEach("nope", {}));
    EXPECT_EQ(Call("record", {}), "[]");
    EXPECT_EQ(page.LastError(), "");

    for (const char* name : {"nope", "notAFunction", "calls", "two(1);x"}) {
        Call(name, {"a", "b"});
        const std::string single = page.LastError();
        page.RecordError("");
        EXPECT_FALSE(page.CallScriptFunctionForEach(name, {{"a", "b"}, {"c", "d"}})) << name;
        EXPECT_EQ(page.LastError(), single) << name;
        EXPECT_EQ(page.LastError(), Text(DISP_E_UNKNOWNNAME)) << name;
    }
    EXPECT_EQ(Call("record", {}), "[]");

    // Unbound, as the single call.
    CWebPage unbound;
    EXPECT_FALSE(unbound.CallScriptFunctionForEach("two", {{"a", "b"}}));
    EXPECT_EQ(unbound.LastError(), "JSCall Error:\nCannot GetScript");
}

TEST_F(WebPageTest, ACallThatThrowsFailsTheForEachButTheOthersStillRun)
{
    Bind();
    struct Case {
        std::vector<std::vector<std::string>> lists;
        const char* ran;
    } cases[] = {
        {{{"1"}, {"bad"}, {"3"}}, R"(["1","bad","3"])"},
        {{{"bad"}, {"2"}, {"bad"}}, R"(["bad","2","bad"])"},
        {{{"bad"}}, R"(["bad"])"},
    };
    for (const Case& c : cases) {
        Call("eval", {"calls.length = 0"});
        page.RecordError("");
        EXPECT_FALSE(page.CallScriptFunctionForEach("picky", c.lists)) << c.ran;
        EXPECT_EQ(page.LastError(), Text(DISP_E_EXCEPTION)) << c.ran;
        EXPECT_EQ(Call("record", {}), c.ran);
    }
    // A later success keeps the text of the last failure.
    Call("eval", {"calls.length = 0"});
    EXPECT_TRUE(page.CallScriptFunctionForEach("picky", {{"fine"}}));
    EXPECT_EQ(Call("record", {}), R"(["fine"])");
    EXPECT_EQ(page.LastError(), Text(DISP_E_EXCEPTION));
}

TEST_F(WebPageTest, AnAlertBlocksTheCallUntilTheSeamConfirmsItWhileTheLoopRuns)
{
    Bind();
    DialogSeam seam;
    bool returned = false;
    bool blocked_while_open = false;
    int probes_while_open = 0;
    std::string record_while_open;
    seam.SetOnMessageBox([&](const MessageBoxCall&) {
        // Posted messages still reach the dialog while the box is open.
        dlg.PostMessage(WM_PROBE);
        PumpMessagesUntil([&] { return dlg.probes > 0; }, 2000);
        PumpMessagesFor(200);
        blocked_while_open = !returned;
        probes_while_open = dlg.probes;
    });
    bool ok = false;
    std::string result = Call("alerter", {"x"}, &ok);
    returned = true;
    EXPECT_TRUE(ok) << page.LastError();
    EXPECT_EQ(result, "done");
    EXPECT_TRUE(blocked_while_open);
    EXPECT_EQ(probes_while_open, 1);
    auto boxes = seam.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "hello x");
    EXPECT_EQ(boxes[0].origin, BoxOrigin::PageAlert);
    // The function went on after the box: its last step ran.
    EXPECT_NE(Call("record", {}).find("\"n\":99"), std::string::npos);
}

// A page takes one call at a time. A handler that the waiting loop runs
// while a call waits, or while the page's alert is open, is refused at once,
// through this bridge or any other bound to the page; it never starts a
// second wait inside the first, under which the alert could not close.
TEST_F(WebPageTest, ACallMadeWhileAnotherWaitsOrAnAlertIsOpenIsRefusedAtOnce)
{
    Bind();
    CWebPage other;
    LPDISPATCH doc = dlg.a.GetDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(other.AttachDocument(doc));
    doc->Release();
    int call_ends = 0;
    page.SetCallEndHandler([&] { ++call_ends; });

    struct Nested {
        bool ran = false, calling = false, ok_same = true, ok_other = true;
        std::string error_same, error_other;
    };
    auto try_nested = [&](Nested* n) {
        n->ran = true;
        n->calling = page.IsCalling();
        VARIANT r;
        VariantInit(&r);
        n->ok_same = page.CallScriptFunction("picky", "nested", &r);
        n->error_same = page.LastError();
        n->ok_other = other.CallScriptFunction("picky", "other", &r);
        n->error_other = other.LastError();
        VariantClear(&r);
    };

    // While a call waits for a busy page.
    Nested during_wait;
    AfxQueueOnWindowThread([&] { try_nested(&during_wait); });
    bool ok = false;
    EXPECT_EQ(Call("busy", {"300"}, &ok), "awake");
    EXPECT_TRUE(ok) << page.LastError();
    EXPECT_TRUE(during_wait.ran);
    EXPECT_TRUE(during_wait.calling);
    EXPECT_FALSE(during_wait.ok_same);
    EXPECT_EQ(during_wait.error_same, Text(WL_E_PAGE_BUSY));
    EXPECT_FALSE(during_wait.ok_other);
    EXPECT_EQ(during_wait.error_other, Text(WL_E_PAGE_BUSY));
    EXPECT_FALSE(page.IsCalling());
    EXPECT_GE(call_ends, 1);

    // While the page's alert is open (the user has not answered yet).
    DialogSeam seam;
    Nested during_alert;
    seam.SetOnMessageBox([&](const MessageBoxCall&) {
        try_nested(&during_alert);
        PumpMessagesFor(100);
    });
    EXPECT_EQ(Call("alerter", {"y"}, &ok), "done");
    EXPECT_TRUE(ok) << page.LastError();
    EXPECT_TRUE(during_alert.ran);
    EXPECT_FALSE(during_alert.ok_same);
    EXPECT_EQ(during_alert.error_same, Text(WL_E_PAGE_BUSY));
    EXPECT_FALSE(during_alert.ok_other);
    EXPECT_EQ(during_alert.error_other, Text(WL_E_PAGE_BUSY));
    // Neither refused call ran; the page is free again afterwards.
    EXPECT_EQ(Call("record", {}).find("nested"), std::string::npos);
    EXPECT_EQ(Call("record", {}).find("other"), std::string::npos);
    EXPECT_EQ(Call("echo", {"free"}), "free");
    VARIANT r;
    VariantInit(&r);
    EXPECT_TRUE(other.CallScriptFunction("echo", "free", &r));
    VariantClear(&r);
}

// Calls queued while the page is busy wait, in order, and follow when the
// call that holds the page returns; a full queue drops its oldest droppable
// calls (trace points) with one line on standard error.
TEST_F(WebPageTest, QueuedCallsFollowTheCallThatHoldsThePageInOrder)
{
    Bind();
    CPageCallQueue queue;
    DialogSeam seam;
    size_t waiting_in_alert = 0;
    bool sending_in_alert = false;
    seam.SetOnMessageBox([&](const MessageBoxCall&) {
        queue.Push("picky", {"a"}, true);
        queue.PushEach("picky", {{"b"}, {"c"}});
        queue.Push("picky", {"d"});
        queue.SendTo(page); // the page is in the alert's call: nothing is sent now
        waiting_in_alert = queue.Waiting();
        sending_in_alert = queue.Sending();
    });
    Call("eval", {"calls.length = 0"});
    queue.Push("alerter", {"q"});
    queue.SendTo(page);
    EXPECT_EQ(waiting_in_alert, 4u);
    EXPECT_TRUE(sending_in_alert);
    EXPECT_EQ(queue.Waiting(), 0u);
    EXPECT_FALSE(queue.Sending());
    EXPECT_EQ(Call("record", {}), R"([{"n":99},"a","b","c","d"])");

    CPageCallQueue small(3);
    Call("eval", {"calls.length = 0"});
    ::testing::internal::CaptureStderr();
    small.Push("picky", {"1"}, true);
    small.Push("picky", {"kept"});
    for (const char* t : {"2", "3", "4", "5"})
        small.Push("picky", {t}, true);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(small.Dropped(), 2u);
    EXPECT_EQ(small.Waiting(), 4u);
    EXPECT_NE(said.find("the oldest ones are dropped"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    small.SendTo(page);
    EXPECT_EQ(Call("record", {}), R"(["kept","3","4","5"])");
}

TEST_F(WebPageTest, BindingASecondDocumentReleasesTheFirst)
{
    ASSERT_TRUE(Load(dlg.b, &dlg.completed_b, kPageB));
    LPDISPATCH doc_a = dlg.a.GetDocument();
    LPDISPATCH doc_b = dlg.b.GetDocument();
    ASSERT_TRUE(doc_a && doc_b);
    ASSERT_TRUE(page.AttachDocument(doc_a));
    EXPECT_EQ(doc_a->AddRef(), 3u); // ours, the bridge's, this one
    doc_a->Release();
    ASSERT_TRUE(page.AttachDocument(doc_b));
    EXPECT_EQ(doc_a->AddRef(), 2u); // the bridge let go
    doc_a->Release();
    EXPECT_EQ(Call("second", {"q"}), "second:q");
    EXPECT_EQ(doc_a->Release(), 0u);
    EXPECT_EQ(doc_b->Release(), 1u); // the bridge still holds it
}

TEST_F(WebPageTest, TheFirstBindingReachesThePageLoadedLater)
{
    Bind();
    ASSERT_TRUE(Load(dlg.a, &dlg.completed_a, kPageB));
    EXPECT_EQ(Call("second", {"z"}), "second:z");
    bool ok = true;
    Call("two", {"a", "b"}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(page.LastError(), Text(DISP_E_UNKNOWNNAME));
}

TEST_F(WebPageTest, ACallWhileThePageLoadsFailsAtOnce)
{
    Bind();
    int before = dlg.completed_a;
    dlg.a.Navigate(kPageB.c_str(), nullptr, nullptr, nullptr, nullptr);
    auto start = std::chrono::steady_clock::now();
    bool ok = true;
    Call("second", {"early"}, &ok);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(ok);
    EXPECT_EQ(page.LastError(), Text(WL_E_PAGE_LOADING));
    EXPECT_LT(took, std::chrono::seconds(2));
    ASSERT_TRUE(PumpMessagesUntil([&] { return dlg.completed_a > before; }, 20000));
    EXPECT_EQ(Call("second", {"late"}), "second:late");
}

TEST_F(WebPageTest, APageThatDoesNotAnswerInTimeCostsOneWaitThenWorksAgain)
{
    Bind();
    SetScriptCallTimeout(200);
    bool ok = true;
    Call("busy", {"1500"}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(page.LastError(), Text(WL_E_PAGE_TIMEOUT));
    // While the page is still busy, calls fail at once instead of waiting.
    SetScriptCallTimeout(20000);
    auto start = std::chrono::steady_clock::now();
    page.RecordError("");
    Call("echo", {"during"}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(page.LastError(), Text(WL_E_PAGE_TIMEOUT));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // Once the page has answered, calls work again.
    std::string after;
    ASSERT_TRUE(PumpMessagesUntil(
        [&] {
            after = Call("echo", {"after"}, &ok);
            return ok;
        },
        10000));
    EXPECT_EQ(after, "after");
}

TEST_F(WebPageTest, CallsFromAnotherThreadOrAfterTheBrowserIsGoneFailCleanly)
{
    Bind();
    bool ok = true;
    std::thread other([&] { ok = page.CallScriptFunction("echo", "x", nullptr); });
    other.join();
    EXPECT_FALSE(ok);
    EXPECT_EQ(page.LastError(), Text(WL_E_NO_WINDOW_THREAD));
    // The window ends before the bridge, as at program exit: the document
    // gives no script object any more.
    dlg.DestroyWindow();
    PumpMessagesFor(50);
    Call("echo", {"x"}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(page.LastError(), "JSCall Error:\nCannot GetScript");
}

// ---- many calls on fake script objects: the fallback and the exchange's answers ----------
namespace
{
// A script object with one function, "f". A call whose first argument is
// "bad" fails as a throwing script, one whose first argument is "slow" as a
// page that did not answer; every other call succeeds. It offers
// IDispatchMany only when asked to.
class FakeScript : public IDispatch, public IDispatchMany
{
  public:
    static constexpr DISPID kF = 42;
    bool offer_many = false;
    // InvokeMany: from call `unreached_from` on, the page could not be
    // reached (this code); S_OK: every call is reached.
    HRESULT unreachable = S_OK;
    UINT unreached_from = 0;
    bool fills_results = true;

    std::vector<std::vector<std::string>> ran; // each call's arguments, first first
    int lookups = 0, invokes = 0, exchanges = 0;
    ULONG refs = 1;

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
        } else if (iid == IID_IDispatchMany && offer_many) {
            *out = static_cast<IDispatchMany*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        ++lookups;
        if (count != 1 || std::string(names[0]) != "f")
            return DISP_E_UNKNOWNNAME;
        ids[0] = kF;
        return S_OK;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override
    {
        ++invokes;
        if (id != kF || flags != DISPATCH_METHOD)
            return DISP_E_MEMBERNOTFOUND;
        return Run(*params);
    }
    HRESULT InvokeMany(DISPID id, UINT count, DISPPARAMS* calls, HRESULT* results) override
    {
        ++exchanges;
        if (id != kF)
            return DISP_E_MEMBERNOTFOUND;
        bool any_failed = false;
        for (UINT k = 0; k < count; ++k) {
            HRESULT hr = unreachable != S_OK && k >= unreached_from ? unreachable : Run(calls[k]);
            any_failed |= FAILED(hr);
            if (results && fills_results)
                results[k] = hr;
        }
        if (unreachable != S_OK)
            return unreachable;
        return any_failed ? S_FALSE : S_OK;
    }

  private:
    HRESULT Run(const DISPPARAMS& p)
    {
        std::vector<std::string> args;
        for (UINT k = p.cArgs; k-- > 0;) {
            const VARIANT& a = p.rgvarg[k];
            args.push_back(a.vt == VT_BSTR && a.bstrVal
                               ? std::string(a.bstrVal, SysStringLen(a.bstrVal))
                               : "<not a string>");
        }
        if (p.cNamedArgs)
            args.push_back("<named>");
        ran.push_back(args);
        if (!args.empty() && args[0] == "bad")
            return DISP_E_EXCEPTION;
        if (!args.empty() && args[0] == "slow")
            return WL_E_PAGE_TIMEOUT;
        return S_OK;
    }
};

class FakeDocument : public MemberlessDispatch<IHTMLDocument2>
{
  public:
    explicit FakeDocument(FakeScript* script) : script_(script) {}
    HRESULT get_Script(IDispatch** script) override
    {
        script_->AddRef();
        *script = script_;
        return S_OK;
    }

  private:
    FakeScript* script_;
};
} // namespace

TEST(WebPageForEach, WithAndWithoutIDispatchManyThePageSeesTheSameCallsAndFailures)
{
    using Lists = std::vector<std::vector<std::string>>;
    struct Case {
        const char* what;
        Lists lists;
        HRESULT last_failure; // S_OK: all succeed
    } cases[] = {
        {"argument lists of every length", {{"a", "b"}, {"c"}, {}, {"中文", "q\"\\"}}, S_OK},
        {"a failure in the middle", {{"1"}, {"bad"}, {"3"}}, DISP_E_EXCEPTION},
        {"the text of the last failure", {{"slow"}, {"bad"}, {"ok"}}, DISP_E_EXCEPTION},
        {"the text of the last failure, other order",
         {{"bad"}, {"slow"}, {"ok"}},
         WL_E_PAGE_TIMEOUT},
    };
    for (bool offer_many : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) +
                         (offer_many ? ", one exchange" : ", one Invoke each"));
            FakeScript script;
            script.offer_many = offer_many;
            FakeDocument document(&script);
            {
                CWebPage page;
                ASSERT_TRUE(page.AttachDocument(&document));
                page.RecordError("before");
                EXPECT_EQ(page.CallScriptFunctionForEach("f", c.lists), c.last_failure == S_OK);
                EXPECT_EQ(page.LastError(),
                          c.last_failure == S_OK ? "JSCall Error:\nbefore" : Text(c.last_failure));
                EXPECT_EQ(script.ran, c.lists);
                EXPECT_EQ(script.lookups, 1);
                EXPECT_EQ(script.exchanges, offer_many ? 1 : 0);
                EXPECT_EQ(script.invokes, offer_many ? 0 : static_cast<int>(c.lists.size()));
                EXPECT_EQ(script.refs, 1u); // every reference taken was given back
            }
            EXPECT_EQ(document.refs, 1u);
        }
    }
}

TEST(WebPageForEach, AnExchangeThatCannotReachThePageFailsWithItsCode)
{
    struct Case {
        const char* what;
        HRESULT code;
        UINT from;
        bool fills_results;
        size_t ran;
    } cases[] = {
        {"gone part way", WL_E_BROWSER_GONE, 2, true, 2},
        {"loading from the start", WL_E_PAGE_LOADING, 0, true, 0},
        {"refused without per-call codes", E_INVALIDARG, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeScript script;
        script.offer_many = true;
        script.unreachable = c.code;
        script.unreached_from = c.from;
        script.fills_results = c.fills_results;
        FakeDocument document(&script);
        CWebPage page;
        ASSERT_TRUE(page.AttachDocument(&document));
        // The call that throws before the break does not hide it: the text
        // is that of the last call's failure.
        EXPECT_FALSE(page.CallScriptFunctionForEach("f", {{"1"}, {"bad"}, {"3"}, {"4"}}));
        EXPECT_EQ(page.LastError(), Text(c.code));
        EXPECT_EQ(script.ran.size(), c.ran);
        EXPECT_EQ(script.invokes, 0);
    }
}

TEST(WebPageForEach, AnUnknownNameOrNothingToCallRunsNothing)
{
    for (bool offer_many : {false, true}) {
        FakeScript script;
        script.offer_many = offer_many;
        FakeDocument document(&script);
        CWebPage page;
        ASSERT_TRUE(page.AttachDocument(&document));
        EXPECT_FALSE(page.CallScriptFunctionForEach("g", {{"1"}}));
        EXPECT_EQ(page.LastError(), Text(DISP_E_UNKNOWNNAME));
        page.RecordError("");
        EXPECT_TRUE(page.CallScriptFunctionForEach("f", {}));
        EXPECT_EQ(page.LastError(), "JSCall Error:\n");
        EXPECT_TRUE(script.ran.empty());
        EXPECT_EQ(script.lookups, 1); // nothing to call: the page is not asked
        EXPECT_EQ(script.invokes + script.exchanges, 0);
        EXPECT_EQ(script.refs, 1u);
    }
}

TEST(WebPageText, RecordErrorAndSystemErrorText)
{
    CWebPage page;
    page.RecordError("abc");
    EXPECT_EQ(page.LastError(), "JSCall Error:\nabc");
    EXPECT_EQ(CWebPage::SystemErrorText(MakeHresult(0x8123ABCD)), "FormatMessage Netive Error");
    for (HRESULT code :
         {DISP_E_UNKNOWNNAME, DISP_E_EXCEPTION, WL_E_PAGE_LOADING, WL_E_PAGE_TIMEOUT}) {
        std::string t = CWebPage::SystemErrorText(code);
        EXPECT_GT(t.size(), 10u);
        EXPECT_EQ(t.back(), '\n'); // as the system gives it, with its line end
    }
}

} // namespace
