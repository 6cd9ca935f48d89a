// The recorder: what a run's recording holds, frame by frame, and that what it writes reads
// back as the same script (numbers to the last bit).

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/options.h"
#include "platform/app/recorder.h"
#include "platform/app/script.h"
#include "platform/input/input.h"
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
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "# seed 7");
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

TEST_F(RecorderTest, AFileThatCannotBeWrittenIsNamed) {
    Recorder r;
    const auto e = r.Open("/nonexistent-dir/rec.txt", {}, {});
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, "cannot write the recording /nonexistent-dir/rec.txt");
    EXPECT_FALSE(r.open());
}

}  // namespace
}  // namespace sv
