/*
 * Draws one line of text into a luma plane with FreeType. The font is looked up once, on the first
 * call that has something to draw; draw_channel_note then decodes the UTF-8, tries sizes until the
 * line fits and blends the glyphs in, clipped to the rectangle. The library, the face and its
 * glyph slot are shared, so all of this runs under font_mutex, which load_face expects to be held.
 */
#include "channel_note.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
std::mutex font_mutex;
FT_Library library = nullptr; // under font_mutex, kept for the process
FT_Face face = nullptr;
bool font_tried = false;

// The face of the system's sans-serif font for Chinese; null when there is none.
FT_Face load_face()
{
    if (font_tried)
        return face;
    // Set before the attempt, so a failure is remembered as a null face and not retried for each
    // note.
    font_tried = true;
    if (FT_Init_FreeType(&library) != 0)
        return nullptr;
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
    if (!config || !pattern)
        return nullptr;
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* file = nullptr;
    int index = 0;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) != 0)
            face = nullptr;
    }
    // `file` points into `match`, so the pattern may go only after FT_New_Face has used it.
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return face;
}

// The next code point of UTF-8 text; a broken byte counts as one '?'.
unsigned next_code(const std::string& s, size_t* i)
{
    const auto b = static_cast<unsigned char>(s[(*i)++]);
    // U+5DF2 is E5 B7 B2: E5 means two more bytes and gives its low 4 bits (5), then each of the
    // others adds 6 bits.
    int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (b >= 0x80 && b < 0xC0)
        return '?';
    unsigned code = more == 0 ? b : b & (0x3F >> more);
    while (more-- > 0) {
        // The offending byte is not consumed, so it is read again as the start of the next
        // character.
        if (*i >= s.size() || (static_cast<unsigned char>(s[*i]) & 0xC0) != 0x80)
            return '?';
        code = (code << 6) | (static_cast<unsigned char>(s[(*i)++]) & 0x3F);
    }
    return code;
}
} // namespace

namespace
{
constexpr int kSmallestPx = 9;

std::vector<unsigned> codes_of(const std::string& text)
{
    std::vector<unsigned> codes;
    for (size_t i = 0; i < text.size();)
        codes.push_back(next_code(text, &i));
    return codes;
}

// Advances are in 1/64 pixel, at the size set last on the face. A glyph that fails to load adds
// nothing, as in the drawing loop.
int line_width(FT_Face f, const std::vector<unsigned>& codes)
{
    int width = 0;
    for (unsigned c : codes)
        if (FT_Load_Char(f, c, FT_LOAD_DEFAULT) == 0)
            width += int(f->glyph->advance.x >> 6);
    return width;
}
} // namespace

void draw_channel_note(uint8_t* luma, int pitch, int x, int y, int w, int h,
                       const std::string& text, const std::string& shorter)
{
    if (w <= 0 || h <= 0 || text.empty())
        return;
    std::lock_guard<std::mutex> lock(font_mutex);
    FT_Face f = load_face();
    if (!f)
        return;
    // The largest size up to an eighth of the height at which the line fits.
    std::vector<unsigned> codes = codes_of(text);
    // A height of 216 starts at 24, one of 40 at 9; the loop stops at kSmallestPx at the latest.
    int px = std::max(kSmallestPx, std::min(24, h / 8));
    int width = 0;
    for (;; --px) {
        if (FT_Set_Pixel_Sizes(f, 0, FT_UInt(px)) != 0)
            return;
        width = line_width(f, codes);
        if (width <= w - 4 || px == kSmallestPx)
            break;
    }
    if (width > w - 4 && !shorter.empty()) {
        codes = codes_of(shorter);
        width = line_width(f, codes);
    }
    int pen = x + std::max(0, (w - width) / 2);
    const int baseline = y + h / 2 + px / 3;
    for (unsigned c : codes) {
        if (FT_Load_Char(f, c, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot g = f->glyph;
        const FT_Bitmap& bm = g->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row) {
            const int yy = baseline - g->bitmap_top + int(row);
            if (yy < y || yy >= y + h)
                continue;
            for (unsigned col = 0; col < bm.width; ++col) {
                const int xx = pen + g->bitmap_left + int(col);
                if (xx < x || xx >= x + w)
                    continue;
                const unsigned a = bm.buffer[row * unsigned(bm.pitch) + col];
                uint8_t& p = luma[yy * pitch + xx];
                // Moves the pixel towards 235 by the glyph's coverage: 16 becomes 125 at coverage
                // 128 and 235 at 255.
                p = uint8_t(p + ((235 - p) * int(a)) / 255);
            }
        }
        pen += int(g->advance.x >> 6);
        if (pen >= x + w)
            break;
    }
}
