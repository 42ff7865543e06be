// The files opened last, newest first, as the menu "最近打开" lists them and
// the open dialog starts in the folder of the first. Kept in the user's
// settings (section "Recent File List", entries File1..File10) and given to
// the desktop's recent-files list as well. Window thread.
#pragma once
#include <string>
#include <vector>

constexpr size_t kRecentFilesMax = 10;

// `list` with `path` put first: an earlier mention of it goes, and the list
// is cut to kRecentFilesMax. Pure function.
std::vector<std::string> RecentFilesWith(std::vector<std::string> list, const std::string& path);

// The stored list (missing entries skipped).
std::vector<std::string> LoadRecentFiles();
// Stores `list` (at most kRecentFilesMax entries).
void SaveRecentFiles(const std::vector<std::string>& list);
// Puts `path` first in the stored list and tells the desktop.
void RememberRecentFile(const std::string& path);
// The folder of the newest file that still exists ("" none).
std::string RecentFolder();
