// The picture behind an icon handle, as the drawing layer draws it
// (CDC::DrawIcon). The window layer's icon resources (platform/dialog.h) are
// of this kind; an HICON points to one.
//
// Thread: the picture is written once when the icon is registered, at start-up,
// and only read afterwards.
#pragma once
#include <vector>

#include "platform/win_types.h"

struct IconPicture {
    int width = 0;  // pixels
    int height = 0; // pixels
    // width x height opaque colours, row-major, top row first.
    std::vector<COLORREF> pixels;
};

inline HICON IconHandle(IconPicture* picture)
{
    return reinterpret_cast<HICON>(picture);
}
// The picture of an icon handle; null for a null handle.
inline IconPicture* IconPictureOf(HICON icon)
{
    return reinterpret_cast<IconPicture*>(icon);
}
