// Runs the real main dialog (real engine, real browser) in the test process on
// the private X server, and drives it through its own controls: button clicks
// go through the toolkit's buttons, menu commands as the menu sends them,
// message boxes and the file dialog are answered by the framework's seam, and
// the network by the network-state seam.
#pragma once
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/dialog.h"
#include "platform/gdi/resources.h"
#include "platform/network_state.h"
#include "platform/test_seam.h"
#include "platform/window_thread.h"
#include "map_pages.h"
#include "tests/platform/toolkit_wait.h"
#include "network_watch.h"
#include "page_harness.h"
#include "program_files.h"
#include "resource.h"
#include "wayloom_dlg.h"
#include "wayloom_resources.h"
#include "tests/support/scratch_folder.h"

inline std::string Fixture(const std::string& name)
{
    return std::string(WAYLOOM_FIXTURE_DIR) + "/" + name;
}

// The network seam: online with one Ethernet address, or offline (loopback only).
inline void SetNetworkUp(bool up)
{
    SetNetworkInterfaceSource([up] {
        std::vector<NetworkInterfaceInfo> list = {{"lo", true, true, AF_INET, "127.0.0.1"}};
        if (up)
            list.push_back({"eth0", true, false, AF_INET, "192.0.2.10"});
        return list;
    });
}

class MainWindowTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        int argc = 1;
        static char name[] = "main_window_test";
        static char* args[] = {name, nullptr};
        char** argv = args;
        UseWayloomFiles();
        ASSERT_TRUE(AfxWinInit(&argc, &argv));
        RegisterWayloomResources();
        SetResourceDirectory(WAYLOOM_BUILD_RES_DIR);
        // The map pages are the program's own copy, here one whose tiles
        // come from a server of our own on 127.0.0.1, never from the
        // internet; res/ below the current directory is only a fallback.
        tiles = new wayloom_test::TileServer(wayloom_test::Rgb{200, 220, 200});
        ASSERT_TRUE(tiles->ok());
        pages_dir = wayloom_test::MakeTempDir();
        std::string error;
        ASSERT_TRUE(wayloom_test::DeployPages(WAYLOOM_RES_DIR, pages_dir + "/res",
                                              tiles->UrlTemplate(), &error))
            << error;
        SetProgramMapPageFolders({pages_dir + "/res"});
        ASSERT_EQ(chdir(pages_dir.c_str()), 0);
        SetNetworkPollInterval(100);
    }

    static void TearDownTestSuite()
    {
        if (chdir(WAYLOOM_BINARY_DIR) != 0)
            ADD_FAILURE() << "chdir";
        if (!pages_dir.empty())
            wayloom_test::RemoveTree(pages_dir);
        delete tiles;
        tiles = nullptr;
    }

    void SetUp() override
    {
        SetNetworkUp(true);
        seam = std::make_unique<DialogSeam>();
        dlg = std::make_unique<CWayloomDlg>();
        ASSERT_TRUE(dlg->Create(IDD_WAYLOOM_DIALOG));
        ASSERT_TRUE(Wait([&] { return dlg->IsWindowVisible() != FALSE; }, 5000));
        // Started as a user finds it: the network seen, the map page loaded
        // (which shows a button again, so the window is laid out again), and
        // a frame drawn after that.
        ASSERT_TRUE(
            Wait([&] { return dlg->network_state.load() == 1 && dlg->Page().IsBound(); }, 20000));
        ASSERT_TRUE(WaitForFrame());
    }

    void TearDown() override
    {
        if (dlg) {
            dlg->Teardown();
            if (dlg->GetSafeHwnd())
                dlg->DestroyWindow();
            dlg.reset();
        }
        PumpMessagesFor(50);
        seam.reset();
        SetNetworkInterfaceSource(nullptr);
    }

    // A limit, not a pace: sanitizer builds on a busy machine are slow.
    bool Wait(const std::function<bool()>& done, int ms = 20000)
    {
        if (PumpMessagesUntil(done, ms))
            return true;
        // WAYLOOM_STACKS_ON_TIMEOUT=1: a wait that runs out says where every
        // thread is at that moment (gdb, attached from a child process).
        if (std::getenv("WAYLOOM_STACKS_ON_TIMEOUT"))
            std::system(("gdb -p " + std::to_string(getpid()) +
                         " -batch -ex 'thread apply all bt 25' 2>&1 | grep -v '^\\[New LWP' >&2")
                            .c_str());
        return false;
    }
    // Until the toolkit has placed every shown control where the dialog put it.
    ::testing::AssertionResult WaitLaidOut()
    {
        if (wayloom_test::WaitLaidOut(dlg.get()))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "not laid out: " << wayloom_test::LayoutDifferences(dlg.get());
    }
    // Until the window has been through a whole frame begun now: what was
    // queued before is laid out, drawn and on the X server.
    bool WaitForFrame()
    {
        return wayloom_test::WaitForFrame(dlg->GetDlgItem(IDC_VIDEO_AREA)->GetWidget());
    }

    // A click on the dialog's own push button.
    void Click(int id)
    {
        CWnd* b = dlg->GetDlgItem(id);
        ASSERT_TRUE(b && b->GetWidget());
        gtk_button_clicked(GTK_BUTTON(b->GetWidget()));
    }
    // A menu command as the menu sends it.
    void Menu(UINT id) { dlg->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0); }

    std::string Text(int id)
    {
        CString t;
        dlg->GetDlgItem(id)->GetWindowText(t);
        return t.str();
    }
    bool Visible(int id) { return dlg->GetDlgItem(id)->IsWindowVisible() != FALSE; }
    int State() { return dlg->play_state.load(); }

    // Opens a file through the menu, the file dialog answered with path.
    void OpenThroughMenu(const std::string& path)
    {
        seam->QueueFileDialogAnswer(path);
        Menu(ID_OPEN_FILE);
    }
    // Waits until a playback of a file of that total text runs.
    bool WaitPlaying(const char* total)
    {
        return Wait([&] {
            return State() == PLAY_STATE_PLAYING && Visible(IDC_SEEK_BAR) &&
                   Text(IDC_TOTAL) == total;
        });
    }
    bool WaitStopped()
    {
        // The stop report resets the seek group (it stays shown).
        return Wait([&] {
            return State() == PLAY_STATE_STOPPED && Text(IDC_TOTAL) == "00:00:00" &&
                   dlg->Slider().GetPos() == 0;
        });
    }

    // Evaluates a script expression in the page shown, from outside it (the
    // page's content security policy refuses `eval` to its own scripts); its
    // text, or "<failed>".
    std::string PageEval(const std::string& expression)
    {
        std::string out, error;
        auto* view = reinterpret_cast<WebKitWebView*>(dlg->Browser().GetWebViewWidget());
        if (!view || !wayloom_test::EvalInView(view, "String(" + expression + ")", &out, &error))
            return "<failed>";
        return out;
    }

    // A screenshot of the whole screen into the build tree's artefacts folder.
    std::string Screenshot(const std::string& name)
    {
        std::string dir = std::string(WAYLOOM_BINARY_DIR) + "/tests/ui/artefacts";
        std::system(("mkdir -p '" + dir + "'").c_str());
        std::string path = dir + "/" + name + ".png";
        EXPECT_TRUE(WaitForFrame());
        std::string cmd = "import -window root '" + path + "' 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return path;
    }

    std::unique_ptr<DialogSeam> seam;
    std::unique_ptr<CWayloomDlg> dlg;
    static inline wayloom_test::TileServer* tiles = nullptr;
    static inline std::string pages_dir;
};
