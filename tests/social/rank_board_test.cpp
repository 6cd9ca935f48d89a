// The device's rank board in the preferences store: order, the limit of ten, ties, and boards
// read back from damaged files.

#include "social/rank_board.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/io/prefs.h"
#include "support/temp_path.h"

namespace sv {
namespace {

// Checks the rank board through the preferences file it is stored in. Insert returns a rank
// counted from 1, or 0 for an entry that gets no place, and Read gives the rows best first; a row
// is three keys, score, ship and date, under its number. Tests either fill the board with Insert
// or write a file by hand with WriteFile, and Relaunch unloads the store so that later reads
// depend on what was saved. Scores and Warnings reduce the results to values that are easy to
// compare.
class RankBoardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Prefs::SetPath(folder_.Path("prefs.json"));
        Log::Clear();
    }
    void TearDown() override { Prefs::Unload(); }
    void WriteFile(const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the store is pointed at it.
        std::ofstream(folder_.Path("prefs.json")) << text;
        Prefs::SetPath(folder_.Path("prefs.json"));
    }
    void Relaunch() {
        Prefs::Unload();
        Prefs::SetPath(folder_.Path("prefs.json"));
    }
    static std::vector<int> Scores() {
        std::vector<int> out;
        for (const RankEntry& e : RankBoard::Read())
            out.push_back(e.score);
        return out;
    }
    static int Warnings() {
        int n = 0;
        // Counts just the lines that begin with this text, so other log output does not disturb
        // the tests.
        for (const LogEntry& e : Log::Entries())
            if (e.text.rfind("social: the rank board", 0) == 0) ++n;
        return n;
    }
    test::TempFolder folder_;
};

constexpr int kDay = 20261225;

TEST_F(RankBoardTest, KeepsTheTenBestInOrderAcrossARelaunch) {
    EXPECT_TRUE(RankBoard::Read().empty());
    const int scores[] = {50, 10, 90, 30, 70, 0, 110, 20, 60, 80, 40, 100};
    std::vector<int> ranks;
    // Ships run through 1 to 5 in turn. The score 110 is at index 6, so its ship is 6 % 5 + 1 = 2,
    // as checked after the relaunch.
    for (int i = 0; i < 12; ++i)
        ranks.push_back(RankBoard::Insert({scores[i], i % 5 + 1, kDay}));
    // For example, 30 comes fourth, after 50, 10 and 90, and ranks third. The board is full after
    // ten games, so 40 enters at 7 and drops 0, and 100 enters at 2 and drops 10.
    EXPECT_EQ(ranks, (std::vector<int>{1, 2, 1, 3, 2, 6, 1, 6, 4, 3, 7, 2}))
        << "0 ranked while the board had room, and 40 and 100 pushed 0 and 10 off";
    Relaunch();
    EXPECT_EQ(Scores(), (std::vector<int>{110, 100, 90, 80, 70, 60, 50, 40, 30, 20}));
    EXPECT_EQ(RankBoard::Read().front(), (RankEntry{110, 2, kDay}));
    EXPECT_FALSE(Prefs::HasKey("rank11.score"));
    EXPECT_EQ(RankBoard::Insert({5, 1, kDay}), 0) << "below the tenth";
    EXPECT_EQ(RankBoard::Insert({20, 1, kDay}), 0) << "a tie with the tenth does not push it off";
    EXPECT_EQ(Scores().back(), 20);
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(RankBoardTest, OfEqualScoresTheEarlierGameKeepsItsPlace) {
    RankBoard::Insert({100, 1, 20260101});
    RankBoard::Insert({100, 2, 20260102});
    RankBoard::Insert({200, 3, 20260103});
    // The ship numbers tell the equal scores apart. With 200 on top and two older games at 100,
    // this one comes fourth.
    EXPECT_EQ(RankBoard::Insert({100, 4, 20260104}), 4);
    const std::vector<RankEntry> board = RankBoard::Read();
    ASSERT_EQ(board.size(), 4u);
    EXPECT_EQ(board[1].ship, 1);
    EXPECT_EQ(board[2].ship, 2);
    EXPECT_EQ(board[3].ship, 4);
}

TEST_F(RankBoardTest, AnEntryThatIsNoGameIsRefused) {
    // Each entry breaks one rule: a negative score, a ship below 1 or above 5, a day that is not
    // in the calendar, and a date of zero.
    for (const RankEntry& bad :
         {RankEntry{-1, 1, kDay}, RankEntry{5, 0, kDay}, RankEntry{5, 6, kDay},
          RankEntry{5, 1, 20260230}, RankEntry{5, 1, 0}}) {
        EXPECT_EQ(RankBoard::Insert(bad), 0);
    }
    // A refused entry must write nothing at all, not even part of a row.
    EXPECT_TRUE(Prefs::All().empty());
}

TEST_F(RankBoardTest, TheBoardNeverTouchesTheBestScoreOrOtherKeys) {
    WriteFile(R"({"myScore": 777, "volume": 3})");
    // Rising scores put each new game on top and shift the rows below it, which rewrites the most
    // keys.
    for (int i = 0; i < 12; ++i)
        RankBoard::Insert({i, 1, kDay});
    EXPECT_EQ(Prefs::GetInt("myScore"), 777);
    EXPECT_EQ(Prefs::GetInt("volume"), 3);
    // The two foreign keys plus ten rows of three keys. Rows pushed off the board must leave no
    // keys behind.
    EXPECT_EQ(Prefs::All().size(), 2u + 30u);
}

TEST(RankBoardDate, TodayIsACalendarDay) {
    const int today = RankBoard::Today();
    // Score 0 and ship 1 are valid, so just the date can make this fail.
    EXPECT_TRUE(RankBoard::Valid({0, 1, today})) << today;
    EXPECT_GE(today, 20260101);
}

// A board read from a damaged file: the good rows, best first, one warning, the best score
// kept; the next game writes a clean board.
struct DamagedBoard {
    const char* name;
    // Members of a JSON object without the outer braces, which the test adds.
    const char* file;
    std::vector<int> scores;  // what is read
    friend void PrintTo(const DamagedBoard& c, std::ostream* os) { *os << c.name; }
};

class RankBoardDamagedTest : public RankBoardTest,
                             public ::testing::WithParamInterface<DamagedBoard> {};

TEST_P(RankBoardDamagedTest, GoodRowsAreReadAndTheBestScoreIsKept) {
    const DamagedBoard& c = GetParam();
    // The best score goes first and ends in a comma, so the case's text must hold at least one
    // member.
    WriteFile(std::string(R"({"myScore": 4321, )") + c.file + "}");
    EXPECT_EQ(Scores(), c.scores);
    EXPECT_EQ(Warnings(), 1);
    EXPECT_EQ(Prefs::GetInt("myScore"), 4321);

    // The next game rewrites the board whole: the damage is gone and nothing more is reported.
    const int rank = RankBoard::Insert({1, 1, kDay});
    EXPECT_GT(rank, 0);
    Relaunch();
    // Cleared before the board is read again, so the warning already counted does not hide or
    // imitate a new one.
    Log::Clear();
    std::vector<int> after = c.scores;
    // Ranks start at 1 and positions at 0. For the scores 30, 20, 10 the new game ranks 4 and goes
    // in at position 3, the end; for an empty board it ranks 1.
    after.insert(after.begin() + (rank - 1), 1);
    EXPECT_EQ(Scores(), after);
    EXPECT_EQ(Warnings(), 0);
    EXPECT_EQ(Prefs::GetInt("myScore"), 4321);
    for (const auto& [key, value] : Prefs::All())
        EXPECT_TRUE(key == "myScore" || key.rfind("rank", 0) == 0) << key;
    // One key for the best score and three per row. An exact count shows that half rows and stray
    // rows are gone from the file.
    EXPECT_EQ(Prefs::All().size(), 1 + after.size() * 3);
}

// Builds the three members of one row by turning the arguments into text and joining the literals.
// It adds no comma at the end, so the callers put one between rows.
#define ROW(n, score, ship, date)                                                 \
    "\"rank" #n ".score\": " #score ", \"rank" #n ".ship\": " #ship ", \"rank" #n \
    ".date\":"                                                                    \
    " " #date

// The cases have at most three good rows, so there is room for the extra game. In
// GapsAndStrayRows, rows 2 and 7 are read despite the gaps, while row 11 is past the limit of ten
// and its 999 is left out.
INSTANTIATE_TEST_SUITE_P(
    Files, RankBoardDamagedTest,
    ::testing::Values(
        DamagedBoard{
            "MissingKey",
            ROW(1, 500, 2, 20260101) ", \"rank2.score\": 400, \"rank2.ship\": 1, " ROW(3, 300, 3,
                                                                                       20260101),
            {500, 300}},
        DamagedBoard{
            "ShipOutOfRange",
            ROW(1, 500, 6, 20260101) ", " ROW(2, 400, 0, 20260101) ", " ROW(3, 300, 5, 20260101),
            {300}},
        DamagedBoard{"NegativeScore", ROW(1, -5, 1, 20260101) ", " ROW(2, 40, 1, 20260101), {40}},
        DamagedBoard{"NoCalendarDay",
                     ROW(1, 90, 1, 20261341) ", " ROW(2, 80, 1, -3) ", " ROW(3, 70, 1, 20261231),
                     {70}},
        DamagedBoard{
            "Unsorted",
            ROW(1, 10, 1, 20260101) ", " ROW(2, 30, 2, 20260101) ", " ROW(3, 20, 3, 20260101),
            {30, 20, 10}},
        DamagedBoard{"GapsAndStrayRows",
                     ROW(2, 70, 1, 20260101) ", " ROW(7, 60, 1, 20260101) ", " ROW(
                         11, 999, 1, 20260101) ", \"rank0.ship\": 1",
                     {70, 60}},
        DamagedBoard{"OnlyBadRows", ROW(1, 5, 9, 20260101) ", \"rank2.date\": 20260101", {}}),
    ::testing::PrintToStringParamName());

}  // namespace
}  // namespace sv
