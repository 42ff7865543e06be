/*
 * Builds a quoted script literal by first repairing the UTF-8 and then copying it byte by byte,
 * escaping where needed.
 */
#include "platform/script_string.h"

#include <glib.h>

#include <cstdio>

std::string ScriptString(std::string_view text)
{
    // With an explicit length, embedded null bytes are replaced too, so the loop below cannot stop
    // early at one.
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out = "\"";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(valid); *p; ++p) {
        const unsigned char c = *p;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F || c == '<' || c == '\'') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else if (c == 0xE2 && p[1] == 0x80 && (p[2] == 0xA8 || p[2] == 0xA9)) {
            // Valid UTF-8 here, so the two bytes after 0xE2 exist.
            out += p[2] == 0xA8 ? "\\u2028" : "\\u2029";
            p += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    g_free(valid);
    return out + "\"";
}
