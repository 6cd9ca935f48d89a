// The ad-unit file loader: the fetch and its log lines, what a failure leaves, the queries,
// and the scene-object singleton it is reached through.

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ads/ad_data.h"
#include "ads/coroutines_manager.h"
#include "ads_fixture.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/io/assets.h"

namespace sv::test {
namespace {

// Drives the ad-unit loader through its one instance: a test puts a file, a folder or nothing at
// the loader's path, fetches, and then checks the callbacks, the log and the parsed data. Fetch
// leaves its outcome in two members, a count of completions and the last failure text. GoogleTest
// builds a new fixture for each test, so both start empty there, but a test that fetches in a loop
// must reset the failure and clear the log itself. The singleton tests at the end use AdsFixture
// directly and find, make or destroy the scene objects by name.
class Loader : public AdsFixture {
  protected:
    // Starts the fetch, runs a few frames, and notes what was called back.
    void Fetch() {
        LoadJsonFile::Instance().InitJson(
            "AndroidAdID", [this] { ++finished; },
            [this](const std::string& problem) { failure = problem; });
        RunFor(0.1);
    }
    // A count and not a flag, so that a completion run twice shows as 2.
    int finished = 0;
    std::optional<std::string> failure;
};

TEST_F(Loader, LogsTheWholeTextThenRunsTheCompletionOnce) {
    // The added newline shows that the log carries the file's text as it is: a trimmed or
    // re-serialised copy would lack it.
    const std::string text = kAdFile + "\n";
    WriteAdFile(text);
    Fetch();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(failure);
    EXPECT_EQ(Lines(), std::vector<std::string>{"json内容：" + text});
    EXPECT_EQ(LoadJsonFile::Instance().GetStrByKey("DeviceID"), "device-1");
}

TEST_F(Loader, AFileThatCannotBeReadOrParsedLogsWhyAndNeverCompletes) {
    struct Case {
        const char* name;
        std::optional<std::string> file;
        std::string problemStart;
    };
    // The last file begins with a complete value, so it fails only if the parser also looks at
    // what follows the first {}.
    const Case cases[] = {
        {"missing", std::nullopt, "cannot read " + AdFilePath() + ": "},
        {"not JSON", "{\"DeviceID\": ", "json: "},
        {"two values", "{} {}", "json: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Clear();
        failure.reset();
        // remove returns false for a path that does not exist instead of throwing, so the first
        // case gets past it too.
        std::filesystem::remove(AdFilePath());
        if (c.file) WriteAdFile(*c.file);
        Fetch();
        // Never reset between cases, so this holds for all the fetches made so far.
        EXPECT_EQ(finished, 0);
        ASSERT_TRUE(failure);
        // rfind starting at 0 can match only at the very beginning, which makes this a prefix
        // test.
        EXPECT_EQ(failure->rfind(c.problemStart, 0), 0u) << *failure;
        EXPECT_EQ(failure->find('\n'), std::string::npos);
        EXPECT_EQ(Lines(), std::vector<std::string>{*failure});
        // For "{} {}" this also shows that the first value, an object by itself, is not kept.
        EXPECT_FALSE(LoadJsonFile::Instance().jsonData.isObject());
    }
}

// What sits where the file should be is looked at before anything is read: a folder (which
// once read as a file of nonsense) or a file far larger than any ad-unit file.
TEST_F(Loader, AFolderOrAnOversizedFileInItsPlaceIsRefusedByName) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        std::string reason;
    };
    const Case cases[] = {
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); },
         "Is a directory"},
        {"oversized",
         [](const std::string& p) {
             // resize_file needs an existing file, so an empty one is made first and then
             // stretched to one byte over the limit, the smallest size that must be refused.
             std::ofstream(p).close();
             std::filesystem::resize_file(p, Assets::kMaxFetchBytes + 1);
         },
         "too large (" + std::to_string(Assets::kMaxFetchBytes + 1) + " bytes; the limit is " +
             std::to_string(Assets::kMaxFetchBytes) + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Clear();
        failure.reset();
        std::filesystem::remove(AdFilePath());
        c.make(AdFilePath());
        Fetch();
        EXPECT_EQ(finished, 0);
        ASSERT_TRUE(failure);
        EXPECT_EQ(*failure, "cannot read " + AdFilePath() + ": " + c.reason);
        EXPECT_EQ(Lines(), std::vector<std::string>{*failure});
        // Clears up after the last case as well; remove also deletes an empty folder.
        std::filesystem::remove(AdFilePath());
    }
}

TEST_F(Loader, QueriesReadMembersAndNameTheOneThatIsMissingOrMisshapen) {
    LoadAdFile(R"({"DeviceID": 42, "Banner": [["b1", "x"]], "Pair": {"key": "k", "value": "v"},
                   "Pairs": [{"key": "a"}], "Keys": ["b1", "b2"]})");
    const LoadJsonFile& loader = LoadJsonFile::Instance();
    // The member is a number in the file, and the query gives it back as text.
    EXPECT_EQ(loader.GetStrByKey("DeviceID"), "42");
    EXPECT_EQ(loader.GetObjectsByKeys<std::string>("Banner"),
              (std::vector<std::vector<std::string>>{{"b1", "x"}}));
    EXPECT_EQ(loader.GetObjectByKey<AdData>("Pair").value, "v");
    // This entry has no "value" member, and reading it still succeeds.
    EXPECT_EQ(loader.GetObjectsByKey<AdData>("Pairs").at(0).key, "a");
    EXPECT_EQ(loader.GetObjectsByKey<std::string>("Keys"), (std::vector<std::string>{"b1", "b2"}));
    try {
        loader.GetObjectsByKeys<std::string>("Keys");
        ADD_FAILURE() << "a list of strings read as rows";
    } catch (const JsonError& e) {
        EXPECT_STREQ(e.what(), "json: \"Keys\"[0] is string, expected an array");
    }
    EXPECT_THROW(loader.GetStrByKey("Interstitial"), JsonError);
}

TEST_F(Loader, IsOneObjectThatSurvivesSceneLoads) {
    if (!SceneManager::Exists("AdsTestScene"))
        SceneManager::Register("AdsTestScene", {{}, [](Scene&) {}});
    LoadAdFile();
    // Kept across the scene load, so that comparing addresses afterwards tells the same object
    // from a new one.
    LoadJsonFile& first = LoadJsonFile::Instance();
    EXPECT_EQ(&first.gameObject(), GameObject::Find("LoadJsonFile"));
    SceneManager::LoadScene("AdsTestScene");
    RunFor(0.1);
    EXPECT_EQ(&LoadJsonFile::Instance(), &first);
    EXPECT_EQ(first.GetStrByKey("DeviceID"), "device-1");
}

// --- the singleton base, for both of its users ---

using SingletonMonoTest = AdsFixture;

TEST_F(SingletonMonoTest, TakesTheComponentOfAnObjectOfItsNamePlacedByHand) {
    GameObject& placed = GameObject::Create("CoroutinesManager");
    GameObject::Create("LoadJsonFile");  // a name without the component
    placed.SetActive(false);
    CoroutinesManager& made = CoroutinesManager::Instance();  // the inactive one is not found
    EXPECT_NE(&made.gameObject(), &placed);
    placed.SetActive(true);
    CoroutinesManager& newest = placed.AddComponent<CoroutinesManager>();
    EXPECT_EQ(&CoroutinesManager::Instance(), &newest);  // the newest instance wins
    // The bare object created above is found by its name, and the missing component raises an
    // error; none is added to it.
    EXPECT_THROW(LoadJsonFile::Instance(), NullRefError);
}

TEST_F(SingletonMonoTest, AnInstanceWhoseObjectWasDestroyedCountsAsEmpty) {
    LoadAdFile();
    Destroy(LoadJsonFile::Instance().gameObject());
    RunFor(0.1);
    EXPECT_EQ(GameObject::Find("LoadJsonFile"), nullptr);
    LoadJsonFile& second = LoadJsonFile::Instance();
    EXPECT_EQ(&second.gameObject(), GameObject::Find("LoadJsonFile"));
    // The replacement starts without the first one's data, so a new fetch is needed before any
    // query.
    EXPECT_FALSE(second.jsonData.isObject());
}

}  // namespace
}  // namespace sv::test
