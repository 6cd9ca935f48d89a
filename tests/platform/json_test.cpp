/*
 * Checks a JSON layer in both directions: text is parsed into JsonValue and read by member, index
 * or type, and records or a JsonObjectWriter are turned back into text. SV_JSON_RECORD names the
 * fields of the sample structs, and ToJson and FromJson work from that list. Refusals arrive as
 * JsonError; the tests run a failing call through ErrorOf, which checks the form of the message
 * and returns it for comparison. Many expected messages spell out the path to the bad value, so
 * changing their wording breaks these tests. No test leaves state behind for another, so the order
 * is free.
 */
#include "platform/io/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace records {

struct BaseVo {};
SV_JSON_RECORD(BaseVo)

struct LoginVo : BaseVo {};

// Derives from BaseVo but registers its own two fields, and those are what gets written. LoginVo
// above registers nothing and is still usable as a record with no fields, through its base.
struct SaveScoreVo : BaseVo {
    std::string status;
    std::string info;
};
SV_JSON_RECORD(SaveScoreVo, status, info)

struct StartGameVo {
    int num = 0;
    std::string language;
};
SV_JSON_RECORD(StartGameVo, num, language)

struct AllTypes {
    // The defaults are neither empty nor zero, apart from `b`, so a member that FromJson left
    // alone can be told from one it cleared.
    std::string s = "keep";
    int i = 7;
    float f = 0.5f;
    double d = 0.25;
    bool b = false;
};
SV_JSON_RECORD(AllTypes, s, i, f, d, b)

}  // namespace records

namespace {

using sv::JsonError;
using sv::JsonObjectWriter;
using sv::JsonValue;

// Runs `f`, expecting a JsonError whose message is one line starting "json: "; returns it.
template <class F>
std::string ErrorOf(F&& f) {
    // Another exception type is not caught here and fails the test through gtest. If nothing is
    // thrown, the failure is recorded and an empty string returned, so the caller carries on.
    try {
        f();
    } catch (const JsonError& e) {
        std::string m = e.what();
        // Searching backwards from position 0 can match at the very start and nowhere else, which
        // makes this a prefix test.
        EXPECT_EQ(m.rfind("json: ", 0), 0u) << m;
        EXPECT_EQ(m.find('\n'), std::string::npos) << m;
        JsonObjectWriter fitForTheLog;  // refuses text that is not UTF-8
        const std::string_view key[] = {"m"};
        fitForTheLog.Set(key, std::string_view(m));
        EXPECT_NO_THROW(fitForTheLog.Dump(-1)) << m;
        return m;
    }
    ADD_FAILURE() << "no JsonError";
    return {};
}

// The rows are uneven: one id has spaces around it, one row has a third column, "r1" appears
// twice, and one list is empty. Reading them must keep every one of these as written.
constexpr const char* kAdFile = R"({
  "DeviceID": "设备-01",
  "Banner": [["b1", " ca-app-pub-1/2 "]],
  "Reward": [["r1", "id-r1"], ["r2", "id-r2", "extra"], ["r1", "dup"]],
  "Interstitial": [["i1", "id-i1"]],
  "RewardedInterstitial": []
})";

// Some texts contain line breaks or broken UTF-8 near the error, so a message quoting them
// unchanged would fail ErrorOf's checks. The last one, 1e400, is well-formed JSON but too large
// for a double.
TEST(JsonParse, BadTextThrowsAOneLineJsonError) {
    for (const char* text : {"", "   ", "{", R"({"a":})", "nul", "[1,]", "{} {}", "\"\xff\"",
                             "{\"a\":1\n,\n\"b\"\n:}", "[1, \xff\xfe]", "[\xe4\xb8]", "1e400"}) {
        SCOPED_TRACE(text);
        ErrorOf([&] { JsonValue::Parse(text); });
    }
}

// Repeats `open` and then `close`, with nothing in between: Nested(2, "[", "]") is "[[]]". An
// empty `close` leaves the text unfinished.
std::string Nested(int depth, const std::string& open, const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

// What the parser would take silently, or could not write back, is refused.
TEST(JsonParse, AmbiguousDeepOrHugeTextsAreRefused) {
    using namespace std::string_literals;
    const std::string deep = "json: nested deeper than 256 levels";
    struct Case {
        std::string text;
        std::string expected;  // empty: accepted
    };
    // The opener {"a": is 5 characters long, so offset 256 * 5 lies just past the last one, and
    // replacing zero characters there inserts the innermost value. The NUL cases need the s
    // suffix, because a plain literal would end at the NUL. The unclosed 100000 levels report the
    // depth and not the missing brackets. One byte after kJsonMaxBytes - 1 spaces makes exactly
    // the largest size accepted.
    const Case cases[] = {
        {R"({"myScore":1000,"myScore":3})",
         R"(json: member "myScore" appears twice in one object)"},
        {R"({"a":{"b":1,"c":[{"b":2,"b":3}]}})", R"(json: member "b" appears twice in one object)"},
        {R"([{"a":1},{"a":2},{"a":{"a":3}}])", ""},
        {"{}\0{\"x\":1}"s, "json: a NUL byte at offset 2"},
        {"\"a\0b\""s, "json: a NUL byte at offset 2"},
        {Nested(256, "[", "]"), ""},
        {Nested(256, "{\"a\":", "}").replace(256 * 5, 0, "1"), ""},
        {Nested(257, "[", "]"), deep},
        {Nested(100000, "[", "]"), deep},
        {Nested(100000, "[", ""), deep},
        {Nested(257, "{\"a\":", "}").replace(257 * 5, 0, "1"), deep},
        {std::string(sv::kJsonMaxBytes - 1, ' ') + "1", ""},
        {std::string(sv::kJsonMaxBytes, ' ') + "1",
         "json: the text is 16777217 bytes, more than the 16777216 a document may hold"},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters because some of these texts run to 16 MiB.
        SCOPED_TRACE(c.text.substr(0, 40));
        if (c.expected.empty()) {
            const JsonValue doc = JsonValue::Parse(c.text);
            EXPECT_FALSE(doc.Dump().empty());  // and it can be written back
        } else {
            EXPECT_EQ(ErrorOf([&] { JsonValue::Parse(c.text); }), c.expected);
        }
    }
}

using Rows = std::vector<std::vector<std::string>>;

TEST(JsonQuery, AdUnitFileReadsAsListsOfRows) {
    JsonValue doc = JsonValue::Parse(kAdFile);
    EXPECT_EQ(doc["DeviceID"].textForm(), "设备-01");
    EXPECT_EQ(doc["Banner"].get<Rows>(), (Rows{{"b1", " ca-app-pub-1/2 "}}));
    EXPECT_EQ(doc["Reward"].get<Rows>(),
              (Rows{{"r1", "id-r1"}, {"r2", "id-r2", "extra"}, {"r1", "dup"}}));
    EXPECT_TRUE(doc["RewardedInterstitial"].get<Rows>().empty());
    // Keys come back in the order of the text, not sorted.
    EXPECT_EQ(doc.keys(), (std::vector<std::string>{"DeviceID", "Banner", "Reward", "Interstitial",
                                                    "RewardedInterstitial"}));
}

TEST(JsonQuery, WrongShapesNameWhereTheyFailed) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The path grows as the reader goes down: "Banner" for the list, [0] for the row, [1] for the
    // column. A failure thus names the exact cell and not just the member.
    const Case cases[] = {
        {R"({})", R"(json: "Banner" is missing)"},
        {R"({"Banner": "b1"})", R"(json: "Banner" is string, expected an array)"},
        {R"({"Banner": ["b1"]})", R"(json: "Banner"[0] is string, expected an array)"},
        {R"({"Banner": [["b1", 3]]})", R"(json: "Banner"[0][1] is number, expected a string)"},
        {R"([1])", R"(json: document is array, cannot read member "Banner")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonValue doc = JsonValue::Parse(c.text);
        EXPECT_EQ(ErrorOf([&] { doc["Banner"].get<Rows>(); }), c.expected);
    }
}

TEST(JsonWriter, PathsNestInFirstSetOrderAndAValueInTheWayBecomesAnObject) {
    JsonObjectWriter w;
    using Path = std::vector<std::string_view>;
    w.Set(Path{"frame"}, 3L);
    w.Set(Path{"panels", "b"}, true);
    w.Set(Path{"scene"}, std::string_view("Main"));
    w.Set(Path{"panels", "a"}, false);
    w.Set(Path{"frame"}, 4L);  // set again: keeps its place
    w.Set(Path{"x"}, 1.5);
    // "x" held 1.5 until this path had to pass through it. The number is replaced by an object,
    // which stays in the same place in the output.
    w.Set(Path{"x", "y"}, 2L);
    // The writer turns a NaN into null, whereas ToJson refuses one in a record.
    w.Set(Path{"nan"}, std::nan(""));
    const double xy[] = {0.5, -3.5};
    w.Set(Path{"at"}, std::span<const double>(xy));
    w.SetNull(Path{"none"});
    EXPECT_EQ(w.Dump(-1), R"({"frame":4,"panels":{"b":true,"a":false},"scene":"Main","x":{"y":2},)"
                          R"("nan":null,"at":[0.5,-3.5],"none":null})");
    EXPECT_EQ(w.Dump(1).substr(0, 32), "{\n \"frame\": 4,\n \"panels\": {\n  \"b");  // indented

    JsonObjectWriter bad;
    // Set accepts the bad byte without complaint and the error comes from Dump, so a caller has to
    // be ready for the exception there.
    bad.Set(Path{"s"}, std::string_view("\xff"));
    EXPECT_EQ(ErrorOf([&] { bad.Dump(-1); }), "json: text to write is not valid UTF-8");
}

TEST(JsonQuery, TextFormAndDumpAreCompactAndKeepMemberOrder) {
    JsonValue doc =
        JsonValue::Parse(R"({ "s": "a\"b", "n": 12, "o": { "z": 1, "a": [true, null] } })");
    // For a string, textForm gives the bare characters and Dump gives JSON with quotes and
    // escapes. For numbers and objects textForm gives the JSON text.
    EXPECT_EQ(doc["s"].textForm(), "a\"b");
    EXPECT_EQ(doc["s"].Dump(), R"("a\"b")");
    EXPECT_EQ(doc["n"].textForm(), "12");
    EXPECT_EQ(doc["o"].textForm(), R"({"z":1,"a":[true,null]})");
    EXPECT_EQ(doc.Dump(), R"({"s":"a\"b","n":12,"o":{"z":1,"a":[true,null]}})");
    const auto members = doc["o"].members();
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].first, "z");
    EXPECT_EQ(members[1].second.Dump(), "[true,null]");
    EXPECT_EQ(ErrorOf([&] { members[1].second.asInt(); }),
              R"(json: "o""a" is array, expected a number)");
}

TEST(JsonQuery, MembersOutliveTheParsedRoot) {
    // The parsed root is a temporary that is gone after this statement. `rows` has to keep alive
    // what it reads from, and also the path it came by, since the messages below still start with
    // "Reward".
    JsonValue rows = JsonValue::Parse(kAdFile)["Reward"];
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.at(1).at(0).asString(), "r2");
    EXPECT_EQ(ErrorOf([&] { rows.at(3); }), R"(json: "Reward"[3] is missing (the array has 3))");
    EXPECT_EQ(ErrorOf([&] { rows["x"]; }), R"(json: "Reward" is array, cannot read member "x")");
}

TEST(JsonQuery, AsIntAcceptsOnlyWhole32BitNumbers) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // The value decides, not the spelling: 3.0 is whole and is accepted, 1.5 is not. Both ends of
    // the 32-bit range pass, and one step beyond either is refused instead of wrapping round.
    // Strings, booleans and null are not converted.
    const Case cases[] = {
        {"5", true, 5},
        {"-5", true, -5},
        {"3.0", true, 3},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"1.5", false, 0},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"1e300", false, 0},
        {"\"5\"", false, 0},
        {"true", false, 0},
        {"null", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonValue v = JsonValue::Parse(c.text);
        if (c.ok) {
            EXPECT_EQ(v.asInt(), c.value);
        } else {
            ErrorOf([&] { v.asInt(); });
        }
    }
}

TEST(JsonQuery, TypedReadersNest) {
    JsonValue doc = JsonValue::Parse(R"({"list": ["a", "b"], "scores": [{"status": "1"}, {}]})");
    EXPECT_EQ(doc["list"].get<std::vector<std::string>>(), (std::vector<std::string>{"a", "b"}));
    auto scores = doc["scores"].get<std::vector<records::SaveScoreVo>>();
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[0].status, "1");
    // The second object is empty, so its record keeps the default, an empty string, and no error
    // is raised.
    EXPECT_EQ(scores[1].status, "");
    EXPECT_EQ(ErrorOf([&] { doc["list"].get<std::vector<int>>(); }),
              R"(json: "list"[0] is string, expected a number)");
}

TEST(JsonRecord, WritesFieldsInDeclarationOrder) {
    records::SaveScoreVo vo;
    vo.status = "1";
    vo.info = "ok";
    EXPECT_EQ(sv::ToJson(vo), R"({"status":"1","info":"ok"})");
    EXPECT_EQ(sv::ToJson(records::StartGameVo{3, "zh"}), R"({"num":3,"language":"zh"})");
}

TEST(JsonRecord, RecordsWithoutFieldsWriteAnEmptyObject) {
    EXPECT_EQ(sv::ToJson(records::BaseVo{}), "{}");
    EXPECT_EQ(sv::ToJson(records::LoginVo{}), "{}");
    // The call passes if it does not throw: a record without fields has to put up with a member it
    // does not know.
    sv::FromJson<records::LoginVo>(R"({"token": "x"})");
}

TEST(JsonRecord, RoundTripKeepsEveryValue) {
    records::AllTypes in;
    in.s = "引号\" 反斜杠\\ 换行\n 制表\t";
    // Written as a subtraction because 2147483648 on its own does not fit an int.
    in.i = -2147483647 - 1;
    in.f = 0.1f;
    in.d = 1e-300;
    in.b = true;
    const std::string text = sv::ToJson(in);
    // The line break inside `s` must be written as an escape, so the whole record stays on one
    // line.
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    records::AllTypes out = sv::FromJson<records::AllTypes>(text);
    EXPECT_EQ(out.s, in.s);
    EXPECT_EQ(out.i, in.i);
    EXPECT_EQ(out.f, in.f);
    EXPECT_EQ(out.d, in.d);
    EXPECT_EQ(out.b, in.b);
    EXPECT_EQ(sv::ToJson(out), text);
}

// Numbers are written in their shortest form; a negative zero keeps its sign.
TEST(JsonRecord, NumbersReadBackAsTheSameNumbers) {
    for (double d : {-0.0, 0.0, 5.0, -1e-300, 1e21, 0.1}) {
        records::AllTypes vo;
        vo.d = d;
        // For -1e-300 the cast underflows to a negative zero, so that case tests the sign of a
        // float zero as well.
        vo.f = static_cast<float>(d);
        const auto back = sv::FromJson<records::AllTypes>(sv::ToJson(vo));
        EXPECT_EQ(back.d, d) << sv::ToJson(vo);
        // Needed beside the equality check, because -0.0 == 0.0 is true and a lost sign would go
        // unnoticed.
        EXPECT_EQ(std::signbit(back.d), std::signbit(d)) << sv::ToJson(vo);
        EXPECT_EQ(std::signbit(back.f), std::signbit(vo.f)) << sv::ToJson(vo);
    }
}

TEST(JsonRecord, MissingMembersKeepDefaultsAndUnknownOnesAreIgnored) {
    auto vo = sv::FromJson<records::AllTypes>(R"({"i": 9, "unknown": [1, 2]})");
    EXPECT_EQ(vo.s, "keep");
    EXPECT_EQ(vo.i, 9);
    EXPECT_EQ(vo.f, 0.5f);
    EXPECT_EQ(vo.d, 0.25);
    EXPECT_FALSE(vo.b);
    auto save = sv::FromJson<records::SaveScoreVo>(R"({"status": "1", "info": "ok"})");
    EXPECT_EQ(save.status, "1");
    EXPECT_EQ(save.info, "ok");
}

TEST(JsonRecord, BadTextOrWrongMemberTypesThrow) {
    struct Case {
        const char* text;
        const char* expected;  // empty: any one-line JsonError
    };
    const Case cases[] = {
        {"not json", ""},
        {"", ""},
        {"[]", "json: document is array, expected an object"},
        {"\"s\"", "json: document is string, expected an object"},
        {"null", "json: document is null, expected an object"},
        {R"({"status": 1})", R"(json: "status" is number, expected a string)"},
        {R"({"info": null})", R"(json: "info" is null, expected a string)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string m = ErrorOf([&] { sv::FromJson<records::SaveScoreVo>(c.text); });
        if (*c.expected) {
            EXPECT_EQ(m, c.expected);
        }
    }
    // 4294967296 is 2 to the 32nd, which would turn into 0 if cut to 32 bits, so it has to be
    // refused instead.
    ErrorOf([] { sv::FromJson<records::StartGameVo>(R"({"num": 4294967296})"); });
    // It would read as an infinity, which the record could not write back.
    EXPECT_EQ(ErrorOf([] { sv::FromJson<records::AllTypes>(R"({"f": -1e39})"); }),
              R"(json: "f" is -1e+39, beyond a float's range)");
    // A value just under the largest float is still in range and rounds to that maximum, so the
    // range check must not turn it away.
    EXPECT_EQ(sv::FromJson<records::AllTypes>(R"({"f": 3.4028234e38})").f,
              std::numeric_limits<float>::max());
    ErrorOf([] { sv::FromJson<records::AllTypes>(R"({"b": 1})"); });
}

// JSON has no text for these; writing null would read back as a type error later.
TEST(JsonRecord, NonFiniteNumbersAreRefusedWhenWriting) {
    for (float f : {std::numeric_limits<float>::infinity(), std::nanf("")}) {
        records::AllTypes vo;
        vo.f = f;
        EXPECT_EQ(ErrorOf([&] { sv::ToJson(vo); }), R"(json: field "f" is not a finite number)");
    }
}

TEST(JsonRecord, InvalidUtf8IsRefusedWhenWriting) {
    records::SaveScoreVo vo;
    vo.info = "\xff\xfe";
    // A record's error names the field at fault, where the JsonObjectWriter message for the same
    // problem does not say which value it was.
    EXPECT_EQ(ErrorOf([&] { sv::ToJson(vo); }), R"(json: field "info" is not valid UTF-8)");
}

}  // namespace
