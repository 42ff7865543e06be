/*
 * Builds the title from a path's last component, copying GLib's string before freeing it.
 */
#include "window_title.h"

#include <glib.h>

std::string WindowTitleFor(const char* path)
{
    if (!path || !*path)
        return "Wayloom";
    gchar* name = g_filename_display_basename(path);
    std::string title = std::string(name) + " \u2014 Wayloom";
    g_free(name);
    return title;
}
