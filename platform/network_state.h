// The network-state query: is some network available? Available means at
// least one interface that is up, is not the loopback, and has an address
// that is not link-local (an IPv4 or IPv6 address a network gave it).
//
// Threads: any; no lock is held while the system is asked.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/win_types.h"

// One interface address as the system lists it.
struct NetworkInterfaceInfo {
    std::string name;
    bool up;
    bool loopback;
    int family;          // AF_INET, AF_INET6, or 0 for an entry without address
    std::string address; // numeric form; "" without address
};

// The decision on a list of interface entries.
bool NetworkAvailable(const std::vector<NetworkInterfaceInfo>& interfaces);

// The system's interface entries now (getifaddrs).
std::vector<NetworkInterfaceInfo> ListNetworkInterfaces();

constexpr DWORD NETWORK_ALIVE_LAN = 0x1;
// TRUE when a network is available; *flags (may be null) gets
// NETWORK_ALIVE_LAN then, 0 otherwise.
BOOL IsNetworkAlive(DWORD* flags);

// Test seam: while set, IsNetworkAlive asks source for the interface list
// instead of the system (tests switch the network on and off with it). An
// empty function goes back to the system.
void SetNetworkInterfaceSource(std::function<std::vector<NetworkInterfaceInfo>()> source);
