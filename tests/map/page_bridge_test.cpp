// The map pages driven as the program drives them: the browser control of our
// window layer, the script bridge with "%f" texts, the page's alert answered
// through the dialog seam, the offline page first and the map page after it.
// The page's state is read back through the same bridge (the global `eval`).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "map/web_page.h"
#include "page_harness.h"
#include "platform/dialog.h"
#include "platform/test_seam.h"
#include "platform/web_browser.h"
#include "platform/window_thread.h"
#include "tests/support/browser_host.h"

namespace fs = std::filesystem;

namespace
{

constexpr UINT kTemplate = 9201;

std::string F(double v)
{
    char text[64];
    snprintf(text, sizeof text, "%f", v);
    return text;
}

class MapPageBridge : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        int argc = 1;
        char name[] = "map_page_bridge_test";
        char* args[] = {name, nullptr};
        char** argv = args;
        ASSERT_TRUE(AfxWinInit(&argc, &argv));
        wayloom_test::BrowserHostDialog::RegisterTemplate(kTemplate, 400, 300);
    }

    void SetUp() override
    {
        SetScriptCallTimeout(20000);
        dir_ = wayloom_test::MakeTempDir();
        tiles_ = std::make_unique<wayloom_test::TileServer>(wayloom_test::Rgb{150, 200, 150});
        ASSERT_TRUE(tiles_->ok());
        std::string error;
        ASSERT_TRUE(wayloom_test::DeployPages(WAYLOOM_RES_DIR, dir_ + "/res", tiles_->UrlTemplate(),
                                              &error))
            << error;
        ASSERT_TRUE(dlg.Create());
    }
    void TearDown() override
    {
        dlg.DestroyWindow();
        tiles_.reset();
        fs::remove_all(dir_);
    }

    bool Show(const std::string& file) { return dlg.Load(dir_ + "/res/" + file); }
    // Binds the bridge once, as the window does on the first completed page.
    void Bind()
    {
        LPDISPATCH doc = dlg.browser.GetDocument();
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(page.AttachDocument(doc));
        doc->Release();
    }
    bool Call(const std::string& fn, const std::vector<std::string>& args)
    {
        VARIANT r;
        VariantInit(&r);
        bool ok = page.CallScriptFunction(fn, args, &r);
        VariantClear(&r);
        return ok;
    }
    // The page's own state, as JSON text read from outside the page (its
    // content security policy refuses `eval` to the page's own scripts).
    std::string State(const std::string& expression)
    {
        std::string out, error;
        auto* view = reinterpret_cast<WebKitWebView*>(dlg.browser.GetWebViewWidget());
        if (!wayloom_test::EvalInView(view, "JSON.stringify(" + expression + ")", &out, &error))
            return "<" + error + ">";
        return out;
    }

    std::string dir_;
    std::unique_ptr<wayloom_test::TileServer> tiles_;
    wayloom_test::BrowserHostDialog dlg{kTemplate};
    CWebPage page;
};

TEST_F(MapPageBridge, LoadedTrackIsDrawnAsOneLineWithTheAlert)
{
    ASSERT_TRUE(Show("baidumap.htm"));
    Bind();
    EXPECT_EQ(State("[map.getCenter(), map.getZoom(), positions, curve]"),
              R"([{"lng":116.404,"lat":39.915},11,[],[]])");
    const double track[3][2] = {{116.403999f, 39.915001f}, {116.41f, 39.92f}, {116.42f, 39.93f}};
    for (auto& p : track)
        ASSERT_TRUE(Call("addBaiduPos", {F(p[0]), F(p[1])})) << page.LastError();
    EXPECT_EQ(State("positions"),
              R"([{"lng":116.403999,"lat":39.915001},{"lng":116.410004,"lat":39.919998},)"
              R"({"lng":116.419998,"lat":39.93}])");

    DialogSeam seam;
    ASSERT_TRUE(Call("showAllBaiduTrace", {})) << page.LastError();
    auto boxes = seam.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "GPS轨迹已经加载完成！");
    EXPECT_EQ(boxes[0].origin, BoxOrigin::PageAlert);
    EXPECT_EQ(State("curve.map(function (c) { return [c.getPath().length, c.getStrokeColor(), "
                    "c.isEditing()]; })"),
              R"([[3,"red",true]])");
    EXPECT_EQ(State("[map.getCenter(), map.getZoom()]"), R"([{"lng":116.419998,"lat":39.93},11])");

    // A point played after the loaded track is not joined to its last point:
    // the vehicle need not have driven from there.
    ASSERT_TRUE(Call("showBaiduTrace", {F(116.43f), F(39.94f)}));
    EXPECT_EQ(State("curve[1].getPath()"), R"([{"lng":116.43,"lat":39.939999}])");
    ASSERT_TRUE(Call("resetBaiduTrace", {}));
    EXPECT_EQ(State("[positions, curve, map.getOverlays().length]"), "[[],[],0]");
}

// The bridge is bound to the offline page when the network is down at start;
// it still reaches the map page that replaces it, with a fresh empty trace.
TEST_F(MapPageBridge, BindingToTheOfflinePageReachesTheMapPageLoadedLater)
{
    ASSERT_TRUE(Show("offline.htm"));
    Bind();
    EXPECT_FALSE(Call("showBaiduTrace", {F(116.4f), F(39.9f)})) << "the offline page has no map";
    EXPECT_FALSE(page.LastError().empty());
    ASSERT_TRUE(Show("baidumap.htm"));
    ASSERT_TRUE(Call("showBaiduTrace", {F(116.4f), F(39.9f)})) << page.LastError();
    EXPECT_EQ(State("curve.length"), "1");
    // Offline and back: a new page, an empty trace.
    ASSERT_TRUE(Show("offline.htm"));
    ASSERT_TRUE(Show("baidumap.htm"));
    EXPECT_EQ(State("[positions, curve]"), "[[],[]]");
}

} // namespace
