// The typed command queue between the window and the event loop, without a
// playback: what each window command posts, how seeks combine, and that nothing
// is taken while the queue is closed.
#include "engine_commands.h"
#include "engine_record.h"
#include "player_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

// Checks the command queue by calling the window's player_ functions or engine_post and then
// draining the queue to compare what arrived. The queue is shared by the whole process, so the
// fixture opens it before each test and closes it afterwards. Draining uses a timeout of 0, which
// returns as soon as nothing is left instead of waiting, and leaves the queue empty for the next
// case.
std::vector<EngineEvent> take_all()
{
    std::vector<EngineEvent> out;
    EngineEvent e;
    while (engine_take_event(&e, 0))
        out.push_back(e);
    return out;
}

// Posting needs an open queue. A test may close it early, in which case TearDown closes it a
// second time.
struct QueueTest : ::testing::Test {
    void SetUp() override { engine_events_open(); }
    void TearDown() override { engine_events_close(); }
};

// One table row: post is run against an empty open queue, and an empty expected list means that
// nothing may arrive.
struct Posted {
    const char* what;
    std::function<void()> post;
    // The commands expected, in order: kind, seek kind, amount.
    std::vector<PlayerCommand> expected;
};

// Sets only the fields that the comparison reads for a seek; the others keep their defaults.
PlayerCommand seek(SeekKind kind, int64_t amount)
{
    PlayerCommand c;
    c.kind = CommandKind::seek;
    c.seek_kind = kind;
    c.seek_amount = amount;
    return c;
}

PlayerCommand plain(CommandKind kind)
{
    PlayerCommand c;
    c.kind = kind;
    return c;
}

TEST_F(QueueTest, WindowCommandsArriveTypedAndConsecutiveSeeksCombine)
{
    const std::vector<Posted> cases = {
        {"absolute seek carries its milliseconds",
         [] { player_seek_to(61500); },
         {seek(SeekKind::absolute_ms, 61500)}},
        {"the step keys' values and any other value as +5",
         [] {
             // The pause between the two seeks keeps them from combining, so both amounts can be
             // checked. 7 is not a step key's value and arrives as 5.
             player_seek_by(-600);
             player_toggle_pause();
             player_seek_by(7);
         },
         {seek(SeekKind::relative_seconds, -600), plain(CommandKind::toggle_pause),
          seek(SeekKind::relative_seconds, 5)}},
        {"a run of seeks becomes its last one",
         [] {
             // Amounts are not added up and the kind does not matter: the relative 60 replaces the
             // absolute 1000 and is itself replaced by 3000.
             player_seek_to(1000);
             player_seek_by(60);
             player_seek_to(3000);
         },
         {seek(SeekKind::absolute_ms, 3000)}},
        {"seeks do not combine across another command",
         [] {
             player_seek_to(1000);
             player_step_frame();
             player_seek_to(2000);
         },
         {seek(SeekKind::absolute_ms, 1000), plain(CommandKind::step_frame),
          seek(SeekKind::absolute_ms, 2000)}},
        {"an unknown show mode posts nothing",
         [] {
             // Both calls must be ignored: 7, which is no known mode, and SHOW_MODE_AUTO, which
             // has a name but is not posted either.
             player_set_show_mode(ShowMode(7));
             player_set_show_mode(SHOW_MODE_AUTO);
         },
         {}},
    };
    for (const Posted& c : cases) {
        SCOPED_TRACE(c.what);
        c.post();
        const std::vector<EngineEvent> got = take_all();
        // Stops here on a wrong count, since the loop indexes both lists by the same i.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].kind, EngineEventKind::command);
            EXPECT_EQ(got[i].command.kind, c.expected[i].kind);
            // The seek fields are compared for seeks alone, as other commands do not use them.
            if (c.expected[i].kind == CommandKind::seek) {
                EXPECT_EQ(got[i].command.seek_kind, c.expected[i].seek_kind);
                EXPECT_EQ(got[i].command.seek_amount, c.expected[i].seek_amount);
            }
        }
    }
}

TEST_F(QueueTest, ShowModeAndResizeCarryTheirArguments)
{
    player_set_show_mode(SHOW_MODE_SPECTRUM);
    player_resize_to_aspect(16, 9);
    player_scale_video(50);
    const std::vector<EngineEvent> got = take_all();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].command.show_mode, SHOW_MODE_SPECTRUM);
    EXPECT_EQ(got[1].command.kind, CommandKind::resize_to_aspect);
    EXPECT_EQ(got[1].command.a, 16);
    EXPECT_EQ(got[1].command.b, 9);
    EXPECT_EQ(got[2].command.kind, CommandKind::scale_video);
    EXPECT_EQ(got[2].command.a, 50);
}

TEST_F(QueueTest, WithdrawTakesBackOnlyAnUntakenRequestOfThatKind)
{
    EngineEvent refresh;
    refresh.kind = EngineEventKind::refresh;
    EngineEvent alloc;
    alloc.kind = EngineEventKind::alloc_picture;
    engine_post(refresh);
    engine_post(alloc);
    // The request is found behind the refresh posted before it, so withdrawing is not limited to
    // the front of the queue, and the refresh stays.
    EXPECT_TRUE(engine_withdraw(EngineEventKind::alloc_picture));
    EXPECT_FALSE(engine_withdraw(EngineEventKind::alloc_picture)) << "taken back once";
    const std::vector<EngineEvent> got = take_all();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, EngineEventKind::refresh);
}

TEST_F(QueueTest, ClosedQueueRefusesAndAWakeUpReturnsWithoutAnEvent)
{
    // The wake-up comes before the wait and must be remembered, or the take below would sit out
    // its whole timeout.
    engine_wake_event_loop();
    EngineEvent e;
    EXPECT_EQ(engine_take_event(&e, 5000), 0) << "woken at once, nothing taken";

    engine_events_close();
    // player_seek_to gives no sign that the closed queue refused it; only the empty drain at the
    // end shows that.
    player_seek_to(1000);
    EngineEvent quit;
    quit.kind = EngineEventKind::quit;
    // Even quit is refused once the queue is closed, and engine_post reports that with -1.
    EXPECT_EQ(engine_post(quit), -1);
    EXPECT_TRUE(take_all().empty());
}

} // namespace
