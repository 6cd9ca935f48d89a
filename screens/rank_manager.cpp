/*
 * Fills a fixed set of row widgets from the stored board whenever the panel is enabled. The board
 * is read afresh each time, so a game finished since the last visit appears without any
 * notification.
 */
#include "screens/rank_manager.h"

#include <cstdio>
#include <vector>

#include "platform/core/game_object.h"
#include "screens/ui_manage.h"
#include "screens/wiring.h"

namespace sv {

void RankManager::Start() {
    returnBtn->onClick.AddListener(screens::Handler(*this, &RankManager::OnReturnButtonOnClick));
}

void RankManager::OnEnable() {
    Refresh();
}

void RankManager::OnReturnButtonOnClick() {
    UIManage::_instance->ShowStartmanager();
}

std::string RankManager::DateText(int ymd) {
    char text[16];
    // Splits the number by decimal places: 20261225 / 10000 gives 2026, 20261225 / 100 gives
    // 202612 and its remainder 12, and the last remainder is 25.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", ymd / 10000 % 10000, ymd / 100 % 100,
                  ymd % 100);
    return text;
}

void RankManager::Refresh() {
    const std::vector<RankEntry> board = RankBoard::Read();
    for (size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        // With three entries, rows 0 to 2 are filled and the rest are hidden.
        const bool shown = i < board.size();
        if (row.line) row.line->SetActive(shown);
        // Going on would read past the end of the board. A hidden row keeps its old text until it
        // is needed again.
        if (!shown) continue;
        const RankEntry& e = board[i];
        if (row.rank) row.rank->setText(std::to_string(i + 1) + ".");
        if (row.score) row.score->setText(std::to_string(e.score));
        if (row.ship) row.ship->setText("SHIP " + std::to_string(e.ship));
        if (row.date) row.date->setText(DateText(e.date));
    }
    if (headings) headings->SetActive(!board.empty());
    if (emptyLine) emptyLine->SetActive(board.empty());
}

}  // namespace sv
