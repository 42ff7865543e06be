#include "platform/key_file_io.h"

#include <cstdio>
#include <cstdlib>

std::string UserConfigFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    return config && *config == '/' ? config : std::string(g_get_home_dir()) + "/.config";
}

GKeyFile* LoadKeyFile(const std::string& path)
{
    GKeyFile* file = g_key_file_new();
    g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
    return file;
}

bool SaveKeyFile(GKeyFile* file, const std::string& path, const char* what)
{
    gchar* dir = g_path_get_dirname(path.c_str());
    g_mkdir_with_parents(dir, 0700);
    g_free(dir);
    GError* error = nullptr;
    const bool ok = g_key_file_save_to_file(file, path.c_str(), &error);
    if (!ok) {
        std::fprintf(stderr, "wayloom: cannot save %s%s: %s\n", what, path.c_str(),
                     error ? error->message : "unknown error");
        g_clear_error(&error);
    }
    return ok;
}
