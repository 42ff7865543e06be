#include "overlay_draw.h"

#include "picture_caption.h"
#include "video_state.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace
{
// The surface's pixel format as the converter names it; AV_PIX_FMT_NONE for one
// this path leaves to SDL.
AVPixelFormat surface_format(const SDL_PixelFormat* f)
{
    if (f->BytesPerPixel != 4)
        return AV_PIX_FMT_NONE;
    // Little-endian 32-bit words: the masks say which byte holds which colour.
    if (f->Rmask == 0x00ff0000 && f->Gmask == 0x0000ff00 && f->Bmask == 0x000000ff)
        return AV_PIX_FMT_BGR0;
    if (f->Rmask == 0x000000ff && f->Gmask == 0x0000ff00 && f->Bmask == 0x00ff0000)
        return AV_PIX_FMT_RGB0;
    return AV_PIX_FMT_NONE;
}
} // namespace

bool draw_overlay_converted(VideoState* vs, SDL_Surface* surface, SDL_Overlay* overlay,
                            const SDL_Rect& rect, const SourceRect& source)
{
    if (!surface || !overlay || overlay->format != SDL_YV12_OVERLAY)
        return false;
    // The X video extension scales the whole overlay itself, faster; a part of
    // it (the zoom) or a caption over it needs this path, whose reading of the
    // overlay's pixels works for its images too.
    const bool whole =
        source.x == 0 && source.y == 0 && source.w == overlay->w && source.h == overlay->h;
    if (overlay->hw_overlay && whole && !picture_caption())
        return false;
    const AVPixelFormat format = surface_format(surface->format);
    if (format == AV_PIX_FMT_NONE || rect.w == 0 || rect.h == 0)
        return false;
    // Inside the surface only (the rectangle is worked out from the area, which
    // the surface follows).
    if (rect.x < 0 || rect.y < 0 || rect.x + rect.w > surface->w || rect.y + rect.h > surface->h)
        return false;
    if (source.x < 0 || source.y < 0 || source.w < 2 || source.h < 2 ||
        source.x + source.w > overlay->w || source.y + source.h > overlay->h)
        return false;
    vs->display_scaler =
        sws_getCachedContext(vs->display_scaler, source.w, source.h, AV_PIX_FMT_YUV420P, rect.w,
                             rect.h, format, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!vs->display_scaler)
        return false;
    if (SDL_LockSurface(surface) < 0)
        return false;
    SDL_LockYUVOverlay(overlay);
    // YV12 keeps its planes as Y, V, U; the chroma planes have one sample per
    // two pixels each way.
    const int cx = source.x / 2, cy = source.y / 2;
    const uint8_t* src[4] = {overlay->pixels[0] + source.y * overlay->pitches[0] + source.x,
                             overlay->pixels[2] + cy * overlay->pitches[2] + cx,
                             overlay->pixels[1] + cy * overlay->pitches[1] + cx, nullptr};
    const int src_stride[4] = {overlay->pitches[0], overlay->pitches[2], overlay->pitches[1], 0};
    uint8_t* dst[4] = {static_cast<uint8_t*>(surface->pixels) + rect.y * surface->pitch +
                           rect.x * 4,
                       nullptr, nullptr, nullptr};
    const int dst_stride[4] = {surface->pitch, 0, 0, 0};
    sws_scale(vs->display_scaler, src, src_stride, 0, source.h, dst, dst_stride);
    SDL_UnlockYUVOverlay(overlay);
    blend_picture_caption(surface, rect);
    SDL_UnlockSurface(surface);
    SDL_UpdateRect(surface, rect.x, rect.y, rect.w, rect.h);
    return true;
}
