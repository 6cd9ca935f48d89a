/*
 * Reads, repairs and rewrites a ranked list of scores held as separate integer keys in the
 * preferences. Reading and inserting both go through ReadBoard, which collects the valid rows,
 * sorts them and logs any damage without changing the store. Insert places the new entry in that
 * repaired list and saves the result, so repairs reach the store only when an entry ranks. Key
 * builds the names for both directions, which keeps reads and writes in step.
 */
#include "social/rank_board.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>

#include "platform/core/log.h"
#include "platform/io/prefs.h"

namespace sv {
namespace {

constexpr const char* kFields[] = {"score", "ship", "date"};

bool ValidDate(int ymd) {
    // 20240229 splits into 2024, 2 and 29 and passes as a leap day; 20230229 fails because
    // February then ends at 28.
    const int y = ymd / 10000, m = ymd / 100 % 100, d = ymd % 100;
    if (y < 1970 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= (m == 2 && !leap ? 28 : kDays[m - 1]);
}

// "rank<N>.<field>" with N 1–kRows and a known field.
bool IsBoardKey(const std::string& key) {
    // The digits are not compared with kRows, so "rank11.score" also counts as a board key:
    // ReadBoard reports it as stray and Insert deletes it.
    if (key.rfind("rank", 0) != 0) return false;
    const auto dot = key.find('.');
    if (dot == std::string::npos || dot == 4) return false;
    for (size_t i = 4; i < dot; ++i)
        if (key[i] < '0' || key[i] > '9') return false;
    const std::string field = key.substr(dot + 1);
    return std::any_of(std::begin(kFields), std::end(kFields),
                       [&](const char* f) { return field == f; });
}

struct ReadResult {
    std::vector<RankEntry> rows;
};

ReadResult ReadBoard() {
    const std::map<std::string, int> all = Prefs::All();
    ReadResult out;
    int dropped = 0;
    size_t used = 0;
    for (int rank = 1; rank <= RankBoard::kRows; ++rank) {
        auto get = [&](const char* field) -> std::optional<int> {
            auto it = all.find(RankBoard::Key(rank, field));
            if (it == all.end()) return std::nullopt;
            return it->second;
        };
        const auto score = get("score"), ship = get("ship"), date = get("date");
        const int present = int(score.has_value()) + ship.has_value() + date.has_value();
        if (present == 0) continue;
        // Counted before the row is checked, so the keys of a dropped row are not reported a
        // second time as stray.
        used += present;
        // The fallbacks only fill the struct: a row with fewer than three keys is dropped whatever
        // they are.
        RankEntry e{score.value_or(-1), ship.value_or(0), date.value_or(0)};
        if (present < 3 || !RankBoard::Valid(e)) {
            ++dropped;
            continue;
        }
        out.rows.push_back(e);
    }
    const size_t boardKeys =
        std::count_if(all.begin(), all.end(), [](const auto& kv) { return IsBoardKey(kv.first); });
    // Has to be tested before the sort below, which would hide the disorder. Equal scores count as
    // in order.
    const bool sorted =
        std::is_sorted(out.rows.begin(), out.rows.end(),
                       [](const auto& a, const auto& b) { return a.score > b.score; });
    // A stable sort: of equal scores the row ranked higher stays higher.
    std::stable_sort(out.rows.begin(), out.rows.end(),
                     [](const auto& a, const auto& b) { return a.score > b.score; });
    // Once for a damage: the board is read each time it is shown, and stays so until a game
    // writes it anew.
    static std::string reported;
    // A sound board clears the remembered line, so the same damage is logged again if it comes
    // back later.
    if (dropped == 0 && sorted && boardKeys == used) {
        reported.clear();
    } else {
        std::string line = "social: the rank board in " + Prefs::path() + " is damaged:";
        if (dropped > 0) line += " " + std::to_string(dropped) + " bad row(s) dropped;";
        if (boardKeys != used)
            line += " " + std::to_string(boardKeys - used) + " stray key(s) ignored;";
        if (!sorted) line += " rows out of order sorted;";
        // At least one clause was added, so the line ends in ';'. That becomes the full stop, and
        // the closing phrase goes in just before it.
        line.back() = '.';
        line.insert(line.size() - 1, ", the best score is kept");
        if (line != reported) Log::Warning(line);
        reported = line;
    }
    return out;
}

}  // namespace

std::string RankBoard::Key(int rank, const char* field) {
    return "rank" + std::to_string(rank) + "." + field;
}

bool RankBoard::Valid(const RankEntry& e) {
    return e.score >= 0 && e.ship >= 1 && e.ship <= kShips && ValidDate(e.date);
}

int RankBoard::Today() {
    using namespace std::chrono;
    // Days since 1970 to a civil date (the proleptic Gregorian calendar).
    const long z =
        duration_cast<hours>(system_clock::now().time_since_epoch()).count() / 24 + 719468;
    // Years are counted from March here, which puts the leap day last, in eras of 400 years or
    // 146097 days. For 1 January 1970, z is 719468, giving era 4, doe 135080, yoe 369, doy 306 and
    // mp 10; that maps to d 1, m 1 and, with the year added for January and February, y 1970.
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    const long y = yoe + era * 400 + (m <= 2);
    return static_cast<int>(y * 10000 + m * 100 + d);
}

std::vector<RankEntry> RankBoard::Read() {
    return ReadBoard().rows;
}

int RankBoard::Insert(const RankEntry& entry) {
    if (!Valid(entry)) {
        Log::Warning("social: not a rank board entry (score " + std::to_string(entry.score) +
                     ", ship " + std::to_string(entry.ship) + ", date " +
                     std::to_string(entry.date) + ")");
        return 0;
    }
    ReadResult board = ReadBoard();
    std::vector<RankEntry>& rows = board.rows;
    // Finds the first row with a lower score, which relies on ReadBoard's sorting. With 900, 700,
    // 700, 400 on the board, a new 700 goes before the 400 and ranks 4.
    auto at = std::upper_bound(rows.begin(), rows.end(), entry,
                               [](const auto& a, const auto& b) { return a.score > b.score; });
    const int rank = static_cast<int>(at - rows.begin()) + 1;
    // Ten rows at least as good give rank 11; returning here leaves the store unwritten, damaged
    // keys included.
    if (rank > kRows) return 0;
    rows.insert(at, entry);
    if (rows.size() > static_cast<size_t>(kRows)) rows.resize(kRows);

    // The whole board in one save: every row's keys, and every other board key deleted.
    std::map<std::string, std::optional<int>> changes;
    // The deletions must go in first: the assignments below then replace them for the rows that
    // stay. In the opposite order they would erase rows just entered.
    for (const auto& [key, value] : Prefs::All())
        if (IsBoardKey(key)) changes[key] = std::nullopt;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        changes[Key(r, "score")] = rows[i].score;
        changes[Key(r, "ship")] = rows[i].ship;
        changes[Key(r, "date")] = rows[i].date;
    }
    Prefs::Apply(changes);
    return rank;
}

}  // namespace sv
