// The command line and the script format are a fixed interface: tools and tests depend on them.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <cstdio>
#include <fstream>

#include "platform/app/app.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "support/temp_path.h"

namespace sv {
namespace {

TEST(ScriptTest, EachLineIsParsedOrRefusedWithItsLineNumber) {
    struct Case {
        const char* line;
        // When set, this is a fragment that must occur somewhere in the message, not the whole
        // message.
        const char* error;  // nullptr: accepted
    };
    // The number rows sit at the edges of float: 1e39 is above the largest float, about 3.4e38,
    // and is refused, while 1e-40 is merely subnormal and accepted. In the quoted rows C++
    // escaping comes on top of the script's own: "\"Left\\\" down" reaches the parser as "Left\"
    // down, where the second quote is escaped and the name never closes. In "\"Left\" # down" the
    // # stands outside the quotes, so it starts a comment and the direction is lost.
    const Case cases[] = {
        {"1 down 10 20", nullptr},
        {"2 move 10.5 -3", nullptr},
        {"3 up", nullptr},
        {"4 click StartBtn", nullptr},
        {"5 toggle MusicToggle on", nullptr},
        {"5 slider MusicSlider 0.25", nullptr},
        {"6 send UtilCallback OnSave {\"status\": \"1\", \"info\": \"ok\"}", nullptr},
        {"6 send UtilCallback OnBeforeLogin", nullptr},
        {"7 ads network off", nullptr},
        {"7 ads latency 0.5", nullptr},
        {"7 ads viewer skip", nullptr},
        {"7 ads close", nullptr},
        {"8 state /tmp/x.json", nullptr},
        {"8 screenshot /tmp/x.png", nullptr},
        {"9 quit  # done", nullptr},
        {"   # only a comment", nullptr},
        {"x click A", "expected a frame number"},
        {"-1 up", "expected a frame number"},
        {"3", "missing command"},
        {"3 jump", "unknown command 'jump'"},
        {"3 down 10", "wrong number of arguments"},
        {"3 down a b", "needs two numbers"},
        {"3 down 1e39 0", "needs two numbers"},
        {"3 move 0 -1e39", "needs two numbers"},
        {"3 slider S 1e-40", nullptr},
        {"3 ads latency 1e39", "needs seconds"},
        {"3 toggle T maybe", "needs on or off"},
        {"3 slider S loud", "needs a number"},
        {"3 ads dance", "unknown ads command"},
        {"3 ads latency -1", "needs seconds"},
        {"3 ads viewer watch", "needs earn or skip"},
        {"3 ads close now", "wrong number of arguments"},
        {"3 send OnlyObject", "send needs OBJECT METHOD"},
        {"3 click", "wrong number of arguments"},
        {"10 key Left down", nullptr},
        {"10 key left up", nullptr},
        {"10 key Left Shift down", nullptr},
        {"10 key AC Back down", nullptr},
        {"10 key Keypad Enter up", nullptr},
        {"10 key Left", "needs down or up"},
        {"10 key Left pressed", "needs down or up"},
        {"10 key Nowhere down", "unknown key 'Nowhere'"},
        {"10 key", "wrong number of arguments"},
        // Quoted names: what a recording writes for names that words cannot carry.
        {"10 key \"Keypad #\" down", nullptr},
        {"10 key \"\\n\" up  # a line break's key", nullptr},
        {"10 key \"\\x23\" down", nullptr},
        {"10 key \"Left\"", "needs down or up"},
        {"10 key \"Left\" # down", "needs down or up"},
        {"10 key \"Left down", "no closing quote"},
        {"10 key \"Left\\\" down", "no closing quote"},
        {"10 key \"\\q\" down", "unknown escape \\q"},
        {"10 key \"\\x2\" down", "two hex digits"},
        {"10 key \"\\x00\" down", "no \\x00"},
        {"10 key \"Left\" down now", "wrong number of arguments"},
        {"10 key \"\" down", "unknown key ''"},
        {"10 key \"Left  Shift\" down", "unknown key"},
        {"11 pad a down", nullptr},
        {"11 pad DPLeft up", nullptr},
        {"11 pad axis -1 0.5", nullptr},
        {"11 pad axis 1.5 0", "between -1 and 1"},
        {"11 pad axis 0", "needs two numbers"},
        {"11 pad axis x y", "needs two numbers"},
        {"11 pad z down", "unknown button 'z'"},
        {"11 pad a", "needs BUTTON down|up"},
        {"12 focus lost", nullptr},
        {"12 focus gained", nullptr},
        {"12 focus away", "needs lost or gained"},
        {"13 resize 1280 720", nullptr},
        {"13 resize 1280", "wrong number of arguments"},
        {"13 resize 0 720", "needs whole pixels"},
        {"13 resize 640.5 720", "needs whole pixels"},
        {"13 resize 99999 720", "needs whole pixels"},
        {"14 dt 0.0166667", nullptr},
        {"14 dt 0", nullptr},
        {"14 dt -0.01", "needs seconds from 0 to 1"},
        {"14 dt 2", "needs seconds from 0 to 1"},
        {"14 dt soon", "needs seconds"},
    };
    for (const Case& c : cases) {
        // A new vector for each row keeps commands from one case out of the next.
        std::vector<ScriptCommand> out;
        auto err = ParseScript(std::string("1 up\n") + c.line + "\n", "s.txt", out);
        if (c.error) {
            // This has to be an ASSERT, because the lines below dereference err, which is empty
            // when a bad line was accepted.
            ASSERT_TRUE(err.has_value()) << c.line;
            EXPECT_NE(err->find("s.txt:2: "), std::string::npos) << *err;
            EXPECT_NE(err->find(c.error), std::string::npos) << *err;
        } else {
            // The streamed *err is evaluated only if the expectation fails, which is just when err
            // holds a message.
            EXPECT_FALSE(err.has_value()) << c.line << ": " << *err;
        }
    }
}

// After the object and method words, splitting stops: the JSON stays one argument with its inner
// spaces and quotes, although the other commands are split into words.
TEST(ScriptTest, SendKeepsTheRestOfTheLineAsText) {
    std::vector<ScriptCommand> out;
    ASSERT_FALSE(ParseScript("12 send UtilCallback SetRoleName {\"name\": \"a b\"}\n", "s", out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].frame, 12);
    EXPECT_EQ(out[0].args,
              (std::vector<std::string>{"UtilCallback", "SetRoleName", "{\"name\": \"a b\"}"}));
}

// Names are matched without regard to case but stored in one spelling, so code that runs the
// commands can compare them exactly. Keys come out capitalised ("left shift" becomes "Left Shift")
// and pad buttons in lower case ("DPLeft" becomes "dpleft").
TEST(ScriptTest, KeyAndButtonNamesAreStoredAsSdlSpellsThem) {
    std::vector<ScriptCommand> out;
    ASSERT_FALSE(
        ParseScript("1 key left shift down\n2 key a up\n3 pad DPLeft down\n"
                    "4 pad axis 0.25 -1\n5 resize 1280 720\n6 dt 0.02\n",
                    "s", out));
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0].args, (std::vector<std::string>{"Left Shift", "down"}));
    EXPECT_EQ(out[1].args, (std::vector<std::string>{"A", "up"}));
    EXPECT_EQ(out[2].args, (std::vector<std::string>{"dpleft", "down"}));
    // Numeric arguments are read from numbers, not args, in the order they were written. Comparing
    // floats exactly works here because 0.25 and -1 have exact binary forms.
    EXPECT_EQ(out[3].numbers, (std::vector<float>{0.25f, -1}));
    EXPECT_EQ(out[4].numbers, (std::vector<float>{1280, 720}));
    // 0.02 has no exact binary form, so the parser must round it to the same float as the literal
    // 0.02f.
    EXPECT_EQ(out[5].numbers, (std::vector<float>{0.02f}));
}

// Checks both directions for each name: the escaped text parses to the name, ScriptKeyName turns
// the name back into script text, and parsing that text gives the same name again. A recording can
// be replayed only while the two functions agree.
TEST(ScriptTest, QuotedKeyNamesReadAsTheNamesTheyEscape) {
    struct Case {
        const char* written;
        // The name as the parser should store it, after unescaping and respelling, so "left shift"
        // is expected as "Left Shift".
        std::string name;
    };
    const Case cases[] = {
        {"\"Keypad #\"", "Keypad #"},
        {"\"\\n\"", "\n"},
        {"\"\\v\"", "\v"},
        {"\"\\f\"", "\f"},
        {"\"\\x23\"", "#"},
        {"\"\\\"\"", "\""},
        {"\"\\\\\"", "\\"},
        {"\"left shift\"", "Left Shift"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptCommand> out;
        // The trailing note puts a second # on the line: one inside the quotes belongs to the
        // name, while this one starts a comment.
        const std::string line = std::string("1 key ") + c.written + " down # note\n";
        ASSERT_FALSE(ParseScript(line, "s", out)) << line;
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].args, (std::vector<std::string>{c.name, "down"})) << line;
        // And the form a recording writes for the name reads back as it.
        const auto again = ScriptKeyName(c.name);
        ASSERT_TRUE(again) << line;
        // Without this, out[0] could still be the command from the first parse, and the second
        // check would prove nothing.
        out.clear();
        ASSERT_FALSE(ParseScript("1 key " + *again + " up\n", "s", out)) << *again;
        EXPECT_EQ(out[0].args[0], c.name) << *again;
    }
    EXPECT_EQ(ScriptKeyName("Left Shift"), "Left Shift");  // plain where words carry it
    // Written plain, the # would start a comment and cut the name to "Keypad", so the quoted form
    // is needed.
    EXPECT_EQ(ScriptKeyName("Keypad #"), "\"Keypad #\"");
    EXPECT_FALSE(ScriptKeyName("Nowhere"));
    // The length of 3 keeps the zero byte in the string; built from the bare literal, it would end
    // at "A", which is a valid key name. A name with a zero byte has no script form, matching the
    // parser's refusal of \x00.
    EXPECT_FALSE(ScriptKeyName(std::string("A\0B", 3)));
}

// Follows commands from a file through Load and RunDue to the state they change. RunDue(n) carries
// out the commands for frame n, and Input::BeginFrame comes before the input queries, as in a real
// frame.
TEST(ScriptTest, InputCommandsReachInputTheScreenAndTheFrameTime) {
    const std::string path = test::TempPath("app_test_input_script.txt");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load reads it.
    std::ofstream(path) << "1 key Left down\n1 pad a down\n1 pad axis 1 0\n"
                           "2 focus lost\n3 resize 1280 720\n3 dt 0.05\n";
    ScriptPlayer script;
    ASSERT_FALSE(script.Load(path));
    // The file can go at once, since RunDue works from the commands Load has already read.
    std::remove(path.c_str());
    // Input is shared by the whole process, so keys held by an earlier test are cleared first.
    Input::Reset();
    ASSERT_FALSE(script.RunDue(1, {}));
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKey("Left"));
    EXPECT_TRUE(Input::GetSubmitDown());
    EXPECT_EQ(Input::padStick(), (Vec2{1, 0}));
    // The frame time stays empty until a dt command has run, and the one in this script is not due
    // before frame 3.
    EXPECT_FALSE(script.frameTime());
    ASSERT_FALSE(script.RunDue(2, {}));
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetFocusLost());
    EXPECT_FALSE(Input::GetKey("Left")) << "losing focus releases the keys";
    ASSERT_FALSE(script.RunDue(3, {}));
    // No resize callback is set yet, so the command changes the Screen size directly.
    EXPECT_EQ(Screen::windowWidth(), 1280);
    EXPECT_EQ(Screen::windowHeight(), 720);
    EXPECT_EQ(script.frameTime(), 0.05f);
    int asked = 0;
    script.SetResize([&](int w, int h) { asked = w * h; });  // a window takes it instead
    std::ofstream(path) << "1 resize 300 400\n";
    ASSERT_FALSE(script.Load(path));
    std::remove(path.c_str());
    // Setting the callback once more after Load means the check does not depend on whether Load
    // keeps the earlier one.
    script.SetResize([&](int w, int h) { asked = w * h; });
    ASSERT_FALSE(script.RunDue(1, {}));
    EXPECT_EQ(asked, 300 * 400);
    // Still the width from the first script: with a callback set, the command hands over 300 by
    // 400 and leaves Screen alone.
    EXPECT_EQ(Screen::windowWidth(), 1280);
    // Screen and Input outlive this test, so both are put back for the tests that follow.
    Screen::SetSize(540, 960);
    Input::Reset();
}

// A script comes from outside: only a regular file of bounded size is read, so a FIFO does not
// block and a device is not read until memory runs out.
TEST(ScriptTest, LoadReadsOnlyARegularFileOfBoundedSize) {
    // The process id in the name keeps test processes running side by side out of each other's
    // folder.
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("sv_script_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "fifo").string(), big = (dir / "big.txt").string();
    ::mkfifo(fifo.c_str(), 0644);
    std::ofstream(big) << "1 up\n";
    // Growing the file by size alone gives one byte over 16 MiB, 16777216 + 1, without writing
    // that much data.
    std::filesystem::resize_file(big, (std::size_t{16} << 20) + 1);
    struct Case {
        std::string path;
        // The whole message, compared for equality, so a change of wording shows up here.
        std::string error;
    };
    const Case cases[] = {
        {"/dev/zero", "cannot read script /dev/zero: not a regular file"},
        {fifo, "cannot read script " + fifo + ": not a regular file"},
        {dir.string(), "cannot read script " + dir.string() + ": a folder, not a file"},
        {big, "cannot read script " + big + ": 16777217 bytes, more than the 16777216 allowed"},
        {"/nonexistent/s.txt", "cannot read script /nonexistent/s.txt: No such file or directory"},
    };
    for (const Case& c : cases) {
        ScriptPlayer player;
        // If a load wrongly succeeds, the failure prints "loaded" instead of reading an empty
        // optional.
        EXPECT_EQ(player.Load(c.path).value_or("loaded"), c.error);
    }
    std::filesystem::remove_all(dir);
}

// One row is accepted and checked field by field; the others must fail with a message containing
// the given fragment, usually the option's name.
TEST(OptionsTest, ValuesAreCheckedAndNamedInTheError) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Several rows hold values a lax number reader would let through: -1 for an unsigned seed,
    // "nan" for dt, "1e3" for a whole count and a third part after 1280x720. The folder rows rely
    // on /tmp and / existing.
    const Case cases[] = {
        {{"--headless", "--scene", "Main", "--seed", "7", "--frames", "60", "--ship", "3",
          "--offline", "--autoplay", "--dt", "0.02", "--window", "1280x720"},
         nullptr},
        {{"--seed", "-1"}, "--seed"},
        {{"--dt", "0"}, "--dt"},
        {{"--dt", "nan"}, "--dt"},
        {{"--frames", "1e3"}, "--frames"},
        {{"--ship", "0"}, "--ship"},
        {{"--scene"}, "needs a value"},
        {{"--what"}, "unknown option '--what'"},
        {{"--log", ""}, "option --log needs a value, got an empty one"},
        {{"--scene", ""}, "needs a value, got an empty one"},
        {{"--state", "/tmp"}, "option --state needs a file, but /tmp is a folder"},
        {{"--record", "/"}, "needs a file"},
        {{"--window", "1280"}, "--window needs a size WIDTHxHEIGHT"},
        {{"--window", "1280x"}, "--window"},
        {{"--window", "x720"}, "--window"},
        {{"--window", "1280x720x3"}, "--window"},
        {{"--window", "-540x960"}, "--window"},
        {{"--window", "20x20"}, "--window"},
        {{"--window", "99999x960"}, "--window"},
    };
    for (const Case& c : cases) {
        AppOptions o;
        auto err = ParseOptions(c.args, o);
        // These checks are tied to the values of the single accepted row, so another accepted row
        // would need the same values or checks of its own.
        if (!c.error) {
            ASSERT_FALSE(err) << *err;
            EXPECT_TRUE(o.headless && o.offline && o.autoplay);
            EXPECT_EQ(o.scene, "Main");
            EXPECT_EQ(*o.seed, 7u);
            EXPECT_EQ(o.frames, 60);
            EXPECT_EQ(o.ship, 3);
            EXPECT_FLOAT_EQ(o.dt, 0.02f);
            EXPECT_EQ(o.windowWidth, 1280);
            EXPECT_EQ(o.windowHeight, 720);
        } else {
            // Printing args[0] requires that no row has an empty argument list.
            ASSERT_TRUE(err) << c.args[0];
            EXPECT_NE(err->find(c.error), std::string::npos) << *err;
        }
    }
}

}  // namespace
}  // namespace sv
