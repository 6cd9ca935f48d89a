// The log's sinks: the console (stderr, or SDL's log as the app installs it), the --log file
// and the memory sink each get every line once, the console and the file with its level.

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/sdl_log.h"
#include "platform/core/log.h"

namespace sv {
namespace {

struct Line {
    LogLevel level;
    std::string text;
    bool operator==(const Line&) const = default;
};
std::vector<Line> consoleLines;

void RecordingConsole(LogLevel level, std::string_view text) {
    consoleLines.push_back({level, std::string(text)});
}

class LogSinksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        consoleLines.clear();
        Log::Clear();
        file_ = std::filesystem::path(testing::TempDir()) /
                ("sv_log_" + std::to_string(::getpid()) + ".txt");
        ASSERT_TRUE(Log::SetFile(file_.string()));
        Log::SetConsole(RecordingConsole);
        Log::SetStderr(true);
    }
    void TearDown() override {
        Log::SetStderr(false);
        Log::SetConsole(nullptr);
        Log::SetFile("");
        std::filesystem::remove(file_);
        Log::Clear();
    }
    std::vector<std::string> FileLines() const {
        std::ifstream in(file_);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
    std::filesystem::path file_;
};

// The game's texts hold '%' and UTF-8; both pass through untouched.
const std::vector<Line> kLines = {{LogLevel::Info, "json内容：{\"a\": 1}"},
                                  {LogLevel::Warning, "ads: 100% %s %d not a format"},
                                  {LogLevel::Error, "点击了再来一局"}};

TEST_F(LogSinksTest, EachSinkGetsEveryLineOnceTheConsoleAndFileWithItsLevel) {
    for (const Line& l : kLines)
        Log::Write(l.level, l.text);
    EXPECT_EQ(consoleLines, kLines);
    EXPECT_EQ(FileLines(), (std::vector<std::string>{"INFO: json内容：{\"a\": 1}",
                                                     "WARN: ads: 100% %s %d not a format",
                                                     "ERROR: 点击了再来一局"}));
    ASSERT_EQ(Log::Entries().size(), kLines.size());
    for (size_t i = 0; i < kLines.size(); ++i) {
        EXPECT_EQ(Log::Entries()[i].level, kLines[i].level);
        EXPECT_EQ(Log::Entries()[i].text, kLines[i].text);
    }
}

TEST_F(LogSinksTest, AQuietConsoleStillLeavesTheFileAndMemoryComplete) {
    Log::SetStderr(false);
    Log::Error("prefs: cannot save");
    EXPECT_TRUE(consoleLines.empty());
    EXPECT_EQ(FileLines(), std::vector<std::string>{"ERROR: prefs: cannot save"});
    EXPECT_TRUE(Log::Contains("prefs: cannot save"));
}

// A full disk under the --log file is told once on the console, quiet or not; the lines go on
// to the console and the memory sink.
TEST_F(LogSinksTest, AFileThatCannotBeWrittenIsToldOnceOnTheConsole) {
    ASSERT_TRUE(Log::SetFile("/dev/full"));
    Log::SetStderr(false);
    for (int i = 0; i < 3; ++i)
        Log::Info("line " + std::to_string(i));
    const Line told{LogLevel::Error,
                    "log: cannot write /dev/full: No space left on device; lines are missing "
                    "from it"};
    EXPECT_EQ(consoleLines, std::vector<Line>{told});
    EXPECT_TRUE(Log::Contains(told.text));
    EXPECT_TRUE(Log::Contains("line 2"));
    ASSERT_TRUE(Log::SetFile(file_.string()));  // a new file is told of afresh
    Log::Info("fine");
    EXPECT_EQ(FileLines(), std::vector<std::string>{"INFO: fine"});
    EXPECT_EQ(consoleLines.size(), 1u);
}

// A hold keeps this thread's error lines off the console for its caller's one line; other
// levels and other threads are not hidden meanwhile, and a hold that ends well tells its lines.
TEST_F(LogSinksTest, AHoldKeepsOnlyThisThreadsErrorsOffTheConsole) {
    Log::BeginHold();
    Log::Error("state: cannot write x: No space left on device");
    Log::Warning("render: a warning on the way");
    std::thread([] { Log::Error("loader: an error elsewhere"); }).join();
    const auto held = Log::EndHold(false);
    EXPECT_EQ(held, std::vector<std::string>{"state: cannot write x: No space left on device"});
    EXPECT_EQ(consoleLines, (std::vector<Line>{{LogLevel::Warning, "render: a warning on the way"},
                                               {LogLevel::Error, "loader: an error elsewhere"}}));
    EXPECT_EQ(FileLines().size(), 3u);
    consoleLines.clear();
    Log::BeginHold();
    Log::Error("told after all");
    Log::EndHold(true);
    Log::Error("not held");
    EXPECT_EQ(consoleLines, (std::vector<Line>{{LogLevel::Error, "told after all"},
                                               {LogLevel::Error, "not held"}}));
}

// What SDL's log receives from the app's console: one message a line, in the application
// category, at the line's priority, with the text exactly (SDL prints "ERROR: …" on a desktop
// and hands the message to logcat on Android).
struct SdlMessage {
    int category;
    SDL_LogPriority priority;
    std::string text;
    bool operator==(const SdlMessage&) const = default;
};
std::vector<SdlMessage> sdlMessages;

void SDLCALL RecordSdl(void*, int category, SDL_LogPriority priority, const char* message) {
    sdlMessages.push_back({category, priority, message});
}

TEST_F(LogSinksTest, TheSdlConsoleHandsEachLineToSdlLogOnceAtItsPriority) {
    SDL_LogOutputFunction before = nullptr;
    void* beforeData = nullptr;
    SDL_LogGetOutputFunction(&before, &beforeData);
    SDL_LogSetOutputFunction(RecordSdl, nullptr);
    sdlMessages.clear();
    Log::SetConsole(SdlLogConsole);
    for (const Line& l : kLines)
        Log::Write(l.level, l.text);
    SDL_LogSetOutputFunction(before, beforeData);

    const int app = SDL_LOG_CATEGORY_APPLICATION;
    EXPECT_EQ(sdlMessages,
              (std::vector<SdlMessage>{{app, SDL_LOG_PRIORITY_INFO, kLines[0].text},
                                       {app, SDL_LOG_PRIORITY_WARN, kLines[1].text},
                                       {app, SDL_LOG_PRIORITY_ERROR, kLines[2].text}}));
}

}  // namespace
}  // namespace sv
