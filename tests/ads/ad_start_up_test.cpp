// Start-up of the ad service: the order of its log lines, the platform it attaches, and a
// boot that goes on without adverts when the file or the platform cannot be had.

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/google_ad_base.h"
#include "ads/google_manager.h"
#include "ads_fixture.h"
#include "platform/core/first_frame.h"

namespace sv::test {
namespace {

// An ad-unit file with `rows[k]` distinct units in the list of kind k.
std::string GeneratedAdFile(const std::array<int, 4>& rows) {
    std::string text = R"({"DeviceID": "d")";
    for (int type = 0; type < 4; ++type) {
        const std::string list = AdTypeName(static_cast<AdType>(type));
        text += ", \"" + list + "\": [";
        for (int i = 0; i < rows[type]; ++i)
            text += std::string(i ? ", " : "") + "[\"" + list + std::to_string(i) + "\", \"sim/" +
                    list + std::to_string(i) + "\"]";
        text += "]";
    }
    return text + "}";
}

class StartUp : public AdsFixture {
  protected:
    void Init(int index, bool isTest = false) {
        AdManager::Instance().Init(
            index, isTest,
            [this] {
                ++finished;
                linesAtFinish = Lines().size();
            },
            [this] { ++failed; });
    }
    int finished = 0, failed = 0;
    size_t linesAtFinish = 0;
};

TEST_F(StartUp, GoogleLogsTheFileThePlatformAndTheNewKeysThenFinishesOnce) {
    WriteAdFile(kAdFile);
    Init(0);
    EXPECT_EQ(finished, 0);  // returns at once
    RunFor(2);
    const std::vector<std::string> lines = Lines();
    const std::vector<std::string> expected = {"json内容：" + kAdFile,
                                               "1类型：Google",
                                               "新加载Key=b1",
                                               "谷歌Banner广告初始化成功:b1",
                                               "新加载Key=r1",
                                               "新加载Key=r2",
                                               "新加载Key=i1",
                                               "新加载Key=ri1",
                                               "谷歌插页激励广告初始化成功：ri1"};
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(linesAtFinish, expected.size());
    EXPECT_NE(std::dynamic_pointer_cast<GoogleManager>(AdManager::Instance().iad), nullptr);
}

TEST_F(StartUp, KeepsThePlatformAndTestModeAndAttachesOnlyGoogle) {
    struct Case {
        int index;
        bool isTest;
        const char* line;
        bool attaches;
    };
    const Case cases[] = {
        {0, true, "1类型：Google", true},  {1, false, "1类型：TouTiao", false},
        {-1, false, "1类型：Null", false}, {2, false, "1类型：Count", false},
        {7, true, "1类型：7", false},
    };
    WriteAdFile(kAdFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        AdManager& ads = AdManager::Instance();
        ads.iad.reset();
        finished = 0;
        Init(c.index, c.isTest);
        RunFor(0.1);
        EXPECT_TRUE(Log::Contains(c.line));
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(static_cast<int>(ads.platformType), c.index);
        EXPECT_EQ(ads.isTest, c.isTest);
        auto google = std::dynamic_pointer_cast<GoogleManager>(ads.iad);
        EXPECT_EQ(google != nullptr, c.attaches);
        if (google) {
            EXPECT_TRUE(google->isTest);
        }
        if (!c.attaches) {
            Log::Clear();
            ads.ShowAdBanner("b1", BannerPosition::Top, {});
            EXPECT_EQ(Lines(), std::vector<std::string>{"平台对象为空"});
        }
    }
}

TEST_F(StartUp, RequestsWhileTheFileIsFetchedDoNothingAndAreNotReplayed) {
    WriteAdFile(kAdFile);
    Init(0);
    AdManager::Instance().ShowAdBanner("b1", BannerPosition::Top, {});
    EXPECT_TRUE(Log::Contains("平台对象为空"));
    RunFor(2);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(adsdk::Simulation::visibleBanner());
}

// In a window the platform attaches once the first frame is on screen: the boot goes on at
// once, a banner asked for meanwhile (the last one, unless hidden since) shows as it attaches,
// and a file the platform cannot be built from still fails the start-up at once.
TEST_F(StartUp, InAWindowThePlatformAttachesAfterTheFirstFrameWithTheBannerAskedForMeanwhile) {
    struct Case {
        const char* name;
        bool hidden;  // the banner was hidden again before the first frame
    };
    for (const Case c : {Case{"asked", false}, Case{"asked and hidden", true}}) {
        SCOPED_TRACE(c.name);
        ResetAdService();
        finished = failed = 0;
        WriteAdFile(kAdFile);
        FirstFrame::Awaited();
        Init(0);
        RunFor(0.1);
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(AdManager::Instance().iad, nullptr);
        Log::Clear();
        AdManager::Instance().ShowAdBanner("b1", BannerPosition::Top, {});
        if (c.hidden) AdManager::Instance().HideAdBanner();
        EXPECT_FALSE(Log::Contains("平台对象为空"));
        FirstFrame::Shown();
        ASSERT_NE(AdManager::Instance().iad, nullptr);
        RunFor(2);
        EXPECT_EQ(adsdk::Simulation::visibleBanner().has_value(), !c.hidden);
        AdManager::Instance().HideAdBanner();
        Runtime::Reset();
    }

    ResetAdService();
    finished = failed = 0;
    WriteAdFile(R"({"DeviceID": "d", "Banner": [], "Reward": [["r1"]]})");
    FirstFrame::Awaited();
    Init(0);
    RunFor(0.1);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(failed, 1);
    FirstFrame::Shown();
    EXPECT_EQ(AdManager::Instance().iad, nullptr);
}

// The file cannot be read or parsed, or the platform cannot be built from it: one line names
// the file and the problem, no platform is attached, and the failure action runs instead.
TEST_F(StartUp, WithoutAFileOrAPlatformItSaysWhyOnceAndGoesOn) {
    struct Case {
        const char* name;
        std::optional<std::string> file;
        std::string problem;  // its start, when the problem's own text is logged first
        bool loggedFirst;
    };
    const Case cases[] = {
        {"missing file", std::nullopt, "cannot read " + AdFilePath() + ": No such file", true},
        {"not JSON", "{\"DeviceID\": \"d\",", "json: ", true},
        {"missing member", R"({"DeviceID": "d", "Banner": [["b1", "x"]], "Reward": [["r1", "y"]]})",
         "json: \"Interstitial\" is missing", false},
        {"row without id", R"({"DeviceID": "d", "Banner": [], "Reward": [["r1"]]})",
         "ad-unit file: a \"Reward\" row holds only the key \"r1\", no unit id", false},
        {"empty row", R"({"DeviceID": "d", "Banner": [["b1", "x"], []]})",
         "ad-unit file: an empty \"Banner\" row", false},
        {"no device", R"({"Banner": []})", "json: \"DeviceID\" is missing", false},
        {"one unit too many", GeneratedAdFile({257, 0, 0, 0}),
         "ad-unit file: 257 unit rows (Banner 257, Reward 0, Interstitial 0, "
         "RewardedInterstitial 0), more than the 256 a game may list",
         false},
        {"too many in all", GeneratedAdFile({64, 64, 64, 65}),
         "ad-unit file: 257 unit rows (Banner 64, Reward 64, Interstitial 64, "
         "RewardedInterstitial 65), more than the 256 a game may list",
         false},
        {"ten thousand units", GeneratedAdFile({10000, 0, 0, 0}), "ad-unit file: 10000 unit rows",
         false},
    };
    const std::string start = "ads: cannot start from " + AdFilePath() + ": ";
    const std::string end = "; no adverts this run";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Clear();
        finished = failed = 0;
        std::filesystem::remove(AdFilePath());
        if (c.file) WriteAdFile(*c.file);
        Init(0);
        RunFor(2);  // also the loads a half-built manager had started
        EXPECT_EQ(finished, 0);
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(AdManager::Instance().iad, nullptr);
        const std::vector<LogEntry>& log = Log::Entries();
        int lines = 0;
        for (const LogEntry& e : log)
            lines += e.text.rfind(start, 0) == 0;
        EXPECT_EQ(lines, 1);
        auto line = std::find_if(log.begin(), log.end(),
                                 [&](const LogEntry& e) { return e.text.rfind(start, 0) == 0; });
        ASSERT_NE(line, log.end());
        const std::string problem =
            line->text.substr(start.size(), line->text.size() - start.size() - end.size());
        EXPECT_EQ(line->text, start + problem + end);
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
        if (c.loggedFirst) {
            ASSERT_NE(line, log.begin());
            EXPECT_EQ((line - 1)->text, problem);
        }
    }
}

// Up to the limit every row is a unit, and the units of a kind share one key-to-id table.
TEST_F(StartUp, AFileAtTheUnitLimitStartsWithOneSharedTablePerKind) {
    static_assert(GoogleManager::kMaxUnitRows == 256);
    WriteAdFile(GeneratedAdFile({100, 100, 50, 6}));
    Init(0);
    RunFor(0.1);
    ASSERT_EQ(finished, 1);
    const auto google = std::dynamic_pointer_cast<GoogleManager>(AdManager::Instance().iad);
    ASSERT_NE(google, nullptr);
    EXPECT_EQ(google->UnitStates().size(), 256u);
    for (const GoogleManager::UnitTable* table :
         {&google->dict_Banner, &google->dict_Reward, &google->dict_Interstitial,
          &google->dict_RewardedInterstitial}) {
        const auto& first = dynamic_cast<const GoogleAdBase&>(*table->front().second);
        EXPECT_EQ(first.dictID->size(), table->size());
        for (const auto& [key, unit] : *table) {
            const auto& base = dynamic_cast<const GoogleAdBase&>(*unit);
            EXPECT_EQ(base.dictID, first.dictID) << key;
            EXPECT_EQ(base.dictID->at(key), "sim/" + key);
        }
    }
}

TEST_F(StartUp, AFailureWithoutAFailureActionIsOnlyLogged) {
    AdManager::Instance().Init(0, false, [this] { ++finished; });
    RunFor(0.1);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(Log::Entries().back().text.rfind("ads: cannot start from ", 0), 0u);
}

}  // namespace
}  // namespace sv::test
