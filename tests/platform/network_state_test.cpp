// The network-state decision on interface lists, and the seam tests use.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include "platform/cstring.h"
#include "platform/network_state.h"

namespace
{

// Each row is one interface list and the answer it must give; the fields are name, up, loopback,
// address family and address text. One usable entry is enough, as the row with a loopback, a
// downed eth0 and a live wlan0 shows.
TEST(NetworkState, AvailableOnlyWithAnUpNonLoopbackInterfaceThatHasARealAddress)
{
    using I = NetworkInterfaceInfo;
    struct Case {
        const char* what;
        std::vector<I> list;
        bool want;
    } cases[] = {
        {"nothing", {}, false},
        {"loopback only",
         {{"lo", true, true, AF_INET, "127.0.0.1"}, {"lo", true, true, AF_INET6, "::1"}},
         false},
        {"ethernet with IPv4", {{"eth0", true, false, AF_INET, "192.168.1.20"}}, true},
        {"ethernet down", {{"eth0", false, false, AF_INET, "192.168.1.20"}}, false},
        {"up but no address", {{"eth0", true, false, 0, ""}}, false},
        {"IPv4 link-local only", {{"eth0", true, false, AF_INET, "169.254.3.4"}}, false},
        {"IPv6 link-local only", {{"wlan0", true, false, AF_INET6, "fe80::1"}}, false},
        {"global IPv6", {{"wlan0", true, false, AF_INET6, "2001:db8::5"}}, true},
        {"loopback plus a real one",
         {{"lo", true, true, AF_INET, "127.0.0.1"},
          {"eth0", false, false, AF_INET, "10.0.0.2"},
          {"wlan0", true, false, AF_INET, "10.1.0.7"}},
         true},
        {"garbage address", {{"eth0", true, false, AF_INET, "not-an-address"}}, false},
    };
    // The row's description is streamed into a failure, since the line number alone would not tell
    // which list broke.
    for (const Case& c : cases)
        EXPECT_EQ(NetworkAvailable(c.list), c.want) << c.what;
}

TEST(NetworkState, TheSeamSwitchesTheAnswerAndTheSystemListIsReadable)
{
    // Starts at a value neither expected result uses, so the checks on flags prove that the call
    // wrote it, also when the answer is false.
    DWORD flags = 99;
    SetNetworkInterfaceSource([] {
        return std::vector<NetworkInterfaceInfo>{{"eth0", true, false, AF_INET, "10.0.0.1"}};
    });
    EXPECT_TRUE(IsNetworkAlive(&flags));
    EXPECT_EQ(flags, NETWORK_ALIVE_LAN);
    SetNetworkInterfaceSource([] { return std::vector<NetworkInterfaceInfo>{}; });
    EXPECT_FALSE(IsNetworkAlive(&flags));
    EXPECT_EQ(flags, 0u);
    // The source stays set beyond a single call, so it is taken away here before the machine's own
    // list is looked at.
    SetNetworkInterfaceSource(nullptr);
    // The real list always has the loopback on these machines.
    bool has_loopback = false;
    for (const auto& i : ListNetworkInterfaces())
        has_loopback |= i.loopback;
    EXPECT_TRUE(has_loopback);
    // Whether the machine is online is not known here, so the test only asks that both ways agree.
    // It also covers a call without a flags pointer.
    EXPECT_EQ(IsNetworkAlive(nullptr) != FALSE, NetworkAvailable(ListNetworkInterfaces()));
}

TEST(CStringText, ReplaceAndFormatAsTheWindowSideUsesThem)
{
    CString p("C:\\video\\a.mp4");
    EXPECT_EQ(p.Replace("\\", "\\\\"), 2);
    EXPECT_EQ(p, "C:\\\\video\\\\a.mp4");
    CString t;
    t.Format("%02d:%02d:%02d/", 1, 2, 3);
    EXPECT_EQ(t, "01:02:03/");
    EXPECT_EQ(t.GetLength(), 9);
    CString empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Replace("", "x"), 0);
}

} // namespace
