/*
 * Lets a window be painted into an off-screen bitmap, which the destructor copies to the target in
 * one step. The target must therefore outlive this object.
 */
#include "memory_dc.h"

CMemoryDC::CMemoryDC(CDC* target, const CRect* rect, bool copy_first) : target_(target)
{
    if (!target_)
        return;
    // A printer gets no bitmap.
    mem_dc_ = !target_->IsPrinting();
    if (rect)
        rect_ = *rect;
    else
        target_->GetClipBox(&rect_);
    if (!mem_dc_ || rect_.IsRectEmpty())
        return;
    CreateCompatibleDC(target_);
    // One logical unit is one pixel, so the rectangle's size is the bitmap's.
    if (!bitmap_.CreateCompatibleBitmap(target_, rect_.Width(), rect_.Height()))
        return;
    // Kept because a bitmap must be selected out of its context before it is deleted.
    old_bitmap_ = SelectObject(&bitmap_);
    if (!old_bitmap_)
        return;
    SetMapMode(target_->GetMapMode());
    SetWindowExt(target_->GetWindowExt());
    SetViewportExt(target_->GetViewportExt());
    // Drawing code keeps the target's coordinates: with a rectangle at (40, 30), that point lands
    // on bitmap pixel (0, 0).
    SetWindowOrg(rect_.left, rect_.top);
    valid_ = true;
    if (copy_first)
        BitBlt(rect_.left, rect_.top, rect_.Width(), rect_.Height(), target_, rect_.left, rect_.top,
               SRCCOPY);
    else
        FillSolidRect(rect_, target_->GetBkColor());
}

CMemoryDC::~CMemoryDC()
{
    // Set only after the whole setup succeeded, so a failed one copies nothing.
    if (!valid_)
        return;
    target_->BitBlt(rect_.left, rect_.top, rect_.Width(), rect_.Height(), this, rect_.left,
                    rect_.top, SRCCOPY);
    SelectObject(old_bitmap_);
}
