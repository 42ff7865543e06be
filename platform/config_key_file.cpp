/*
 * Reads and writes single integer entries, loading the whole key file at each call.
 */
#include "platform/config_key_file.h"

#include "platform/key_file_io.h"
#include "platform/program_files.h"

std::string AfxConfigFilePath(const char* name)
{
    return UserConfigFolder() + "/" + AfxProgramName() + "/" + (name ? name : "");
}

int64_t AfxGetConfigInt(const char* name, const char* group, const char* key, int64_t fallback)
{
    GKeyFile* file = LoadKeyFile(AfxConfigFilePath(name));
    GError* error = nullptr;
    // A failed lookup also returns 0, so only the error tells it from a stored 0.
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
    // Loaded first so that the file's other entries are written back with the new one.
    GKeyFile* file = LoadKeyFile(path);
    g_key_file_set_int64(file, group, key, value);
    const bool ok = SaveKeyFile(file, path, "");
    g_key_file_free(file);
    return ok;
}
