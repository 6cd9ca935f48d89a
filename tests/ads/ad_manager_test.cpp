// The ad service facade: refusal without a platform, and unchanged forwarding once attached.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "platform/core/log.h"

namespace sv {
namespace {

// The line the facade logs when it refuses for want of a platform. It is compared as a whole, so
// it must match the facade's own text exactly.
constexpr const char* kNoPlatform = "平台对象为空";

// The defaulted equality compares all four fields, so one comparison checks operation, key,
// position and the presence of a callback. A pos of -1 means the operation takes no position; it
// cannot be mistaken for Top (0) or Bottom (1).
struct Call {
    std::string op, key;
    int pos = -1;
    bool hasCallback = false;
    bool operator==(const Call&) const = default;
};

// Records every request; calls each callback it is given so a test can see it arrives intact.
class RecordingAdManager final : public IAdManager {
  public:
    std::vector<Call> calls;
    // Runs parallel to calls: Record adds one entry to both, even for an empty callback, so
    // callbacks[0] belongs to calls[0]. The callbacks are only kept here; the test runs them
    // itself.
    std::vector<AdStateCallback> callbacks;

    void ShowBanner(const std::string& key, BannerPosition pos, AdStateCallback cb) override {
        Record("ShowBanner", key, static_cast<int>(pos), std::move(cb));
    }
    void HideBanner() override { Record("HideBanner", "", -1, {}); }
    void ShowReward(const std::string& key, AdStateCallback cb) override {
        Record("ShowReward", key, -1, std::move(cb));
    }
    void HideReward() override { Record("HideReward", "", -1, {}); }
    void ShowInterstitial(const std::string& key, AdStateCallback cb) override {
        Record("ShowInterstitial", key, -1, std::move(cb));
    }
    void HideInterstitial() override { Record("HideInterstitial", "", -1, {}); }
    void ShowRewardedInterstitial(const std::string& key, AdStateCallback cb) override {
        Record("ShowRewardedInterstitial", key, -1, std::move(cb));
    }
    void HideRewardedInterstitial() override { Record("HideRewardedInterstitial", "", -1, {}); }

  private:
    void Record(std::string op, std::string key, int pos, AdStateCallback cb) {
        // The presence of cb is read before the next line moves it away; in the other order
        // hasCallback would describe a moved-from object.
        calls.push_back({std::move(op), std::move(key), pos, static_cast<bool>(cb)});
        callbacks.push_back(std::move(cb));
    }
};

// Every facade operation, driven the same way, with the log lines it writes without a platform.
struct Operation {
    const char* name;
    // A plain function pointer, so the table's lambdas must not capture; the manager and the
    // callback reach them as arguments. The hide operations ignore the callback.
    void (*run)(AdManager&, AdStateCallback);
    bool logsWithoutPlatform;
    // What the platform must receive from one run with a callback given. For example, the bottom
    // banner expects "ShowBanner", "b1", position 1 and a callback present.
    Call forwarded;
    // The printed name becomes the end of the test's name, so it must be unique in the table and
    // hold only letters, digits and underscores.
    friend void PrintTo(const Operation& c, std::ostream* os) { *os << c.name; }
};

const Operation kOperations[] = {
    {"ShowAdBanner",
     [](AdManager& m, AdStateCallback cb) { m.ShowAdBanner("b1", BannerPosition::Top, cb); },
     true,
     {"ShowBanner", "b1", 0, true}},
    {"ShowAdBannerBottom",
     [](AdManager& m, AdStateCallback cb) { m.ShowAdBanner("b1", BannerPosition::Bottom, cb); },
     true,
     {"ShowBanner", "b1", 1, true}},
    {"HideAdBanner",
     [](AdManager& m, AdStateCallback) { m.HideAdBanner(); },
     false,
     {"HideBanner", "", -1, false}},
    {"ShowAdReward",
     [](AdManager& m, AdStateCallback cb) { m.ShowAdReward("r1", cb); },
     false,
     {"ShowReward", "r1", -1, true}},
    {"HideAdReward",
     [](AdManager& m, AdStateCallback) { m.HideAdReward(); },
     false,
     {"HideReward", "", -1, false}},
    {"ShowAdInterstitial",
     [](AdManager& m, AdStateCallback cb) { m.ShowAdInterstitial("i1", cb); },
     false,
     {"ShowInterstitial", "i1", -1, true}},
    {"HideAdInterstitial",
     [](AdManager& m, AdStateCallback) { m.HideAdInterstitial(); },
     false,
     {"HideInterstitial", "", -1, false}},
    {"ShowRewardedInterstitial",
     [](AdManager& m, AdStateCallback cb) { m.ShowRewardedInterstitial("ri9", cb); },
     true,
     {"ShowRewardedInterstitial", "ri9", -1, true}},
    // A key the platform does not hold still goes through unchanged.
    {"ShowAdRewardUnknownKey",
     [](AdManager& m, AdStateCallback cb) { m.ShowAdReward("no-such-unit", cb); },
     false,
     {"ShowReward", "no-such-unit", -1, true}},
};

class AdManagerTest : public ::testing::TestWithParam<Operation> {
  protected:
    void SetUp() override {
        // The facade is one object for the whole process, so a platform attached by an earlier
        // test would still be there without this.
        AdManager::Instance().iad.reset();
        Log::Clear();
    }
    void TearDown() override { AdManager::Instance().iad.reset(); }
};

TEST_P(AdManagerTest, WithoutPlatformDoesNothingAndNeverCallsBack) {
    const Operation& op = GetParam();
    int called = 0;
    op.run(AdManager::Instance(), [&](AdState) { ++called; });
    // The second run has no callback, to show that the refusal copes with an empty one. It is also
    // why two log lines are expected below.
    op.run(AdManager::Instance(), {});
    EXPECT_EQ(called, 0);
    std::vector<std::string> lines;
    for (const LogEntry& e : Log::Entries())
        lines.push_back(e.text);
    // In the other branch lines.front() is evaluated only when the expectation fails, and then
    // there is at least one line.
    if (op.logsWithoutPlatform)
        EXPECT_EQ(lines, (std::vector<std::string>{kNoPlatform, kNoPlatform}));
    else
        EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_P(AdManagerTest, WithPlatformForwardsTheRequestUnchanged) {
    const Operation& op = GetParam();
    auto platform = std::make_shared<RecordingAdManager>();
    AdManager::Instance().iad = platform;
    std::vector<AdState> seen;
    op.run(AdManager::Instance(), [&](AdState s) { seen.push_back(s); });
    ASSERT_EQ(platform->calls, std::vector<Call>{op.forwarded});
    if (op.forwarded.hasCallback) {
        // Index 0 exists because the assertion above stops the test unless exactly one call was
        // recorded. Running the stored callback must reach the lambda given to the facade, which
        // shows in seen.
        platform->callbacks[0](AdState::AdSucceed);
        EXPECT_EQ(seen, std::vector<AdState>{AdState::AdSucceed});
    }
    EXPECT_TRUE(Log::Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Operations, AdManagerTest, ::testing::ValuesIn(kOperations),
                         ::testing::PrintToStringParamName());

// Checks the starting values on the shared object, so a test that runs earlier in the same process
// must put iad, platformType and isTest back.
TEST(AdManagerInstance, IsOneObjectWithGoogleAndNoPlatformAtFirst) {
    AdManager& a = AdManager::Instance();
    AdManager& b = AdManager::Instance();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.platformType, PlatformType::Google);
    EXPECT_FALSE(a.isTest);
    EXPECT_EQ(a.iad, nullptr);
}

// A result of true means the request is refused: with no platform the check logs and returns true,
// with one it returns false and logs nothing. The first half relies on iad being empty on entry.
TEST(AdManagerInstance, CheackAdConditionRefusesOnlyWithoutPlatform) {
    AdManager& m = AdManager::Instance();
    Log::Clear();
    EXPECT_TRUE(m.CheackAdCondition());
    EXPECT_TRUE(Log::Contains(kNoPlatform));
    m.iad = std::make_shared<RecordingAdManager>();
    Log::Clear();
    EXPECT_FALSE(m.CheackAdCondition());
    EXPECT_TRUE(Log::Entries().empty());
    // A plain TEST has no TearDown of its own here, so the recorder would stay attached for
    // whatever runs next.
    m.iad.reset();
}

// These numbers are relied on as plain integers: the four advert kinds run from 0 to 3, which
// makes Count 4 and leaves -1 for Null, and the forwarded banner positions above are written as 0
// and 1.
TEST(AdVocabulary, ValuesMatchTheAdUnitFileAndTheSdk) {
    EXPECT_EQ(static_cast<int>(AdType::Null), -1);
    EXPECT_EQ(static_cast<int>(AdType::RewardedInterstitial), 3);
    EXPECT_EQ(static_cast<int>(AdType::Count), 4);
    EXPECT_EQ(static_cast<int>(AdState::NoNetwork), 0);
    EXPECT_EQ(static_cast<int>(AdState::AdExit), 5);
    EXPECT_EQ(static_cast<int>(PlatformType::TouTiao), 1);
    EXPECT_EQ(static_cast<int>(BannerPosition::Top), 0);
    EXPECT_EQ(static_cast<int>(BannerPosition::Bottom), 1);
}

}  // namespace
}  // namespace sv
