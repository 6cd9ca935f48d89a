#include "social/vek_local.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/io/clipboard.h"
#include "platform/io/prefs.h"
#include "social/rank_board.h"

namespace sv {
namespace {
// The HUD's key for the best score: read here, never written.
constexpr const char* kBestScoreKey = "myScore";

void Say(const std::string& text) {
    if (VekLocal::notice)
        VekLocal::notice(text);
    else
        Log::Info("social: " + text);
}
}  // namespace

int VekLocal::RecordGame(int score, int ship) {
    const int rank = RankBoard::Insert({score, ship, RankBoard::Today()});
    if (rank > 0)
        Log::Info("social: the game's " + std::to_string(score) + " ranks " + std::to_string(rank) +
                  " on the rank board");
    return rank;
}

int VekLocal::BestScore() {
    const std::vector<RankEntry> board = RankBoard::Read();
    return std::max(Prefs::GetInt(kBestScoreKey, 0), board.empty() ? 0 : board.front().score);
}

std::string VekLocal::ShareText(int best) {
    if (best <= 0) return "Come and play Sky Volley with me!";
    return "I scored " + std::to_string(best) + " in Sky Volley! Can you beat it?";
}

std::string VekLocal::ChallengeText(int best) {
    if (best <= 0) return "I challenge you to a game of Sky Volley!";
    return "I challenge you: beat my " + std::to_string(best) + " in Sky Volley!";
}

void VekLocal::PutOnClipboard(const char* what, const std::string& text) {
    std::string problem;
    switch (Clipboard::Share(text, problem)) {
        case Clipboard::Result::Copied:
            Log::Info(std::string("social: ") + what + " text copied: " + text);
            Say(kCopied);
            break;
        case Clipboard::Result::Shared:  // the browser's sheet is the sign
            Log::Info(std::string("social: ") + what + " text shared: " + text);
            break;
        case Clipboard::Result::Failed:
            Log::Warning(std::string("social: cannot copy the ") + what + " text: " + problem);
            Say(kCopyFailed);
            break;
    }
}

// The board opens whatever name is asked for: the device has one.
void VekLocal::ShowRank(const std::string&, onSaveRank) {
    if (showRankBoard)
        showRankBoard();
    else
        Log::Warning("social: ShowRank: this scene has no rank board");
}

// The board already holds every finished game (RecordGame), a beaten best among them.
void VekLocal::SaveRank(const std::string&, int32_t, onSaveRank) {}
void VekLocal::SaveRank(const std::string&, float, onSaveRankFloat) {}

// The texts passed are the publisher's prompts; the clipboard gets one that names the score.
void VekLocal::Share(const std::string&, const std::string&) {
    PutOnClipboard("share", ShareText(BestScore()));
}

void VekLocal::Challenge(const std::string&, onChallge, const std::string&, int32_t) {
    PutOnClipboard("challenge", ChallengeText(BestScore()));
}

void VekLocal::VekInit(onStartGame) {}
void VekLocal::VekLogin(onLogin) {}
void VekLocal::VekStartGame() {}
void VekLocal::VekEquip() {}
void VekLocal::VekProp() {}
void VekLocal::VekCombat() {}
void VekLocal::VekBag() {}
void VekLocal::VekSetting() {}
void VekLocal::VekInfo() {}
void VekLocal::VekRocker(float, float, float) {}
void VekLocal::VekSkill(int32_t) {}
void VekLocal::VekBeforeLogin() {}
void VekLocal::VekPrivacy() {}

}  // namespace sv
