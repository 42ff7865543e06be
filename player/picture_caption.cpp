/*
 * Keeps one shared caption image and alpha-blends it into a 32-bit surface. Setting and reading
 * swap or copy a shared pointer under a mutex, while the blend works on its own copy of that
 * pointer without the lock. A caption replaced during a blend therefore stays alive until the
 * blend ends.
 */
#include "picture_caption.h"

#include <algorithm>
#include <mutex>

namespace
{
std::mutex caption_mutex;
std::shared_ptr<const CaptionImage> caption; // under caption_mutex

// One colour of a premultiplied source over the destination's.
inline uint32_t over(uint32_t source, uint32_t dest, uint32_t alpha)
{
    // Adding 127 rounds the division to nearest. Source 100 over 200 at alpha 128 gives 100 +
    // (25400 + 127) / 255 = 200.
    return source + (dest * (255 - alpha) + 127) / 255;
}
} // namespace

void picture_caption_set(std::shared_ptr<const CaptionImage> image)
{
    std::lock_guard<std::mutex> lock(caption_mutex);
    caption = std::move(image);
}

std::shared_ptr<const CaptionImage> picture_caption()
{
    std::lock_guard<std::mutex> lock(caption_mutex);
    return caption;
}

void blend_picture_caption(SDL_Surface* surface, const SDL_Rect& picture)
{
    const std::shared_ptr<const CaptionImage> image = picture_caption();
    if (!image || image->width <= 0 || image->height <= 0 || !surface ||
        surface->format->BytesPerPixel != 4)
        return;
    const SDL_PixelFormat* f = surface->format;
    // A margin of a fortieth of the picture's height, at least 4 pixels.
    const int margin = std::max(4, picture.h / 40);
    const int x0 = picture.x + margin;
    // For a picture 720 high the margin is 18, so a caption 40 high starts 662 rows below the
    // picture's top. One too tall starts above the picture, and y_begin then cuts its upper rows.
    const int y0 = picture.y + picture.h - margin - image->height;
    const int x_end = std::min(x0 + image->width, int(picture.x) + int(picture.w));
    const int y_begin = std::max(y0, int(picture.y));
    const int y_end = std::min(y0 + image->height, int(picture.y) + int(picture.h));
    for (int y = y_begin; y < y_end; ++y) {
        if (y < 0 || y >= surface->h)
            continue;
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                y * surface->pitch);
        const uint32_t* src = &image->pixels[size_t(y - y0) * image->width];
        for (int x = std::max(x0, 0); x < std::min(x_end, surface->w); ++x) {
            const uint32_t s = src[x - x0];
            const uint32_t a = s >> 24;
            if (a == 0)
                continue;
            const uint32_t d = row[x];
            const uint32_t r = over((s >> 16) & 0xff, (d & f->Rmask) >> f->Rshift, a);
            const uint32_t g = over((s >> 8) & 0xff, (d & f->Gmask) >> f->Gshift, a);
            const uint32_t b = over(s & 0xff, (d & f->Bmask) >> f->Bshift, a);
            // A colour larger than its alpha could sum to more than 255; the cap keeps it from
            // spilling into the neighbouring channel.
            row[x] = (std::min(r, 255u) << f->Rshift) | (std::min(g, 255u) << f->Gshift) |
                     (std::min(b, 255u) << f->Bshift);
        }
    }
}
