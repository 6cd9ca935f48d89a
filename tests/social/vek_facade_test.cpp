// The social service facade and its three implementations.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "social/not_implemented_error.h"
#include "social/vek_android.h"
#include "social/vek_default.h"
#include "social/vek_editor.h"
#include "social/vek_facade.h"

namespace sv {
namespace {

// Every operation except VekBeforeLogin, called with empty arguments.
struct Op {
    const char* name;
    std::function<void(VekInterface&)> call;
};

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
    std::function<std::unique_ptr<VekInterface>()> make;
    bool placeholder;  // raises NotImplementedError
    friend void PrintTo(const Impl& c, std::ostream* os) { *os << c.name; }
};

class VekImplementationTest : public ::testing::TestWithParam<Impl> {};

TEST_P(VekImplementationTest, BeforeLoginReturnsAndTheRestFollowTheImplementation) {
    auto vek = GetParam().make();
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

INSTANTIATE_TEST_SUITE_P(
    Implementations, VekImplementationTest,
    ::testing::Values(Impl{"VekAndroid", [] { return std::make_unique<VekAndroid>(); }, true},
                      Impl{"VekDefault", [] { return std::make_unique<VekDefault>(); }, true},
                      Impl{"VekEditor", [] { return std::make_unique<VekEditor>(); }, false}),
    ::testing::PrintToStringParamName());

TEST(VekFacade, HandsOutOneVekAndroidToEveryThread) {
    std::vector<VekInterface*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &VekFacade::Instance(); });
    for (auto& t : threads)
        t.join();
    for (VekInterface* v : seen)
        EXPECT_EQ(v, &VekFacade::Instance());
    EXPECT_NE(dynamic_cast<VekAndroid*>(&VekFacade::Instance()), nullptr);
}

TEST(VekFacade, ErrorNamesTheOperation) {
    try {
        VekFacade::Instance().SaveRank("rank_qmar", 1, onSaveRank{});
        FAIL() << "SaveRank returned";
    } catch (const NotImplementedError& e) {
        EXPECT_NE(std::string(e.what()).find("SaveRank"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace sv
