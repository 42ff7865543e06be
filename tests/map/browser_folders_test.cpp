// Pages in the browser control read nothing outside their folder: a page
// served through AfxServeFolder gets its own files and no file that only a
// "..", an escaped slash or a link out of the folder would reach, and no page,
// served or loaded from a file: address, can fetch or XMLHttpRequest a local
// file. Pictures from file: addresses (local tile folders) still show.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "page_harness.h"
#include "platform/browser_folders.h"
#include "platform/web_browser.h"
#include "platform/window_thread.h"
#include "tests/support/browser_host.h"

namespace
{

constexpr UINT kTemplate = 9402;

// What the probe page tries; each entry ends as "yes" or "no".
const char* const kProbe = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>probe</title>
<script src="inside.js"></script>
<script src="%2e%2e/above.js"></script>
<script src="..%2fabove.js"></script>
<script src="out/linked.js"></script>
</head><body><script>
var got = {inside: !!window.inside, above: !!window.above, linked: !!window.linked,
           fetch: 'waiting', xhr: 'waiting', picture: 'waiting'};
fetch(SECRET).then(function (r) { return r.text(); })
  .then(function (t) { got.fetch = 'read ' + t; }, function () { got.fetch = 'no'; });
try {
  var x = new XMLHttpRequest();
  x.open('GET', SECRET);
  x.onload = function () { got.xhr = 'read ' + x.responseText; };
  x.onerror = function () { got.xhr = 'no'; };
  x.send();
} catch (e) { got.xhr = 'no'; }
var img = new Image();
img.onload = function () { got.picture = 'yes'; };
img.onerror = function () { got.picture = 'no'; };
img.src = PICTURE;
</script></body></html>
)";

// A 1x1 PNG.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
    0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x08,
    0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xdd, 0x8d,
    0xb0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class BrowserFolders : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        int argc = 1;
        static char name[] = "browser_folders_test";
        static char* args[] = {name, nullptr};
        char** argv = args;
        ASSERT_TRUE(AfxWinInit(&argc, &argv));
        wayloom_test::BrowserHostDialog::RegisterTemplate(kTemplate, 200, 150);
    }

    void SetUp() override
    {
        root_ = wayloom_test::MakeTempDir();
        // root/pages    the folder served: probe.htm, inside.js, out -> root/outside
        // root/above.js, root/outside/linked.js, root/secret.txt, root/tiles/t.png
        for (const char* dir : {"/pages", "/outside", "/tiles"})
            ASSERT_EQ(mkdir((root_ + dir).c_str(), 0755), 0);
        ASSERT_EQ(symlink((root_ + "/outside").c_str(), (root_ + "/pages/out").c_str()), 0);
        Write(root_ + "/pages/inside.js", "var inside = true;\n");
        Write(root_ + "/above.js", "var above = true;\n");
        Write(root_ + "/outside/linked.js", "var linked = true;\n");
        Write(root_ + "/secret.txt", "not for pages");
        Write(root_ + "/tiles/t.png",
              std::string(reinterpret_cast<const char*>(kPng), sizeof kPng));
        std::string probe = kProbe;
        std::string defines = "<script>var SECRET = 'file://" + root_ +
                              "/secret.txt', PICTURE = 'file://" + root_ +
                              "/tiles/t.png';</script>\n";
        probe.insert(probe.find("<script src=\"inside.js\">"), defines);
        Write(root_ + "/pages/probe.htm", probe);
        ASSERT_TRUE(dlg_.Create());
    }

    void TearDown() override
    {
        dlg_.DestroyWindow();
        std::system(("rm -rf '" + root_ + "'").c_str());
    }

    std::string Eval(const std::string& expression)
    {
        std::string out, error;
        auto* view = reinterpret_cast<WebKitWebView*>(dlg_.browser.GetWebViewWidget());
        if (!wayloom_test::EvalInView(view, "String(" + expression + ")", &out, &error))
            return "<" + error + ">";
        return out;
    }

    // Loads the probe and waits for its three asynchronous answers.
    void Probe(const std::string& address)
    {
        ASSERT_TRUE(dlg_.Load(address));
        ASSERT_EQ(Eval("document.title"), "probe") << address;
        EXPECT_TRUE(PumpMessagesUntil(
            [&] {
                return Eval("[got.fetch, got.xhr, got.picture].join()").find("waiting") ==
                       std::string::npos;
            },
            10000))
            << Eval("JSON.stringify(got)");
    }

    std::string root_;
    wayloom_test::BrowserHostDialog dlg_{kTemplate};
};

TEST_F(BrowserFolders, AServedPageGetsItsOwnFilesAndNothingOutsideItsFolder)
{
    AfxServeFolder("wltest", "pages", root_ + "/pages");
    std::string address = AfxServedUri("wltest", "pages", "probe.htm");
    EXPECT_EQ(address, "wltest://pages/probe.htm");
    ASSERT_NO_FATAL_FAILURE(Probe(address));
    EXPECT_EQ(Eval("location.href"), address);
    EXPECT_EQ(Eval("document.contentType"), "text/html");
    struct {
        const char* what;
        const char* expected;
    } cases[] = {
        {"got.inside", "true"},                          // a script beside the page
        {"got.above", "false"},                          // "..", plain or escaped, leads nowhere
        {"got.linked", "false"},                         // nor does a link out of the folder
        {"got.fetch", "no"},                             // a local file, by its file: address
        {"got.xhr", "no"},       {"got.picture", "yes"}, // a local tile shows
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.what), c.expected) << c.what;
    // Addresses that name no file of the folder fail to load.
    for (const char* bad : {"no-such.htm", "..%2fsecret.txt", "out/linked.js"}) {
        ASSERT_TRUE(dlg_.Load(std::string("wltest://pages/") + bad)) << bad;
        // The browser's error page, naming the file, replaces the probe.
        EXPECT_TRUE(PumpMessagesUntil(
            [&] {
                std::string page = Eval("document.documentElement.outerHTML");
                return page.find(std::string(bad) + ": no such file") != std::string::npos;
            },
            5000))
            << bad << ": " << Eval("document.documentElement.outerHTML");
    }
}

TEST_F(BrowserFolders, AFileThatIsNoPageIsRefusedWithoutReadingIt)
{
    // Files read once long ago: a read would set their access time anew
    // (a file system mounted with relatime does, for a time older than the
    // last change).
    const struct timespec kLongAgo[2] = {{1000000000, 0}, {0, UTIME_NOW}};
    struct {
        const char* name;
        void (*make)(const std::string& path);
        const char* says;
    } cases[] = {
        // A hole of 65 MB: refused by its size, before a byte is read.
        {"big.js",
         [](const std::string& path) {
             Write(path, "var big = true;\n");
             ASSERT_EQ(truncate(path.c_str(), off_t(65) << 20), 0);
         },
         "big.js: too large"},
        {"fifo.js", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
         "fifo.js: no such file"},
    };
    AfxServeFolder("wltest", "pages", root_ + "/pages");
    for (const auto& c : cases) {
        std::string path = root_ + "/pages/" + c.name;
        ASSERT_NO_FATAL_FAILURE(c.make(path));
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), kLongAgo, 0), 0) << path;
        ASSERT_TRUE(dlg_.Load(std::string("wltest://pages/") + c.name));
        EXPECT_TRUE(PumpMessagesUntil(
            [&] {
                std::string page = Eval("document.documentElement.outerHTML");
                return page.find(c.says) != std::string::npos;
            },
            5000))
            << c.name << ": " << Eval("document.documentElement.outerHTML");
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_atim.tv_sec, kLongAgo[0].tv_sec) << c.name << " was read";
    }
}

TEST_F(BrowserFolders, APageFromAFileAddressReadsNoLocalFile)
{
    ASSERT_NO_FATAL_FAILURE(Probe(root_ + "/pages/probe.htm"));
    EXPECT_EQ(Eval("got.inside"), "true"); // file: pages still load what is beside them
    EXPECT_EQ(Eval("got.fetch"), "no");
    EXPECT_EQ(Eval("got.xhr"), "no");
}

} // namespace
