// A link to a web address followed in the browser control goes to the
// desktop's browser (here a handler) and the control keeps its page; links
// within the page behave as in any browser; a page's script sends the
// control nowhere else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web_browser.h"
#include "platform/window_thread.h"
#include "tests/support/browser_host.h"

namespace
{

constexpr UINT kTemplate = 9401;
const std::string kPage = WAYLOOM_SOURCE_DIR "/tests/map/browser_links_test.htm";

// Runs a script expression in the page through the document's script object
// ("eval" is a global function of every page); returns its text.
std::string Eval(CWebBrowser2& browser, const std::string& expression)
{
    LPDISPATCH doc = browser.GetDocument();
    if (!doc)
        return "<no document>";
    IHTMLDocument2* html = nullptr;
    IDispatch* script = nullptr;
    std::string out = "<failed>";
    if (doc->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&html)) == S_OK &&
        html->get_Script(&script) == S_OK) {
        char name[] = "eval";
        LPOLESTR names[] = {name};
        DISPID id = DISPID_UNKNOWN;
        VARIANT arg, result;
        VariantInit(&arg);
        VariantInit(&result);
        arg.vt = VT_BSTR;
        arg.bstrVal = SysAllocString(expression.c_str());
        DISPPARAMS params{&arg, nullptr, 1, 0};
        if (script->GetIDsOfNames(IID_NULL, names, 1, 0x800, &id) == S_OK &&
            script->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr) ==
                S_OK)
            out = result.vt == VT_BSTR && result.bstrVal ? result.bstrVal : "";
        VariantClear(&arg);
        VariantClear(&result);
    }
    if (script)
        script->Release();
    if (html)
        html->Release();
    doc->Release();
    return out;
}

TEST(BrowserLinks, WebLinksOpenOutsideAndThePageStays)
{
    int argc = 1;
    char name[] = "browser_links_test";
    char* argv0[] = {name, nullptr};
    char** argv = argv0;
    ASSERT_TRUE(AfxWinInit(&argc, &argv));
    wayloom_test::BrowserHostDialog::RegisterTemplate(kTemplate, 200, 150);
    std::vector<std::string> opened;
    SetOutsideLinkHandler([&](const std::string& uri) { opened.push_back(uri); });
    wayloom_test::BrowserHostDialog dlg(kTemplate);
    ASSERT_TRUE(dlg.Create());
    ASSERT_TRUE(dlg.Load(kPage));
    std::string page = Eval(dlg.browser, "location.href");
    ASSERT_NE(page.find("browser_links_test.htm"), std::string::npos) << page;

    const std::string other = "file://" WAYLOOM_SOURCE_DIR "/tests/map/web_page_other.htm";
    struct Case {
        std::string action; // what the page does
        const char* opened; // what goes outside, or null
        const char* stays;  // the page's address afterwards ends with this
    } cases[] = {
        {"document.getElementById('web').click()", "https://example.invalid/credits",
         "browser_links_test.htm"},
        {"document.getElementById('blank').click()", "http://example.invalid/new",
         "browser_links_test.htm"},
        {"document.getElementById('anchor').click()", nullptr, "browser_links_test.htm#below"},
        // A page's script sends the control nowhere: not to another file, not to the web.
        {"location.href = '" + other + "'", nullptr, "browser_links_test.htm#below"},
        {"location.href = 'https://example.invalid/script'", nullptr,
         "browser_links_test.htm#below"},
        {"window.open('" + other + "')", nullptr, "browser_links_test.htm#below"},
    };
    for (const Case& c : cases) {
        opened.clear();
        Eval(dlg.browser, c.action + ", ''");
        // Let any navigation or decision go through the loop.
        PumpMessagesUntil([&] { return !opened.empty(); }, c.opened ? 5000 : 500);
        PumpMessagesUntil([] { return false; }, 200);
        if (c.opened) {
            ASSERT_EQ(opened.size(), 1u) << c.action;
            EXPECT_EQ(opened[0], c.opened);
        } else {
            EXPECT_TRUE(opened.empty()) << c.action;
        }
        std::string now = Eval(dlg.browser, "location.href");
        EXPECT_EQ(now.substr(now.size() - std::string(c.stays).size()), c.stays)
            << c.action << ": " << now;
    }
    SetOutsideLinkHandler(nullptr);
    dlg.DestroyWindow();
}

} // namespace
