// The command line's one table: which words are files, what each option
// takes, and the message and status of a misuse (before anything runs).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "help_text.h"
#include "map_tiles.h"
#include "player/player_commands.h"

namespace
{

// What one run leaves behind. The files are kept on a misuse too, so a row can check which words
// were taken before it.
struct Parsed {
    int status;
    std::vector<std::string> files;
    std::string error;
};

// Runs the words as main would. They are taken by value because argv needs writable characters
// that live through the call.
Parsed Parse(std::vector<std::string> words)
{
    // The program's name comes first, as in a real argv. It must go in before the pointers are
    // taken, since inserting moves the strings.
    words.insert(words.begin(), "wayloom");
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    // Ends argv as C promises; the count passed below is that of the words and leaves this entry
    // out.
    argv.push_back(nullptr);
    CommandLineStart start;
    // Capture spans just the call, so error holds the whole of what it wrote to standard error.
    testing::internal::CaptureStderr();
    Parsed p;
    p.status = RunCommandLine(static_cast<int>(words.size()), argv.data(), &start);
    p.error = testing::internal::GetCapturedStderr();
    p.files = start.files;
    // The tile source outlives the call; setting it again keeps one row's --tiles from reaching
    // the next.
    SetCommandLineTileSource("");
    return p;
}

} // namespace

TEST(CommandLine, FilesOptionsAndMisuse)
{
    // Taken from the program, so rewording the usage text does not break the rows that end with
    // it.
    const std::string usage = WayloomUsageText();
    // A row with status 2 lists the files met before the misuse: in "a.mp4 --console b.mp4" only
    // a.mp4 is kept. A command such as --export-gpx is accepted only as the first word, so even a
    // valid --tiles before it makes it a misuse.
    struct Case {
        const char* what;
        std::vector<std::string> words;
        int status;
        std::vector<std::string> files;
        std::string error; // all of standard error
    } cases[] = {
        {"no words", {}, kCommandLineStartWindow, {}, ""},
        {"files and folders", {"a.mp4", "DCIM"}, kCommandLineStartWindow, {"a.mp4", "DCIM"}, ""},
        {"a lone dash is a file", {"-"}, kCommandLineStartWindow, {"-"}, ""},
        {"after -- options are files",
         {"--", "--help", "-h"},
         kCommandLineStartWindow,
         {"--help", "-h"},
         ""},
        {"--tiles takes the next word whatever it is",
         {"--tiles", "--help", "a.mp4"},
         kCommandLineStartWindow,
         {"a.mp4"},
         ""},
        {"--tiles without its source",
         {"a.mp4", "--tiles"},
         2,
         {"a.mp4"},
         "wayloom: --tiles takes an MBTiles file or a tile folder\n" + usage},
        {"unknown option",
         {"a.mp4", "--no-such-option"},
         2,
         {"a.mp4"},
         "wayloom: unknown option: --no-such-option (see --help)\n"},
        {"a command after a file",
         {"a.mp4", "--console", "b.mp4"},
         2,
         {"a.mp4"},
         "wayloom: --console takes one FILE\n" + usage},
        {"a command after an option",
         {"--tiles", "t", "--export-gpx", "a.mp4"},
         2,
         {},
         "wayloom: --export-gpx takes one FILE\n" + usage},
        {"--export-csv of two files",
         {"--export-csv", "a.mp4", "b.mp4"},
         2,
         {},
         "wayloom: --export-csv takes one FILE\n" + usage},
        {"--export-gpx of nothing",
         {"--export-gpx"},
         2,
         {},
         "wayloom: --export-gpx takes one FILE\n" + usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Parsed p = Parse(c.words);
        EXPECT_EQ(p.status, c.status);
        EXPECT_EQ(p.files, c.files);
        // Compared whole, so a stray extra line fails, and so does any output on a row that should
        // start the window.
        EXPECT_EQ(p.error, c.error);
    }
}

// --speed X sets the speed the window starts playing at; anything but a number
// from 0.25 to 16 is a misuse, named in the message, and leaves the speed alone.
TEST(CommandLine, SpeedTakesANumberFromAQuarterToSixteen)
{
    const std::string usage = WayloomUsageText();
    // Both ends, 0.25 and 16, are accepted. The number must fill the whole word, so "2x" is
    // refused, and a missing value gets a message without the quoted word.
    struct Case {
        std::vector<std::string> words;
        int status;
        double speed;
        std::string error;
    } cases[] = {
        {{"--speed", "2", "a.mp4"}, kCommandLineStartWindow, 2, ""},
        {{"a.mp4", "--speed", "0.25"}, kCommandLineStartWindow, 0.25, ""},
        {{"--speed", "16"}, kCommandLineStartWindow, 16, ""},
        {{"--speed", "1.5"}, kCommandLineStartWindow, 1.5, ""},
        {{"--speed", "0.2", "a.mp4"},
         2,
         1,
         "wayloom: --speed takes a number from 0.25 to 16, not \"0.2\"\n" + usage},
        {{"--speed", "32"},
         2,
         1,
         "wayloom: --speed takes a number from 0.25 to 16, not \"32\"\n" + usage},
        {{"--speed", "fast"},
         2,
         1,
         "wayloom: --speed takes a number from 0.25 to 16, not \"fast\"\n" + usage},
        {{"--speed", "2x"},
         2,
         1,
         "wayloom: --speed takes a number from 0.25 to 16, not \"2x\"\n" + usage},
        {{"a.mp4", "--speed"}, 2, 1, "wayloom: --speed takes a number from 0.25 to 16\n" + usage},
    };
    for (const Case& c : cases) {
        // The last word names the row, so words must not be empty.
        SCOPED_TRACE(c.words.back());
        // The speed is shared by the whole process. Set to 1 before each row, it shows that a
        // refused word changed nothing; otherwise the 1.5 of an earlier row would still be there.
        player_set_speed(1);
        const Parsed p = Parse(c.words);
        EXPECT_EQ(p.status, c.status);
        EXPECT_EQ(p.error, c.error);
        EXPECT_DOUBLE_EQ(player_speed(), c.speed);
    }
    // Leaves the usual speed for the tests that run after this one.
    player_set_speed(1);
}

// Every option of the table is in --help, with its usage line first.
TEST(CommandLine, HelpListsEveryOption)
{
    const std::string help = WayloomHelpText();
    // Searching backwards from position 0 can match only at the very start, so the usage lines
    // must open the text.
    EXPECT_EQ(help.rfind("usage: wayloom [FILE]\n       wayloom DIR | FILE...\n", 0), 0u);
    // The leading newline ties each entry to the start of a line. Those that end in a newline fix
    // the whole line, the others just its beginning, so their wording may go on.
    for (const char* line : {"\n  --tiles SOURCE     show the map from SOURCE",
                             "\n  --export-gpx FILE  write the GPS track of FILE as GPX 1.1",
                             "\n  --export-csv FILE  write one CSV row per picture",
                             "\n  --console FILE     open FILE in the engine",
                             "\n  --help             show this text\n",
                             "\n  --version          show the program's version\n",
                             "\n  --                 what follows is a FILE"})
        EXPECT_NE(help.find(line), std::string::npos) << line;
}
