#include "content/autoplay.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "game/game_count.h"
#include "game/rules.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace sv::content {
namespace {

// Threats and their weight: a bullet or a ram costs more than a miss.
struct Threat {
    std::string_view tag;
    float weight;
    float reach;  // half-width of the column it endangers
};
constexpr Threat kThreats[] = {{GameCount::ZD, 3.0f, 0.7f},
                               {GameCount::enemy, 1.0f, 0.9f},
                               {GameCount::bigEnemy, 2.0f, 1.0f},
                               {GameCount::bigboss, 2.0f, 1.8f}};
constexpr std::string_view kPickups[] = {GameCount::food, GameCount::bigshot};

struct Seen {
    Vec2 position;
    const Threat* threat;  // nullptr: something worth going for
    float gain;
};

// Room for a crowded screen from the start, so looking never allocates in play.
constexpr size_t kSeenRoom = 1024;

struct Bot {
    Bot() {
        seen.reserve(kSeenRoom);
        found.reserve(kSeenRoom);
    }
    bool pressed = false;
    float pointerX = 0, pointerY = 0;  // window pixels
    std::vector<Seen> seen;            // what is on screen this frame; reused
    std::vector<GameObject*> found;
};

Bot& TheBot() {
    static Bot bot;
    return bot;
}

void Look(Bot& bot, float shipY) {
    bot.seen.clear();
    for (const Threat& t : kThreats) {
        GameObject::FindGameObjectsWithTag(t.tag, bot.found);
        for (GameObject* g : bot.found)
            bot.seen.push_back({g->transform().position().xy(), &t, 0});
    }
    for (std::string_view tag : kPickups) {
        GameObject::FindGameObjectsWithTag(tag, bot.found);
        for (GameObject* g : bot.found) {
            Vec2 p = g->transform().position().xy();
            if (p.y > shipY - 0.5f && p.y < shipY + 5.0f) bot.seen.push_back({p, nullptr, 2.0f});
        }
    }
}

// How good it is for the ship to stand at x: bullets and rams falling toward that column cost,
// enemies and the boss above it and pickups about to arrive there gain.
float Score(const Bot& bot, float x, float shipY) {
    float score = 0;
    for (const Seen& s : bot.seen) {
        float dx = std::fabs(s.position.x - x), dy = s.position.y - shipY;
        if (!s.threat) {
            score += s.gain * std::max(0.0f, 1.0f - dx);
            continue;
        }
        const Threat& t = *s.threat;
        if (dy >= -1.0f && dy <= 6.0f && dx < t.reach)
            score -= 2.5f * t.weight * (t.reach - dx) * (6.5f - dy);
        // Worth lining up under: an enemy still high enough to shoot down, and the boss.
        if (t.tag == GameCount::enemy && dy > 2.5f) score += std::max(0.0f, 0.6f - dx);
        if (t.tag == GameCount::bigboss) score += std::max(0.0f, 1.5f - dx);
    }
    return score;
}

}  // namespace

void AutoplayStep() {
    Bot& bot = TheBot();
    Camera* cam = Camera::main();
    GameObject* ship = GameObject::FindWithTag(GameCount::player);
    if (!cam || !ship) {
        if (bot.pressed) Input::PointerUp();
        bot.pressed = false;
        return;
    }
    Vec3 pos = ship->transform().position();
    const float shipY = rules::kShipStartY;  // the bot keeps the ship on its start line
    Look(bot, shipY);
    // Candidate columns across the play field; take the best, favouring small moves.
    float bestX = pos.x, bestScore = -1e9f;
    for (float x = -3.0f; x <= 3.0f; x += 0.25f) {
        float score = Score(bot, x, shipY) - 0.15f * std::fabs(x - pos.x);
        if (score > bestScore) {
            bestScore = score;
            bestX = x;
        }
    }
    // Drag like a finger: press where the ship is, then move by the wanted offset, a few
    // units per frame at most.
    float step = std::clamp(bestX - pos.x, -0.25f, 0.25f);
    Vec3 target{pos.x + step, pos.y + std::clamp(shipY - pos.y, -0.25f, 0.25f), 0};
    // The pointer reports window pixels: the view's, moved by the window's bars.
    const Vec2 windowNow = Screen::ToWindow(cam->WorldToScreenPoint(pos).xy());
    const Vec2 windowTarget = Screen::ToWindow(cam->WorldToScreenPoint(target).xy());
    if (!bot.pressed) {
        bot.pointerX = windowNow.x;
        bot.pointerY = windowNow.y;
        Input::PointerDown(bot.pointerX, bot.pointerY);
        bot.pressed = true;
        return;
    }
    bot.pointerX += windowTarget.x - windowNow.x;
    bot.pointerY += windowTarget.y - windowNow.y;
    Input::PointerMove(bot.pointerX, bot.pointerY);
    // A finger that has slid far from the ship (it was held at an edge) lifts and presses again.
    if (std::fabs(bot.pointerX - windowNow.x) > 200 ||
        std::fabs(bot.pointerY - windowNow.y) > 200) {
        Input::PointerUp();
        bot.pressed = false;
    }
}

void ResetAutoplay() {
    TheBot() = Bot{};
}

}  // namespace sv::content
