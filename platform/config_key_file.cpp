#include "platform/config_key_file.h"

#include <glib.h>

#include <cstdio>
#include <cstdlib>

namespace
{

GKeyFile* Load(const std::string& path)
{
    GKeyFile* file = g_key_file_new();
    g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
    return file;
}

} // namespace

std::string AfxConfigFilePath(const char* name)
{
    // Not GLib's cached value, so that a changed XDG_CONFIG_HOME (a test's) counts.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base =
        config && *config == '/' ? config : std::string(g_get_home_dir()) + "/.config";
    return base + "/wayloom/" + (name ? name : "");
}

int64_t AfxGetConfigInt(const char* name, const char* group, const char* key, int64_t fallback)
{
    GKeyFile* file = Load(AfxConfigFilePath(name));
    GError* error = nullptr;
    gint64 value = g_key_file_get_int64(file, group, key, &error);
    g_key_file_free(file);
    if (error) {
        g_clear_error(&error);
        return fallback;
    }
    return value;
}

bool AfxWriteConfigInt(const char* name, const char* group, const char* key, int64_t value)
{
    const std::string path = AfxConfigFilePath(name);
    GKeyFile* file = Load(path);
    g_key_file_set_int64(file, group, key, value);
    gchar* dir = g_path_get_dirname(path.c_str());
    g_mkdir_with_parents(dir, 0700);
    g_free(dir);
    GError* error = nullptr;
    bool ok = g_key_file_save_to_file(file, path.c_str(), &error);
    if (!ok) {
        std::fprintf(stderr, "wayloom: cannot save %s: %s\n", path.c_str(),
                     error ? error->message : "unknown error");
        g_clear_error(&error);
    }
    g_key_file_free(file);
    return ok;
}
