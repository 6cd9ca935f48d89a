#pragma once
// RankManager: the Start scene's rank board panel, the device's ten best games (rank, score,
// ship, date), read from the board each time the panel opens; "NO GAMES YET" while it is empty.
// BACK returns to the menu.

#include <array>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"
#include "social/rank_board.h"

namespace sv {

class RankManager final : public Behaviour {
  public:
    struct Row {
        Ref<GameObject> line;  // shown while the board has that row
        Ref<Text> rank, score, ship, date;
    };
    std::array<Row, RankBoard::kRows> rows;
    Ref<GameObject> headings;  // the columns' titles, shown over rows only
    Ref<GameObject> emptyLine;
    Ref<Button> returnBtn;

    void OnReturnButtonOnClick();
    // Fills the rows from the board.
    void Refresh();
    // "2026-12-25" for 20261225.
    static std::string DateText(int ymd);

  private:
    void Start() override;
    void OnEnable() override;
};

}  // namespace sv
