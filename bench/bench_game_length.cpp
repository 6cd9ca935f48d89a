// How long a game lasts: the seeded game of "Main" played to its game over, once without any
// input (the ship stands where it starts) and once flown by the autoplay bot (a stand-in for a
// skilled player: it dodges bullets and rams, shoots what falls and takes pickups), over five
// seeds each, in simulated seconds. The difficulty is tuned on these figures: a game without
// input should last about a minute, a skilled player's three to five.
//
//   bench_game_length [--seeds N] [--json]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "bench/support/game_setup.h"
#include "content/autoplay.h"
#include "game/game_manager.h"
#include "platform/app/frame.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
// A game still going after this long counts as this long (the bot may outlast any tuning).
constexpr int kLongest = 20 * 60 * 60;

// Seconds from the first frame to the death check's game over.
double Length(uint64_t seed, bool bot) {
    sv::Runtime::Reset();
    sv::Random::Seed(seed);
    sv::content::ResetAutoplay();
    sv::SceneManager::LoadSceneNow("Main");
    int frame = 1;
    for (; frame <= kLongest; ++frame) {
        if (bot) sv::content::AutoplayStep();
        sv::RunFrame(kDt);
        const sv::GameManager* gm = sv::GameManager::_instance.get();
        if (gm && gm->isDie) break;
    }
    return frame * kDt;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Print(const char* name, const std::vector<double>& lengths, bool json, bool last) {
    if (json) {
        std::printf("\"%s\": {\"median\": %.1f, \"games\": [", name, Median(lengths));
        for (size_t i = 0; i < lengths.size(); ++i)
            std::printf("%s%.1f", i ? ", " : "", lengths[i]);
        std::printf("]}%s", last ? "" : ", ");
        return;
    }
    std::printf("  %-10s median %6.1f s   games:", name, Median(lengths));
    for (double l : lengths)
        std::printf(" %.1f", l);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    int seeds = 5;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seeds") == 0 && i + 1 < argc)
            seeds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--json") == 0)
            json = true;
    }
    sv::bench::SetUpGame("/tmp/skyvolley-bench-game-length-prefs.json");

    std::vector<double> idle, bot;
    // The games without input first: the bot's finger may still be down when its game ends.
    for (int s = 1; s <= seeds; ++s)
        idle.push_back(Length(s, false));
    for (int s = 1; s <= seeds; ++s)
        bot.push_back(Length(s, true));
    sv::Runtime::Reset();
    if (json) {
        std::printf("{");
        Print("noInput", idle, true, false);
        Print("bot", bot, true, true);
        std::printf("}\n");
    } else {
        std::printf("game length to the game over, seeds 1-%d (simulated seconds)\n", seeds);
        Print("no input", idle, false, false);
        Print("bot", bot, false, true);
    }
    return 0;
}
