// The log's sinks: the console (stderr, or SDL's log as the app installs it), the --log file
// and the memory sink each get every line once, the console and the file with its level.

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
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
