// The window services of a control that is never on screen (the seek bar,
// the timeline strip), for tests and benchmarks that run the control without
// a display: what the control asks of its window is recorded, and its client
// rectangle is whatever the caller or the control's last resize made it.
// Header only; the includer links the window side (ui/). Thread: the one
// that drives the control, except `invalidations`, which any thread may bump.
#pragma once
#include <atomic>
#include <ostream>
#include <vector>

#include "bitmap_slider.h"

namespace wayloom_test
{

// A message the control posted to its parent.
struct PostedMessage {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    bool operator==(const PostedMessage& o) const
    {
        return msg == o.msg && wp == o.wp && lp == o.lp;
    }
};

class OffscreenWindow : public SliderWindowServices
{
  public:
    explicit OffscreenWindow(int id = 1, CRect rect = CRect()) : control_id(id), client(rect) {}

    void Invalidate() override { invalidations.fetch_add(1); }
    void SetCapture() override { captured = true; }
    void ReleaseCapture() override { captured = false; }
    void SetFocus() override { focus_requested = true; }
    bool IsTabKeyDown() override { return tab_down; }
    int ControlId() override { return control_id; }
    void PostToParent(UINT msg, WPARAM wp, LPARAM lp) override { posted.push_back({msg, wp, lp}); }
    CRect ResizeTo(int w, int h) override { return client = CRect(0, 0, w, h); }
    CRect ClientRect() override { return client; }
    LRESULT DefaultProcessing() override { return default_result; }

    int control_id;
    CRect client;
    LRESULT default_result = 0;
    bool tab_down = false;

    std::atomic<int> invalidations{0};
    bool captured = false;
    bool focus_requested = false;
    std::vector<PostedMessage> posted;
};

} // namespace wayloom_test
