// The receiver of the social SDK's answers: found or made once on "UtilCallback", each answer
// read into its record and handed to its slot, through the engine's delivery by method name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "social/vek_call_back.h"
#include "social/vek_messages.h"

namespace sv {
namespace {

// Adding the comparison adds 1 for a match and 0 otherwise, so a second object of the same name
// shows up as 2 and is not hidden behind the first.
int ObjectsNamed(const std::string& name) {
    int n = 0;
    detail::ForEachLoadedRoot([&](GameObject& root) {
        n += root.name() == name;
        return true;
    });
    return n;
}

// The texts are copied out in log order. SetUp clears the log, so what comes back was logged by
// the running case alone.
std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (const LogEntry& e : Log::Entries())
        if (e.level == LogLevel::Error) out.push_back(e.text);
    return out;
}

class VekCallBackTest : public testing::Test {
  protected:
    // The log is cleared after the reset, so anything the reset itself logs does not count against
    // the case.
    void SetUp() override {
        Runtime::Reset();
        Log::Clear();
    }
    void TearDown() override { Runtime::Reset(); }

    // The new scene's builder is empty. An object found after the switch therefore came through it
    // and was not built again by the scene.
    static void NextScene() {
        Runtime::Get().SwitchScene("next", [](Scene&) {});
    }

    // Every slot records its call as "slot value…" in `calls`.
    void FillAll(VekCallBack& r) {
        // Each slot gets its own copy of `say`, and with it this fixture's `this`. A slot must not
        // be called once the fixture is gone; TearDown resets the runtime while `calls` still
        // exists.
        auto say = [this](std::string what) { calls.push_back(std::move(what)); };
        r.login = [say](const LoginVo& vo) { say("login " + vo.ToString()); };
        r.showRank = [say](const std::string& name) { say("showRank " + name); };
        // saveRank and saveRankFloat take the same two strings, so the leading word is what tells
        // a test which of them ran. The values are joined by a space, and two empty ones leave
        // "saveRank" with two spaces after it.
        r.saveRank = [say](const std::string& a, const std::string& b) {
            say("saveRank " + a + " " + b);
        };
        r.saveRankFloat = [say](const std::string& a, const std::string& b) {
            say("saveRankFloat " + a + " " + b);
        };
        r.challge = [say] { say("challge"); };
        // No row below expects this slot. It is filled all the same, so that an answer wrongly
        // handed to it would add a line to `calls` and fail the comparison.
        r.share = [say] { say("share"); };
        r.startGame = [say](const std::string& language) { say("startGame " + language); };
        r.beforeLogin = [say] { say("beforeLogin"); };
        r.setRolename = [say](const std::string& name) { say("setRolename " + name); };
        r.autoStartGame = [say] { say("autoStartGame"); };
    }

    std::vector<std::string> calls;
};

TEST_F(VekCallBackTest, InstanceMakesOneReceiverThatSurvivesSceneLoads) {
    EXPECT_EQ(ObjectsNamed("UtilCallback"), 0);
    VekCallBack& first = VekCallBack::Instance();
    // Identity is compared by address: a second receiver with equal contents would still fail
    // here.
    EXPECT_EQ(&VekCallBack::Instance(), &first);
    EXPECT_EQ(&VekCallBack::Handle(), &first);
    EXPECT_EQ(ObjectsNamed("UtilCallback"), 1);
    EXPECT_EQ(first.gameObject().name(), VekCallBack::_callback);

    NextScene();
    EXPECT_EQ(&VekCallBack::Instance(), &first);
    EXPECT_EQ(ObjectsNamed("UtilCallback"), 1);
}

// One placed in the scene by hand is taken as it is: not kept across loads, so a load ends it
// and the next request makes a new one.
TEST_F(VekCallBackTest, AReceiverAlreadyInTheSceneIsTakenAndAGoneOneIsMadeAgain) {
    // The receiver has to be placed before the first call to Instance, which would otherwise make
    // one of its own.
    VekCallBack& placed = GameObject::Create("UtilCallback").AddComponent<VekCallBack>();
    EXPECT_EQ(&VekCallBack::Instance(), &placed);
    EXPECT_EQ(ObjectsNamed("UtilCallback"), 1);

    NextScene();
    // The count is taken before Instance is called again, because that call makes a new object and
    // would hide whether the old one had gone.
    EXPECT_EQ(ObjectsNamed("UtilCallback"), 0);
    VekCallBack& fresh = VekCallBack::Instance();
    EXPECT_EQ(ObjectsNamed("UtilCallback"), 1);
    EXPECT_EQ(&VekCallBack::Instance(), &fresh);
}

// The SDK sends to the object by name, so a bare "UtilCallback" object gets the receiver.
TEST_F(VekCallBackTest, AnObjectOfTheNameWithoutAReceiverGetsOne) {
    GameObject& bare = GameObject::Create("UtilCallback");
    VekCallBack& r = VekCallBack::Instance();
    // Comparing the owning objects shows that the component was added to the bare object. The
    // count that follows shows that no second object was made beside it.
    EXPECT_EQ(&r.gameObject(), &bare);
    EXPECT_EQ(ObjectsNamed("UtilCallback"), 1);
}

struct Answer {
    const char* name;
    const char* method;
    const char* text;
    const char* call;  // what the filled slot receives
    // The suite takes its test names from this text through PrintToStringParamName, so each row's
    // name must be unique and hold only letters, digits and underscores.
    friend void PrintTo(const Answer& c, std::ostream* os) { *os << c.name; }
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class VekAnswerTest : public VekCallBackTest, public testing::WithParamInterface<Answer> {};

TEST_P(VekAnswerTest, ReachesItsSlotWithTheRecordsValues) {
    FillAll(VekCallBack::Instance());
    const Answer& a = GetParam();
    EXPECT_TRUE(SendMessage("UtilCallback", a.method, a.text));
    // The whole list is compared, so a handler that called its slot twice, or a second slot as
    // well, fails too.
    EXPECT_EQ(calls, std::vector<std::string>{a.call});
    EXPECT_TRUE(Errors().empty());
}

TEST_P(VekAnswerTest, AnEmptySlotIsNeverCalled) {
    VekCallBack::Instance();  // calling an empty slot would throw, which the delivery logs
    EXPECT_TRUE(SendMessage("UtilCallback", GetParam().method, GetParam().text));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(Errors().empty());
}

// SaveFloat gives info before status, yet the slot gets "0 0.5": members are matched by name, not
// by position. SaveMissingMembers shows that absent members arrive as empty strings. The empty and
// "ignored" texts belong to handlers that do not need JSON.
INSTANTIATE_TEST_SUITE_P(
    Answers, VekAnswerTest,
    testing::Values(
        Answer{"Login", "OnLogin", R"({"token": "x"})", "login {}"},
        Answer{"StartGame", "OnStartGame", R"({"num": 3, "language": "zh"})", "startGame zh"},
        Answer{"RankShow", "OnRankShow", R"({"name": "rank_qmar"})", "showRank rank_qmar"},
        Answer{"Save", "OnSave", R"({"status": "1", "info": "ok"})", "saveRank 1 ok"},
        Answer{"SaveMissingMembers", "OnSave", "{}", "saveRank  "},
        Answer{"SaveFloat", "OnSaveFloat", R"({"info": "0.5", "status": "0"})",
               "saveRankFloat 0 0.5"},
        Answer{"RoleName", "SetRoleName", R"({"name": "飞行员 一号"})", "setRolename 飞行员 一号"},
        Answer{"Challenge", "OnChanllengeShow", "", "challge"},
        Answer{"BeforeLogin", "OnBeforeLogin", "ignored", "beforeLogin"},
        Answer{"AutoStartGame", "OnAutoStartGame", "", "autoStartGame"}),
    testing::PrintToStringParamName());

struct BadAnswer {
    const char* name;
    const char* method;
    const char* text;
    bool readWithoutSlot;  // OnLogin and SetRoleName read their text before looking at the slot
    friend void PrintTo(const BadAnswer& c, std::ostream* os) { *os << c.name; }
};

class VekBadAnswerTest : public VekCallBackTest, public testing::WithParamInterface<BadAnswer> {};

TEST_P(VekBadAnswerTest, StopsTheHandlerWithOneLogLine) {
    const BadAnswer& a = GetParam();
    FillAll(VekCallBack::Instance());
    // The delivery's result is not asserted; what counts is that no slot ran and what was logged.
    SendMessage("UtilCallback", a.method, a.text);
    EXPECT_TRUE(calls.empty());
    const std::vector<std::string> errors = Errors();
    // This is an ASSERT because the lines below index errors[0], which must exist.
    ASSERT_EQ(errors.size(), 1u);
    const std::string start =
        std::string("UtilCallback.") + a.method + ": cannot read the answer: json: ";
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix;
    // the reader's own reason may follow it freely.
    EXPECT_EQ(errors[0].rfind(start, 0), 0u) << errors[0];
    EXPECT_EQ(errors[0].find('\n'), std::string::npos) << errors[0];
}

TEST_P(VekBadAnswerTest, WithAnEmptySlotIsReadOnlyWhereTheAnswerAlwaysIs) {
    const BadAnswer& a = GetParam();
    VekCallBack::Instance();
    SendMessage("UtilCallback", a.method, a.text);
    // A bad OnSave text with an empty slot leaves no log line, while the same case for OnLogin
    // leaves one.
    EXPECT_EQ(Errors().size(), a.readWithoutSlot ? 1u : 0u);
}

// 4294967296 is 2^32, one more than 32 bits can hold. A null or a number in place of a string is
// refused, although a missing member is accepted. A repeated member is an error too: neither "1"
// nor "2" wins.
INSTANTIATE_TEST_SUITE_P(
    Unreadable, VekBadAnswerTest,
    testing::Values(
        BadAnswer{"LoginNotJson", "OnLogin", "not json", true},
        BadAnswer{"LoginArray", "OnLogin", "[]", true},
        BadAnswer{"LoginEmpty", "OnLogin", "", true},
        BadAnswer{"RoleNameNumber", "SetRoleName", R"({"name": 5})", true},
        BadAnswer{"StartGameNumTooLarge", "OnStartGame", R"({"num": 4294967296, "language": "zh"})",
                  false},
        BadAnswer{"StartGameNumFraction", "OnStartGame", R"({"num": 1.5})", false},
        BadAnswer{"RankShowNull", "OnRankShow", R"({"name": null})", false},
        BadAnswer{"SaveStatusNumber", "OnSave", R"({"status": 1, "info": "ok"})", false},
        BadAnswer{"SaveFloatCut", "OnSaveFloat", R"({"status": "1")", false},
        BadAnswer{"SaveTrailing", "OnSave", R"({"status": "1"} {})", false},
        BadAnswer{"SaveStatusTwice", "OnSave", R"({"status": "1", "status": "2"})", false}),
    testing::PrintToStringParamName());

// The handler is called directly, once with the slot empty and once with it filled. That gives two
// log lines but only one slot call. The colon in the expected line is the full-width one, and the
// comparison is exact.
TEST_F(VekCallBackTest, SetRoleNameLogsItsTextWithOrWithoutASlot) {
    const std::string text = R"({"name": "a"})";
    VekCallBack& r = VekCallBack::Instance();
    r.SetRoleName(text);
    FillAll(r);
    r.SetRoleName(text);
    int lines = 0;
    for (const LogEntry& e : Log::Entries())
        lines += e.text == "json：" + text;
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(calls, std::vector<std::string>{"setRolename a"});
}

TEST(VekMessagesTest, ToStringIsTheRecordAsCompactJsonInFieldOrder) {
    SaveScoreVo save;
    save.status = "1";
    save.info = "ok";
    HeroNameVo hero;
    hero.name = "引号\"";
    const LoginVo login;
    const BaseVo base;
    // The rows hold references, so the records must be declared before the table and outlive it.
    // Calling through BaseVo also checks that each record's own ToString is reached. In the output
    // the quote is escaped while the Chinese characters stay as they are.
    struct Case {
        const BaseVo& vo;
        const char* json;
    };
    const Case cases[] = {
        {save, R"({"status":"1","info":"ok"})"},
        {hero, R"({"name":"引号\""})"},
        {login, "{}"},
        {base, "{}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.vo.ToString(), c.json);
}

}  // namespace
}  // namespace sv
