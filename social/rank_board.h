#pragma once
// RankBoard: the device's own rank board, the ten best finished games (score, ship, date), kept
// in the preferences store beside the best score as "rank1.score", "rank1.ship", "rank1.date" …
// "rank10.*". A new board is written in one save, so a crash leaves the old board or the new
// one. What is read back is checked row by row: a row with a key missing, a negative score, a
// ship outside 1–5 or a date that is no calendar day is dropped, rows out of order are sorted,
// and either is reported in one log line. The board never touches the best score's key.

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

struct RankEntry {
    int score = 0;
    int ship = 1;  // 1–5
    int date = 0;  // yyyymmdd
    bool operator==(const RankEntry&) const = default;
};

class RankBoard {
  public:
    static constexpr int kRows = 10;
    static constexpr int kShips = 5;

    // The board, best first (at most kRows rows).
    static std::vector<RankEntry> Read();
    // Enters a finished game when it ranks among the ten best: below the games of the same score
    // already there (the earlier game keeps its place). Its rank, 1–10, or 0 when it did not rank
    // (or is no valid entry). Rows the board read as damaged are gone from the file after it.
    static int Insert(const RankEntry& entry);

    // The row's key: Key(1, "score") == "rank1.score".
    static std::string Key(int rank, const char* field);
    // Today's date, yyyymmdd, by the device's clock in UTC.
    static int Today();
    static bool Valid(const RankEntry& entry);
};

}  // namespace sv
