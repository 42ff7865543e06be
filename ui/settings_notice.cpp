/*
 * Carries key-file notices from whichever thread finds them to a message box on the window thread.
 * OnNotice queues a notice under the lock and posts the registered message; ShowSettingsNotices
 * empties the queue and shows it as one text. A null window switches queuing off, and the told
 * flags outlive the showing, so a kind stays silent until StartSettingsNotice clears them.
 */
#include "settings_notice.h"

#include "platform/shell.h"
#include "platform/translate.h"
#include "platform/wnd.h"

#include <mutex>
#include <vector>

namespace
{

struct NoticeQueue {
    std::mutex lock;
    HWND window = nullptr;
    UINT message = 0;
    bool told[2] = {false, false}; // per KeyFileProblem: queued or shown already
    std::vector<KeyFileNotice> queued;
};

NoticeQueue& queue()
{
    static NoticeQueue* q = new NoticeQueue; // savers may still run at exit
    return *q;
}

// Any thread.
void OnNotice(const KeyFileNotice& notice, void*)
{
    NoticeQueue& q = queue();
    std::lock_guard<std::mutex> hold(q.lock);
    const int kind = notice.problem == KeyFileProblem::kNotWhole ? 0 : 1;
    if (!q.window || q.told[kind])
        return;
    q.told[kind] = true;
    q.queued.push_back(notice);
    PostMessage(q.window, q.message, 0, 0);
}

// The translated `msgid` with its "%s" replaced by the arguments, in order.
std::string Fill(const char* msgid, std::initializer_list<std::string> args)
{
    std::string out = AfxTranslate(msgid);
    size_t from = 0;
    for (const std::string& a : args) {
        const size_t at = out.find("%s", from);
        if (at == std::string::npos)
            break;
        out.replace(at, 2, a);
        // Searching goes on behind the inserted text, so a "%s" within a path is not taken for the
        // next placeholder.
        from = at + a.size();
    }
    return out;
}

} // namespace

std::string SettingsNoticeText(const KeyFileNotice& notice)
{
    if (notice.problem == KeyFileProblem::kNotWhole)
        return Fill("设置文件 %s 有无法读取的内容（%s）：可读的部分已保留，原文件另存为 %s。",
                    {notice.path, notice.detail, notice.kept});
    return Fill("无法保存设置 %s：%s。音量、最近打开的文件和轨迹偏移将不会保留。",
                {notice.path, notice.detail});
}

void StartSettingsNotice(HWND window, UINT message)
{
    {
        NoticeQueue& q = queue();
        std::lock_guard<std::mutex> hold(q.lock);
        q.window = window;
        q.message = message;
        q.told[0] = q.told[1] = false; // a new window is a new session
    }
    SetKeyFileNoticeHandler(&OnNotice, nullptr);
}

void StopSettingsNotice()
{
    // The window is then cleared under the lock, so an OnNotice already under way finds no window
    // and drops its notice.
    SetKeyFileNoticeHandler(nullptr, nullptr);
    NoticeQueue& q = queue();
    std::lock_guard<std::mutex> hold(q.lock);
    q.window = nullptr;
    q.queued.clear();
}

void ShowSettingsNotices()
{
    std::vector<KeyFileNotice> shown;
    {
        NoticeQueue& q = queue();
        std::lock_guard<std::mutex> hold(q.lock);
        // Taken under the lock but shown after its release: the box waits for the user, and a
        // saving thread in OnNotice would wait with it.
        shown.swap(q.queued);
    }
    if (shown.empty())
        return;
    std::string text;
    for (const KeyFileNotice& n : shown)
        text += (text.empty() ? "" : "\n\n") + SettingsNoticeText(n);
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONWARNING);
}
