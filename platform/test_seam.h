// The test seam of the framework layer: while a DialogSeam exists, message
// boxes (the application's and the page's alert/confirm/prompt boxes) and
// open-file dialogs are not shown; each is recorded and answered from the
// answers the test queued, on the thread that opened it.
//
// Thread: construct and destroy on the test's thread; the recording and
// answering are locked, so boxes opened by other threads are seen too. One
// seam at a time; destroy it only after the threads that may open boxes have
// ended (or been told to stop).
#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/shell.h"

struct MessageBoxCall {
    std::string text;
    std::string caption;
    UINT type; // MB_... as asked
    BoxOrigin origin;
};

struct FileDialogCall {
    std::string filter; // the filter string as passed
    bool open;
    std::string folder;       // the folder it starts in ("" the toolkit's choice)
    bool pick_folder = false; // a folder is chosen, not a file
    bool multiple = false;    // several files may be chosen; answer them
                              // as one text with a '\n' between paths
};

class DialogSeam
{
  public:
    DialogSeam();  // installs the seam
    ~DialogSeam(); // removes it
    DialogSeam(const DialogSeam&) = delete;
    DialogSeam& operator=(const DialogSeam&) = delete;

    // Answers, used first in first out. Without a queued answer a box is
    // answered IDOK and a file dialog is cancelled.
    void QueueMessageBoxAnswer(int answer);
    // A path to "choose"; "" answers Cancel.
    void QueueFileDialogAnswer(const std::string& path);

    // Called (outside the seam's lock) each time a box opens, before it is
    // answered: the box counts as open, and its caller stays blocked, until
    // the hook returns. For a page alert it runs on the window thread inside
    // the page's call, so the hook may pump messages to show that the call
    // waits.
    void SetOnMessageBox(std::function<void(const MessageBoxCall&)> hook);

    std::vector<MessageBoxCall> MessageBoxes() const;
    std::vector<FileDialogCall> FileDialogs() const;

    // Used by the layer: true when a seam is installed, with the answer.
    static bool AnswerMessageBox(const MessageBoxCall& call, int* answer);
    static bool AnswerFileDialog(const FileDialogCall& call, std::string* path, bool* chosen);

  private:
    // Guarded by lock_: answers and records.
    mutable std::mutex lock_;
    std::vector<int> box_answers_;
    std::vector<std::string> file_answers_;
    std::vector<MessageBoxCall> boxes_;
    std::vector<FileDialogCall> files_;
    std::function<void(const MessageBoxCall&)> hook_;
};
