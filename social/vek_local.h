#pragma once
// VekLocal: the social service of the desktop and web builds, where no publisher's SDK exists.
// The rank board is the device's own (RankBoard: the ten best finished games, which the game
// over enters through RecordGame); share and challenge put a text with the best score on the
// clipboard (the browser's share sheet where there is one) and say so on screen. It shows
// nothing itself: the scenes hand it their rank board panel and their on-screen message. Every
// other operation does nothing; none raises.

#include <functional>
#include <string>

#include "social/vek_interface.h"

namespace sv {

class VekLocal final : public VekInterface {
  public:
    // Set by the game's set-up; empty: the operation logs instead.
    static inline std::function<void()> showRankBoard;
    static inline std::function<void(const std::string&)> notice;

    static constexpr const char* kCopied = "COPIED TO THE CLIPBOARD";
    static constexpr const char* kCopyFailed = "COULD NOT COPY THE TEXT";

    // A finished game, whatever its score: enters the board when it ranks. Its rank or 0.
    int RecordGame(int score, int ship);
    // The best score this device knows: the stored best or the board's first row.
    static int BestScore();
    static std::string ShareText(int best);
    static std::string ChallengeText(int best);

    void ShowRank(const std::string& name, onSaveRank callback) override;
    void SaveRank(const std::string& name, int32_t score, onSaveRank callback) override;
    void SaveRank(const std::string& name, float score, onSaveRankFloat callback) override;
    void Share(const std::string& str, const std::string& filePath) override;
    void Challenge(const std::string& message, onChallge callback, const std::string& rankName,
                   int32_t Score) override;
    void VekInit(onStartGame callback) override;
    void VekLogin(onLogin callback) override;
    void VekStartGame() override;
    void VekEquip() override;
    void VekProp() override;
    void VekCombat() override;
    void VekBag() override;
    void VekSetting() override;
    void VekInfo() override;
    void VekRocker(float x, float y, float z) override;
    void VekSkill(int32_t id) override;
    void VekBeforeLogin() override;
    void VekPrivacy() override;

  private:
    static void PutOnClipboard(const char* what, const std::string& text);
};

}  // namespace sv
