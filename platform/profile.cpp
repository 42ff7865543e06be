/*
 * Reads and writes single settings in a key file and adds opened files to the desktop's recent
 * list. Each getter and writer loads the file afresh, works on one entry and frees the key file,
 * so nothing is cached between calls. The writers change the loaded copy and save all of it, which
 * keeps the other entries.
 */
#include "platform/profile.h"

#include "platform/key_file_io.h"
#include "platform/program_files.h"

#include <glib.h>
#include <gtk/gtk.h>

namespace
{
std::string profile_name; // window thread; empty: the program's name

// The settings as they are on disk now (an empty key file when there are none).
GKeyFile* Load()
{
    return LoadKeyFile(AfxProfilePath());
}

bool Save(GKeyFile* file)
{
    return SaveKeyFile(file, AfxProfilePath(), "the settings to ");
}
} // namespace

void AfxSetProfileName(const char* program)
{
    profile_name = program ? program : "";
}

std::string AfxProfilePath()
{
    // After AfxSetProfileName("demo") the path ends in /demo/settings.ini.
    return UserConfigFolder() + "/" + (profile_name.empty() ? AfxProgramName() : profile_name) +
           "/settings.ini";
}

std::string AfxGetProfileString(const char* section, const char* entry, const char* fallback)
{
    GKeyFile* file = Load();
    gchar* value = g_key_file_get_string(file, section, entry, nullptr);
    // Only a missing or unreadable entry gives null; an entry stored as empty text returns "" and
    // not the fallback.
    std::string out = value ? value : (fallback ? fallback : "");
    g_free(value);
    g_key_file_free(file);
    return out;
}

bool AfxWriteProfileString(const char* section, const char* entry, const char* value)
{
    GKeyFile* file = Load();
    if (value)
        g_key_file_set_string(file, section, entry, value);
    else
        g_key_file_remove_key(file, section, entry, nullptr);
    bool ok = Save(file);
    g_key_file_free(file);
    return ok;
}

int AfxGetProfileInt(const char* section, const char* entry, int fallback)
{
    GKeyFile* file = Load();
    GError* error = nullptr;
    int value = g_key_file_get_integer(file, section, entry, &error);
    // A failed read also returns 0, so only the error tells it from a stored 0.
    if (error) {
        value = fallback;
        g_clear_error(&error);
    }
    g_key_file_free(file);
    return value;
}

bool AfxWriteProfileInt(const char* section, const char* entry, int value)
{
    GKeyFile* file = Load();
    g_key_file_set_integer(file, section, entry, value);
    bool ok = Save(file);
    g_key_file_free(file);
    return ok;
}

void AfxAddToDesktopRecentFiles(const char* path)
{
    if (!path || !*path)
        return;
    // The conversion needs an absolute path; a relative one gives null and is not recorded.
    gchar* uri = g_filename_to_uri(path, nullptr, nullptr);
    if (!uri)
        return;
    gtk_recent_manager_add_item(gtk_recent_manager_get_default(), uri);
    g_free(uri);
}
