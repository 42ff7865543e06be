// The window's word on the configuration files: a settings file that could
// not be read whole (its readable part kept, the file itself beside it as
// "<file>.bad"), or settings that cannot be saved (a read-only or full
// configuration folder). Each kind is said once per session, in a message
// box; standard error has every line (platform/key_file_io.h).
//
// Threads: StartSettingsNotice, StopSettingsNotice and ShowSettingsNotices on
// the window thread. The notices themselves may come from any thread: they
// are queued and `message` is posted to the window, whose handler calls
// ShowSettingsNotices.
#pragma once
#include "platform/key_file_io.h"
#include "platform/win_types.h"

#include <string>

// From now on notices go to `window` (those found before it are queued now).
void StartSettingsNotice(HWND window, UINT message);
// No more posts to the window (before it goes); later notices are dropped.
void StopSettingsNotice();
// Shows the queued notices, each kind at most once per session, in one box.
void ShowSettingsNotices();

// The box's text for one notice, in the user's language. Pure apart from the
// translation.
std::string SettingsNoticeText(const KeyFileNotice& notice);
