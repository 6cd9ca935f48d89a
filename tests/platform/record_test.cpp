// The recorder: what a run's recording holds, frame by frame, and that what it writes reads
// back as the same script (numbers to the last bit).

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/frame.h"
#include "platform/app/options.h"
#include "platform/app/recorder.h"
#include "platform/app/script.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "support/temp_path.h"

namespace sv {
namespace {

class RecorderTest : public ::testing::Test {
  protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override {
        Input::SetObserver(nullptr);
        Input::Reset();
        std::remove(path.c_str());
    }
    // The recording's lines that are not comments.
    std::vector<std::string> Lines() const {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            if (!l.empty() && l[0] != '#') lines.push_back(l);
        return lines;
    }
    static ScriptCommand Command(const std::string& line) {
        std::vector<ScriptCommand> out;
        EXPECT_FALSE(ParseScript("1 " + line + "\n", "s", out));
        return out.empty() ? ScriptCommand{} : out[0];
    }
    std::string path = test::TempPath("record_test.txt");
};

TEST_F(RecorderTest, HoldsEveryReportAndActingCommandAtItsFrame) {
    Recorder r;
    ASSERT_FALSE(r.Open(path, {"seed 7"}, {"ads network on"}));
    r.BeginFrame(1);
    Input::PointerDown(10.5f, 20);
    Input::KeyDown("Left Shift");
    r.EndFrame(1.0f / 60, 540, 960);
    r.BeginFrame(2);
    Input::PadButtonDown("a");
    Input::PadStick(0.25f, -1);
    Input::FocusLost();  // releases what is held, itself unrecorded: the replay does the same
    Input::FocusGained();
    Input::PointerLeft();  // hover only: nothing to replay
    r.Command(Command("click StartBtn"));
    r.Command(Command("send UtilCallback OnLogin {\"a\": 1}"));
    r.Command(Command("state /tmp/s.json"));  // observes, acts on nothing
    r.Command(Command("key Left down"));      // reaches Input, which reports it itself
    r.EndFrame(1.0f / 60, 540, 960);
    r.BeginFrame(3);
    Input::PointerMove(1, 2);
    Input::PointerUp();
    r.EndFrame(0.025f, 1280, 720);
    r.BeginFrame(4);
    EXPECT_FALSE(r.Finish());
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "1 ads network on",
                           "1 down 10.5 20",
                           "1 key Left Shift down",
                           "1 resize 540 960",
                           "2 pad a down",
                           "2 pad axis 0.25 -1",
                           "2 focus lost",
                           "2 focus gained",
                           "2 click StartBtn",
                           "2 send UtilCallback OnLogin {\"a\": 1}",
                           "3 move 1 2",
                           "3 up",
                           "3 resize 1280 720",
                           "3 dt 0.0250000004",
                           "4 quit",
                       }));
    std::ifstream in(path);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, kRecordingMark);
    EXPECT_EQ(second, "# seed 7");
    Input::KeyDown("Left");  // after the end: not recorded
    EXPECT_EQ(Lines().size(), 15u);
}

TEST_F(RecorderTest, WhatItWritesParsesBack) {
    Recorder r;
    ASSERT_FALSE(r.Open(path, {}, {}));
    r.BeginFrame(5);
    Input::KeyDown("AC Back");
    Input::PointerDown(0.1f, 1e-3f);
    r.EndFrame(0.123456789f, 333, 777);
    r.BeginFrame(6);
    ASSERT_FALSE(r.Finish());
    ScriptPlayer player;
    EXPECT_FALSE(player.Load(path));
}

TEST(RecorderNumber, ReadsBackAsTheSameFloat) {
    const float values[] = {1.0f / 60, 1.0f / 3, 0.1f,        16.6666679f,
                            539.5f,    1e-6f,    123456.789f, std::numeric_limits<float>::min(),
                            0.0f,      -0.75f};
    for (float v : values) {
        float back = 0;
        ASSERT_TRUE(ParseNumber(Recorder::Number(v), back)) << Recorder::Number(v);
        EXPECT_EQ(back, v) << Recorder::Number(v);
    }
}

TEST_F(RecorderTest, AFileThatCannotBeWrittenIsNamedWithWhy) {
    struct Case {
        const char* path;
        const char* error;
    };
    const Case cases[] = {
        {"/nonexistent-dir/rec.txt",
         "cannot write the recording /nonexistent-dir/rec.txt: No such file or directory"},
        // A full disk: the heading is written at once, so the run learns of it before it starts.
        {"/dev/full", "cannot write the recording /dev/full: No space left on device (frame 1)"},
    };
    for (const Case& c : cases) {
        Recorder r;
        const auto e = r.Open(c.path, {}, {"ads network on"});
        ASSERT_TRUE(e) << c.path;
        EXPECT_EQ(*e, c.error);
        EXPECT_FALSE(r.open());
        EXPECT_FALSE(r.Finish()) << "told once";
    }
}

// A disk that fills during the run (here a file size limit) ends the recording; the end of
// the run names the file, the reason and the frame.
TEST_F(RecorderTest, AWriteThatFailsLaterIsToldAtTheEndWithWhy) {
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto xfsz = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Recorder r;
    const auto opened = r.Open(path, {}, {});
    for (long frame = 1; frame <= 600 && !opened; ++frame) {
        r.BeginFrame(frame);
        Input::PointerMove(static_cast<float>(frame), 1);
        r.EndFrame(1.0f / 60, 540, 960);
    }
    r.BeginFrame(601);
    const auto error = r.Finish();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, xfsz);
    ASSERT_FALSE(opened);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->rfind("cannot write the recording " + path + ": File too large (frame ", 0),
              0u)
        << *error;
    EXPECT_FALSE(r.open());
    // What the disk took is whole lines, and replays.
    std::ifstream in(path, std::ios::binary);
    const std::string disk((std::istreambuf_iterator<char>(in)), {});
    EXPECT_LE(disk.size(), 4096u);
    ASSERT_FALSE(disk.empty());
    EXPECT_EQ(disk.back(), '\n');
    ScriptPlayer player;
    EXPECT_FALSE(player.Load(path));
}

// Text from the preferences file or the command line goes into comments: none of it may start a
// line of its own, which a replay would run.
TEST_F(RecorderTest, CommentsCannotTurnIntoCommands) {
    Recorder r;
    ASSERT_FALSE(r.Open(path,
                        {"prefs at the start: x\n1 state /tmp/victim.txt #=1",
                         "options: --prefs 'a\rb' \\n\v\f\x01\x7f"},
                        {}));
    r.BeginFrame(2);
    ASSERT_FALSE(r.Finish());
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         std::string(kRecordingMark),
                         "# prefs at the start: x\\n1 state /tmp/victim.txt #=1",
                         "# options: --prefs 'a\\rb' \\\\n\\v\\f\\x01\\x7f",
                         "2 quit",
                     }));
    std::vector<ScriptCommand> out;
    ASSERT_FALSE(ParseScript(
        std::string(std::istreambuf_iterator<char>(std::ifstream(path).rdbuf()), {}), "s", out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, "quit");
}

// Any name SDL gives a key (a character's own, "Keypad #") is recorded so that the replay
// presses and releases that same key; one SDL does not know is not recorded at all.
TEST_F(RecorderTest, EveryKeyNameReplaysAsTheSameKey) {
    const std::string names[] = {"\n", "\v",   "\f",       "#",          "Keypad #", "\"",
                                 "\\", "\x01", "\xc3\xa9", "Left Shift", "A",        "Keypad &&"};
    Recorder r;
    ASSERT_FALSE(r.Open(path, {}, {}));
    long frame = 1;
    for (const std::string& name : names) {
        r.BeginFrame(frame++);
        Input::KeyDown(name);
        Input::KeyUp(name);
        r.EndFrame(1.0f / 60, 540, 960);
    }
    r.BeginFrame(frame);
    Input::KeyDown("Nowhere");
    ASSERT_FALSE(r.Finish());
    ScriptPlayer player;
    ASSERT_FALSE(player.Load(path));
    std::vector<ScriptCommand> out;
    ASSERT_FALSE(ParseScript(
        std::string(std::istreambuf_iterator<char>(std::ifstream(path).rdbuf()), {}), "s", out));
    std::vector<std::string> keys;
    for (const ScriptCommand& c : out)
        if (c.name == "key") keys.push_back(c.args[0] + " " + c.args[1]);
    std::vector<std::string> expected;
    for (const std::string& name : names) {
        expected.push_back(name + " down");
        expected.push_back(name + " up");
    }
    EXPECT_EQ(keys, expected);
}

// A window made larger than the screen takes is recorded at the size the screen took, which
// a replay accepts.
TEST_F(RecorderTest, SizesAreRecordedAsTheScreenClampsThem) {
    Screen::SetSize(20000, 20000);
    EXPECT_EQ(Screen::windowWidth(), Screen::kMaxSide);
    EXPECT_EQ(Screen::windowHeight(), Screen::kMaxSide);
    Screen::SetSize(540, 960);
    Recorder r;
    ASSERT_FALSE(r.Open(path, {}, {}));
    r.BeginFrame(1);
    r.EndFrame(1.0f / 60, 20000, 20000);
    r.BeginFrame(2);
    r.EndFrame(1.0f / 60, 0, 0);  // no size yet: none to replay
    r.BeginFrame(3);
    ASSERT_FALSE(r.Finish());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"1 resize 16384 16384", "3 quit"}));
    ScriptPlayer player;
    EXPECT_FALSE(player.Load(path));
}

// What is on disk is whole lines at every moment, whatever a frame holds: a run killed at any
// point leaves a recording that replays.
TEST_F(RecorderTest, TheFileHoldsOnlyWholeLines) {
    Recorder r;
    ASSERT_FALSE(r.Open(path, {}, {}));
    const std::string text(5000, 'x');  // 13 of them pass the size that writes at once
    for (long frame = 1; frame <= 150; ++frame) {
        r.BeginFrame(frame);
        for (int i = 0; i < (frame == 70 ? 40 : 3); ++i) {
            Input::PointerMove(static_cast<float>(frame), 0.5f);
            if (frame == 70) r.Command(Command("send A B " + text));
        }
        r.EndFrame(frame % 2 ? 0.02f : 0.025f, 540, 960);
        std::ifstream in(path, std::ios::binary);
        const std::string disk((std::istreambuf_iterator<char>(in)), {});
        ASSERT_FALSE(disk.empty());
        ASSERT_EQ(disk.back(), '\n') << "frame " << frame;
    }
    ASSERT_FALSE(r.Finish());
}

// A recording ends with a quit and a warning where a replay would stop reading it, and the run
// goes on unrecorded: every recording replays.
TEST_F(RecorderTest, ARecordingEndsBeforeItOutgrowsWhatAReplayReads) {
    Recorder r;
    ASSERT_FALSE(r.Open(path, {}, {}));
    const ScriptCommand big = Command("send A B " + std::string(100000, 'x'));
    long frame = 1;
    for (; frame < 400; ++frame) {
        r.BeginFrame(frame);
        r.Command(big);
        r.EndFrame(1.0f / 60, 540, 960);
    }
    EXPECT_TRUE(Log::Contains(
        "record: " + path + " reached the 16 MiB a replay reads; the recording ends at frame 168"));
    r.BeginFrame(frame);
    Input::KeyDown("A");
    EXPECT_FALSE(r.Finish());
    const auto lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "168 quit");
    EXPECT_LE(std::filesystem::file_size(path), kMaxScriptBytes);
    ScriptPlayer player;
    EXPECT_FALSE(player.Load(path));
}

// A recording whose run was killed has no quit: its replay ends after the last frame it holds,
// leaving out a last line that the kill cut short. Other scripts run on until --frames.
TEST(RecordingReplay, EndsWhereAKilledRecordingEnds) {
    const std::string mark(kRecordingMark);
    struct Case {
        std::string text;
        long quitAt;  // the frame that does not run; 0: none within 100 frames
    };
    const Case cases[] = {
        {mark + "\n1 ads network on\n40 move 1 2\n", 41},
        {mark + "\n1 ads network on\n40 move 1 2\n41 mo", 41},
        {mark + "\n1 ads network on\n40 move 1 2\n41 move 1", 41},
        {mark + ". Replay: skyvolley --headless\n1 ads network on\n9 up\n", 10},
        {mark + "\n1 ads network on\n60 up\n70 quit\n", 70},
        {mark + "\n", 1},
        {"1 up\n40 up\n", 0},
        {"# a script\n1 up\n40 up", 0},
    };
    const std::string file = test::TempPath("killed_recording.txt");
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        ScriptPlayer player;
        ASSERT_FALSE(player.Load(file)) << c.text;
        Application::ResetQuit();
        long quitAt = 0;
        for (long frame = 1; frame <= 100 && !quitAt; ++frame) {
            ASSERT_FALSE(player.RunDue(frame, {})) << c.text;
            if (Application::quitRequested()) quitAt = frame;
        }
        EXPECT_EQ(quitAt, c.quitAt) << c.text;
    }
    Application::ResetQuit();
    Input::Reset();
    std::remove(file.c_str());
}

// Frame times in whole steps: a window on a rate of the grid keeps one frame time while its
// measurements stray by a few milliseconds, one off the grid changes it every dozen frames or
// so, a stall is taken at once, and the game's clock keeps up with the real one at any rate.
TEST(FrameClockTest, SteadyRatesKeepOneFrameTimeAndTheClockKeepsUp) {
    struct Case {
        double hz, jitter;  // the window's rate, and how far each measurement strays (s)
        int changes;        // at most so many changes of the frame time in 3000 frames
    };
    const Case cases[] = {
        {60, 0.0006, 0},     {60, 0.003, 20},    {144, 0.0003, 0}, {120, 0, 0},    {30, 0.001, 2},
        {59.94, 0.0004, 40}, {165, 0.0003, 500}, {75, 0.001, 500}, {1000, 0, 500},
    };
    for (const Case& c : cases) {
        FrameClock clock;
        double game = 0, at = 0;
        float last = -1;
        int changes = 0;
        unsigned seed = 1;
        for (int frame = 0; frame < 3000; ++frame) {
            seed = seed * 1103515245u + 12345u;
            const double stray = c.jitter * (static_cast<double>(seed % 2001) / 1000.0 - 1.0);
            // A stall of a quarter second at frame 1500, which the clock takes at once.
            const double next = (frame + 1) / c.hz + stray + (frame >= 1500 ? 0.25 : 0);
            const float dt = clock.Next(next - at);
            at = next;
            game += dt;
            if (frame == 1500) {
                EXPECT_GT(dt, 0.2f) << c.hz << " Hz";
            }
            if (frame > 1 && dt != last && frame != 1500 && frame != 1501) ++changes;
            last = dt;
            ASSERT_NEAR(game, next, 0.012) << c.hz << " Hz";
        }
        EXPECT_LE(changes, c.changes) << c.hz << " Hz";
    }
}

}  // namespace
}  // namespace sv
