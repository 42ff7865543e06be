/*
 * Answers message boxes and file dialogs from queues the test has filled. The constructor
 * publishes the seam in one atomic pointer; the static Answer methods load it, record the call and
 * take the oldest queued answer, or return false and record nothing when no seam is installed. One
 * mutex guards the queues, the records and the hook.
 */
#include "platform/test_seam.h"

#include <atomic>

namespace
{
// The installed seam; set and cleared by the test's thread.
std::atomic<DialogSeam*> installed{nullptr};
} // namespace

DialogSeam::DialogSeam()
{
    installed.store(this);
}

DialogSeam::~DialogSeam()
{
    // The pointer is cleared only if it still names this seam, so one installed later stays in
    // place.
    DialogSeam* self = this;
    installed.compare_exchange_strong(self, nullptr);
}

void DialogSeam::QueueMessageBoxAnswer(int answer)
{
    std::lock_guard<std::mutex> lock(lock_);
    box_answers_.push_back(answer);
}

void DialogSeam::QueueFileDialogAnswer(const std::string& path)
{
    std::lock_guard<std::mutex> lock(lock_);
    file_answers_.push_back(path);
}

void DialogSeam::SetOnMessageBox(std::function<void(const MessageBoxCall&)> hook)
{
    std::lock_guard<std::mutex> lock(lock_);
    hook_ = std::move(hook);
}

std::vector<MessageBoxCall> DialogSeam::MessageBoxes() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return boxes_;
}

std::vector<FileDialogCall> DialogSeam::FileDialogs() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return files_;
}

bool DialogSeam::AnswerMessageBox(const MessageBoxCall& call, int* answer)
{
    DialogSeam* s = installed.load();
    if (!s)
        return false;
    std::function<void(const MessageBoxCall&)> hook;
    {
        std::lock_guard<std::mutex> lock(s->lock_);
        s->boxes_.push_back(call);
        hook = s->hook_;
    }
    // Runs on a copy with the lock released, so the hook may itself queue answers or read the
    // records; an answer it adds to an empty queue serves this very box.
    if (hook)
        hook(call);
    std::lock_guard<std::mutex> lock(s->lock_);
    *answer = IDOK;
    if (!s->box_answers_.empty()) {
        *answer = s->box_answers_.front();
        s->box_answers_.erase(s->box_answers_.begin());
    }
    return true;
}

bool DialogSeam::AnswerFileDialog(const FileDialogCall& call, std::string* path, bool* chosen)
{
    DialogSeam* s = installed.load();
    if (!s)
        return false;
    std::lock_guard<std::mutex> lock(s->lock_);
    s->files_.push_back(call);
    *chosen = false;
    // With an empty queue *path is left as it was.
    if (!s->file_answers_.empty()) {
        *path = s->file_answers_.front();
        s->file_answers_.erase(s->file_answers_.begin());
        *chosen = !path->empty();
    }
    return true;
}
