#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/core/log.h"
#include "platform/ui/font_atlas.h"

namespace {

// gtest prints a row type that has no PrintTo as its raw bytes, heap addresses included, and
// ctest copies that text into its test names, which then change from build to build. A test
// whose row prints that way fails its run until the row type prints its name.
class RowsPrintReadably : public testing::Environment {
  public:
    void SetUp() override {
        const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
        for (int i = 0; i < unit.total_test_suite_count(); ++i) {
            const testing::TestSuite& suite = *unit.GetTestSuite(i);
            for (int j = 0; j < suite.total_test_count(); ++j) {
                const testing::TestInfo& test = *suite.GetTestInfo(j);
                const char* row = test.value_param();
                if (test.should_run() && row && std::strstr(row, "-byte object <"))
                    ADD_FAILURE() << suite.name() << "." << test.name()
                                  << ": its row prints as raw bytes; give the row type a PrintTo";
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Suites run on machines without a display or a sound card: SDL's dummy drivers, unless
    // whoever runs them chose others.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new RowsPrintReadably);
    sv::Log::SetStderr(false);
    sv::FontAtlas::SetFontFolder(SV_TEST_FONT_FOLDER);
    const int status = RUN_ALL_TESTS();
    // CTest runs a whole executable as one test: a run that passed without one case that ran
    // to its end (every one skipped: no display, root's permissions) says so with 77, which it
    // counts as skipped rather than passed.
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    if (status == 0 && unit.skipped_test_count() > 0 && unit.successful_test_count() == 0)
        return 77;
    return status;
}
