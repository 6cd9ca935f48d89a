// The social service facade and its three implementations.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/io/clipboard.h"
#include "platform/io/prefs.h"
#include "social/not_implemented_error.h"
#include "social/rank_board.h"
#include "social/vek_android.h"
#include "social/vek_default.h"
#include "social/vek_editor.h"
#include "social/vek_facade.h"
#include "social/vek_local.h"
#include "support/temp_path.h"

namespace sv {
namespace {

// Every operation except VekBeforeLogin, called with empty arguments.
struct Op {
    const char* name;
    // The call takes the interface, so one table serves all the implementations under test.
    std::function<void(VekInterface&)> call;
};

// Despite the name, these calls must fail only on the placeholders; the other implementations must
// return from the same list. The typed zero and the typed empty callbacks select the overload of
// SaveRank, int32_t with onSaveRank or float with onSaveRankFloat.
std::vector<Op> FailingOps() {
    return {
        {"ShowRank", [](VekInterface& v) { v.ShowRank("", {}); }},
        {"SaveRankInt", [](VekInterface& v) { v.SaveRank("", int32_t{0}, onSaveRank{}); }},
        {"SaveRankFloat", [](VekInterface& v) { v.SaveRank("", 0.0f, onSaveRankFloat{}); }},
        {"Share", [](VekInterface& v) { v.Share("", ""); }},
        {"Challenge", [](VekInterface& v) { v.Challenge("", {}, "", 0); }},
        {"VekInit", [](VekInterface& v) { v.VekInit({}); }},
        {"VekLogin", [](VekInterface& v) { v.VekLogin({}); }},
        {"VekStartGame", [](VekInterface& v) { v.VekStartGame(); }},
        {"VekEquip", [](VekInterface& v) { v.VekEquip(); }},
        {"VekProp", [](VekInterface& v) { v.VekProp(); }},
        {"VekCombat", [](VekInterface& v) { v.VekCombat(); }},
        {"VekBag", [](VekInterface& v) { v.VekBag(); }},
        {"VekSetting", [](VekInterface& v) { v.VekSetting(); }},
        {"VekInfo", [](VekInterface& v) { v.VekInfo(); }},
        {"VekRocker", [](VekInterface& v) { v.VekRocker(0, 0, 0); }},
        {"VekSkill", [](VekInterface& v) { v.VekSkill(0); }},
        {"VekPrivacy", [](VekInterface& v) { v.VekPrivacy(); }},
    };
}

struct Impl {
    const char* name;
    // Each test makes its own instance, so no object state passes from one case to the next.
    std::function<std::unique_ptr<VekInterface>()> make;
    bool placeholder;  // raises NotImplementedError
    friend void PrintTo(const Impl& c, std::ostream* os) { *os << c.name; }
};

class VekImplementationTest : public ::testing::TestWithParam<Impl> {
  protected:
    // VekLocal reads and writes the preferences store: a file of this test's own.
    void SetUp() override { Prefs::SetPath(folder_.Path("prefs.json")); }
    // The store is let go here, while its file's folder still exists: `folder_` is removed only
    // when the fixture is destroyed, after TearDown.
    void TearDown() override { Prefs::Unload(); }
    test::TempFolder folder_;
};

TEST_P(VekImplementationTest, BeforeLoginReturnsAndTheRestFollowTheImplementation) {
    auto vek = GetParam().make();
    // This is the one operation that must return on the placeholders as well, which is why it is
    // kept out of the table.
    EXPECT_NO_THROW(vek->VekBeforeLogin());
    for (const Op& op : FailingOps()) {
        if (GetParam().placeholder)
            EXPECT_THROW(op.call(*vek), NotImplementedError) << op.name;
        else
            EXPECT_NO_THROW(op.call(*vek)) << op.name;
    }
}

TEST_P(VekImplementationTest, TheGamesOwnCallsBehaveLikeTheRest) {
    auto vek = GetParam().make();
    // The lambdas hold `vek` by reference and run before the function returns. They repeat four of
    // the operations with real keys and texts, so an implementation that treats empty arguments
    // differently is still covered.
    auto calls = std::vector<std::function<void()>>{
        [&] { vek->SaveRank("rank_qmar", 120, onSaveRank{}); },
        [&] { vek->Share("快来挑战我们的游戏吧~", ""); },
        [&] { vek->Challenge("快来挑战我们的游戏吧", {}, "rank_qmar", 0); },
        [&] { vek->ShowRank("rank_qmar", {}); },
    };
    for (auto& call : calls) {
        if (GetParam().placeholder)
            EXPECT_THROW(call(), NotImplementedError);
        else
            EXPECT_NO_THROW(call());
    }
}

// The flag in each row picks the expected outcome: true expects NotImplementedError from each
// operation in the table, false expects a normal return.
INSTANTIATE_TEST_SUITE_P(
    Implementations, VekImplementationTest,
    ::testing::Values(Impl{"VekAndroid", [] { return std::make_unique<VekAndroid>(); }, true},
                      Impl{"VekDefault", [] { return std::make_unique<VekDefault>(); }, true},
                      Impl{"VekEditor", [] { return std::make_unique<VekEditor>(); }, false},
                      Impl{"VekLocal", [] { return std::make_unique<VekLocal>(); }, false}),
    ::testing::PrintToStringParamName());

// The phone platform's build hands out the placeholder for the publisher's SDK; the desktop and
// web builds the device's own service.
TEST(VekFacade, HandsOutOneServiceToEveryThreadChosenForThePlatform) {
    // The vector has its full size before any thread starts. Each thread writes its own element
    // and nothing is resized, so no lock is needed.
    std::vector<VekInterface*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // `i` is captured by value, since the loop changes it while earlier threads may still be
    // running.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &VekFacade::Instance(); });
    // Joining comes before reading: it makes each thread's write visible here and lets the thread
    // objects be destroyed without ending the program.
    for (auto& t : threads)
        t.join();
    for (VekInterface* v : seen)
        EXPECT_EQ(v, &VekFacade::Instance());
#if defined(__ANDROID__)
    // On pointers, dynamic_cast gives nullptr for another type, so a wrong choice fails the
    // expectation and does not throw.
    EXPECT_NE(dynamic_cast<VekAndroid*>(&VekFacade::Instance()), nullptr);
#else
    EXPECT_NE(dynamic_cast<VekLocal*>(&VekFacade::Instance()), nullptr);
#endif
}

TEST(VekPlaceholder, ErrorNamesTheOperation) {
    VekAndroid android;
    try {
        android.SaveRank("rank_qmar", 1, onSaveRank{});
        // Reached only when the call returns. An exception of another type is not caught below and
        // fails the test through gtest.
        FAIL() << "SaveRank returned";
    } catch (const NotImplementedError& e) {
        EXPECT_NE(std::string(e.what()).find("VekAndroid.SaveRank"), std::string::npos) << e.what();
    }
}

// The device's own service: the game's four calls and a finished game, with the scenes' panel
// and message hooks in place and without them.
class VekLocalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Prefs::SetPath(folder_.Path("prefs.json"));
        Log::Clear();
    }
    // The hooks are static and outlive the case, while the lambdas put in them refer to its local
    // variables. They must be emptied here, or a later case could call into variables that no
    // longer exist.
    void TearDown() override {
        VekLocal::showRankBoard = nullptr;
        VekLocal::notice = nullptr;
        Prefs::Unload();
    }
    test::TempFolder folder_;
};

TEST_F(VekLocalTest, ShareAndChallengePutTheBestScoreOnTheClipboardAndSaySo) {
    std::vector<std::string> said;
    VekLocal::notice = [&](const std::string& text) { said.push_back(text); };
    VekLocal local;
    local.Share("快来挑战我们的游戏吧~", "");
    EXPECT_EQ(Clipboard::Last(), "Come and play Sky Volley with me!") << "no score yet";
    // Storing the key is what moves the text from the invitation without a number to the one that
    // names 1234.
    Prefs::SetInt("myScore", 1234);
    local.Share("快来挑战我们的游戏吧~", "");
    EXPECT_EQ(Clipboard::Last(), "I scored 1234 in Sky Volley! Can you beat it?");
    local.Challenge("快来挑战我们的游戏吧", {}, "rank_qmar", 0);
    EXPECT_EQ(Clipboard::Last(), "I challenge you: beat my 1234 in Sky Volley!");
    // Two shares and one challenge so far make three notices, each with the same text.
    EXPECT_EQ(said, std::vector<std::string>(3, VekLocal::kCopied));
    // A board whose best is above the stored one (a best score key lost) still names it.
    local.RecordGame(5000, 2);
    // The board now holds 5000 against the stored 1234, and the larger of the two is named.
    local.Share("", "");
    EXPECT_EQ(Clipboard::Last(), "I scored 5000 in Sky Volley! Can you beat it?");
}

TEST_F(VekLocalTest, ShowRankOpensTheScenesBoardOrSaysThereIsNone) {
    VekLocal local;
    EXPECT_NO_THROW(local.ShowRank("rank_qmar", {}));
    // With the hook empty the call must still return, and its explanation must be the last line in
    // the log.
    EXPECT_EQ(Log::Entries().back().text, "social: ShowRank: this scene has no rank board");
    int shown = 0;
    VekLocal::showRankBoard = [&] { ++shown; };
    local.ShowRank("rank_qmar", {});
    EXPECT_EQ(shown, 1);
}

// RecordGame returns the place on the board: 300 comes first, and 100 after it comes second.
// SaveRank with the same 300 must leave the count at two, or one game would be listed twice. A
// ship number that does not exist gives 0.
TEST_F(VekLocalTest, EveryFinishedGameGoesToTheBoardAndSaveRankAddsNothing) {
    VekLocal local;
    EXPECT_EQ(local.RecordGame(300, 3), 1);
    EXPECT_EQ(local.RecordGame(100, 1), 2) << "not a best, still a game";
    local.SaveRank("rank_qmar", 300, onSaveRank{});
    const std::vector<RankEntry> board = RankBoard::Read();
    // The size is asserted first because the lines below read board[0].
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0].score, 300);
    EXPECT_EQ(board[0].ship, 3);
    EXPECT_EQ(board[0].date, RankBoard::Today());
    EXPECT_EQ(local.RecordGame(100, 9), 0) << "no such ship";
}

}  // namespace
}  // namespace sv
