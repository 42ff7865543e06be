/*
 * Decides whether the machine has a usable network address. IsNetworkAlive takes a list of
 * interface entries, from the replacement source if one is set and from getifaddrs otherwise, and
 * passes it to NetworkAvailable, which looks for one entry that passes its tests. The shared
 * source is copied under source_lock and called after the lock is released.
 */
#include "platform/network_state.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <mutex>

namespace
{
// Guarded by source_lock: the interface list source of the test seam.
std::mutex source_lock;
std::function<std::vector<NetworkInterfaceInfo>()> source;

// Text that does not parse, or a family other than the two, counts as link-local, so
// NetworkAvailable passes over it.
bool LinkLocal(int family, const std::string& address)
{
    if (family == AF_INET) {
        in_addr a{};
        if (inet_pton(AF_INET, address.c_str(), &a) != 1)
            return true;
        uint32_t host = ntohl(a.s_addr);
        return (host >> 16) == 0xA9FE; // 169.254.0.0/16
    }
    if (family == AF_INET6) {
        in6_addr a{};
        if (inet_pton(AF_INET6, address.c_str(), &a) != 1)
            return true;
        // The mask keeps the top two bits, so second bytes 0x80 to 0xBF match.
        return a.s6_addr[0] == 0xFE && (a.s6_addr[1] & 0xC0) == 0x80; // fe80::/10
    }
    return true;
}
} // namespace

bool NetworkAvailable(const std::vector<NetworkInterfaceInfo>& interfaces)
{
    for (const auto& i : interfaces) {
        if (!i.up || i.loopback)
            continue;
        if (i.family != AF_INET && i.family != AF_INET6)
            continue;
        if (i.address.empty() || LinkLocal(i.family, i.address))
            continue;
        return true;
    }
    return false;
}

std::vector<NetworkInterfaceInfo> ListNetworkInterfaces()
{
    std::vector<NetworkInterfaceInfo> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return out;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        NetworkInterfaceInfo info;
        info.name = it->ifa_name ? it->ifa_name : "";
        // IFF_UP is only the administrative state; IFF_RUNNING adds that the link is operational.
        info.up = (it->ifa_flags & IFF_UP) != 0 && (it->ifa_flags & IFF_RUNNING) != 0;
        info.loopback = (it->ifa_flags & IFF_LOOPBACK) != 0;
        info.family = 0;
        if (it->ifa_addr &&
            (it->ifa_addr->sa_family == AF_INET || it->ifa_addr->sa_family == AF_INET6)) {
            char buf[INET6_ADDRSTRLEN] = {0};
            const void* a = it->ifa_addr->sa_family == AF_INET
                                ? static_cast<const void*>(
                                      &reinterpret_cast<sockaddr_in*>(it->ifa_addr)->sin_addr)
                                : static_cast<const void*>(
                                      &reinterpret_cast<sockaddr_in6*>(it->ifa_addr)->sin6_addr);
            // On failure the entry keeps family 0 and an empty address, so NetworkAvailable skips
            // it.
            if (inet_ntop(it->ifa_addr->sa_family, a, buf, sizeof buf)) {
                info.family = it->ifa_addr->sa_family;
                info.address = buf;
            }
        }
        out.push_back(std::move(info));
    }
    freeifaddrs(list);
    return out;
}

BOOL IsNetworkAlive(DWORD* flags)
{
    std::function<std::vector<NetworkInterfaceInfo>()> s;
    {
        std::lock_guard<std::mutex> lock(source_lock);
        // The copy lets the call below run unlocked, so a source may itself call
        // SetNetworkInterfaceSource without deadlock.
        s = source;
    }
    bool alive = NetworkAvailable(s ? s() : ListNetworkInterfaces());
    if (flags)
        *flags = alive ? NETWORK_ALIVE_LAN : 0;
    return alive ? TRUE : FALSE;
}

void SetNetworkInterfaceSource(std::function<std::vector<NetworkInterfaceInfo>()> s)
{
    std::lock_guard<std::mutex> lock(source_lock);
    source = std::move(s);
}
