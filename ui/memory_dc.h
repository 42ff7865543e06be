// CMemoryDC: an off-screen drawing context over a rectangle of a target
// context. Everything drawn into it lands in a bitmap of its own; the
// destructor copies the rectangle to the target in one step, so a repaint
// never shows half-drawn states (no flicker).
//
// Thread: the window thread (like every context that ends on screen). Units:
// the target's logical coordinates, which the memory context keeps (its window
// origin is the rectangle's top-left corner).
#pragma once
#include "platform/gdi/dc.h"

class CMemoryDC : public CDC
{
  public:
    // target: the context that receives the drawing (not owned; must outlive
    // this object). rect: the area to draw, in target coordinates; null for
    // the target's clip box. copy_first: start from the target's current
    // pixels (for drawing that lets them show through); otherwise the area
    // starts filled with the target's background colour.
    CMemoryDC(CDC* target, const CRect* rect = nullptr, bool copy_first = false);
    // Copies the rectangle to the target and puts the displaced bitmap back.
    ~CMemoryDC() override;

    // False when the off-screen bitmap could not be made (empty rectangle):
    // then drawing goes nowhere and nothing is copied to the target.
    bool IsValid() const { return valid_; }
    const CRect& Rect() const { return rect_; }

  private:
    CBitmap bitmap_;                // the off-screen pixels
    CBitmap* old_bitmap_ = nullptr; // displaced by bitmap_, owned by this context
    CDC* target_ = nullptr;
    CRect rect_;
    // Whether it draws off screen. Always true here: these contexts never
    // stand for a printer, which would be drawn into directly.
    bool mem_dc_ = true;
    bool valid_ = false;
};
