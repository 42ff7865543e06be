// The volume keys (as in other players: 9 and / lower, 0 and * raise, m
// mutes), the level shown for a moment as a note in the menu bar, and
// the level remembered in the user's settings for the next start.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/profile.h"
#include "platform/translate.h"
#include "volume.h"
#include "wayloom_dlg.h"

namespace
{
const char kSection[] = "Settings";
constexpr int kVolumeStep = 5;                             // percent per key press
constexpr std::chrono::milliseconds kVolumeShownFor{1500}; // then the clip's name comes back
} // namespace

void CWayloomDlg::LoadVolume()
{
    player_set_volume(AfxGetProfileInt(kSection, "Volume", kVolumeMax));
    player_set_muted(AfxGetProfileInt(kSection, "Muted", 0) != 0);
}

void CWayloomDlg::ChangeVolume(int delta)
{
    player_set_muted(false);
    player_set_volume(player_volume() + delta * kVolumeStep);
    AfxWriteProfileInt(kSection, "Volume", player_volume());
    AfxWriteProfileInt(kSection, "Muted", 0);
    ShowVolume();
}

void CWayloomDlg::ToggleMute()
{
    player_set_muted(!player_muted());
    AfxWriteProfileInt(kSection, "Muted", player_muted() ? 1 : 0);
    ShowVolume();
}

void CWayloomDlg::ShowVolume()
{
    char text[64];
    if (player_muted())
        std::snprintf(text, sizeof text, "%s", AfxTranslate("静音"));
    else
        std::snprintf(text, sizeof text, AfxTranslate("音量 %d%%"), player_volume());
    ShowNote(text, static_cast<int>(kVolumeShownFor.count()));
}
