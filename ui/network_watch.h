// Test seam of the network watcher.
#pragma once

// Pause between two polls, milliseconds (default 10000; 0 or less resets it).
// Any thread; takes effect after the current pause.
void SetNetworkPollInterval(int ms);
