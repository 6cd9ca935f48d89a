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

// What the bot reacts to, by tag. Bullets, escorts and the boss are dodged in the column they
// fall through; a falling enemy is shot down (the volley flies straight up, far faster than it
// falls), so the bot goes under the enemy that will reach the ship's line first and only
// dodges one too close to be shot in time.
struct Kind {
    std::string_view tag;
    float danger;  // what standing in its way costs, 0: never dodged
    float reach;   // half-width of the column it endangers or can be shot in
    float aim;     // what lining up under it is worth, 0: never aimed at
};
constexpr Kind kKinds[] = {{GameCount::ZD, 3.0f, 0.6f, 0.0f},
                           {GameCount::enemy, 1.0f, 0.8f, 3.0f},
                           {GameCount::bigEnemy, 2.0f, 1.0f, 1.0f},
                           {GameCount::bigboss, 2.0f, 1.8f, 0.5f}};
constexpr std::string_view kPickups[] = {GameCount::food, GameCount::bigshot};

// An enemy nearer than this above the ship rams it before the volley can clear it.
constexpr float kTooClose = 1.2f;

struct Seen {
    Vec2 position;
    const Kind* kind;  // nullptr: a pickup, worth going for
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
    for (const Kind& k : kKinds) {
        GameObject::FindGameObjectsWithTag(k.tag, bot.found);
        for (GameObject* g : bot.found)
            bot.seen.push_back({g->transform().position().xy(), &k, 0});
    }
    for (std::string_view tag : kPickups) {
        GameObject::FindGameObjectsWithTag(tag, bot.found);
        for (GameObject* g : bot.found) {
            Vec2 p = g->transform().position().xy();
            if (p.y > shipY - 0.5f && p.y < shipY + 5.0f) bot.seen.push_back({p, nullptr, 2.0f});
        }
    }
}

// How good it is for the ship to stand at x: what falls toward that column and cannot be shot
// first costs; an enemy above it gains, the more the sooner it would slip past; pickups about
// to arrive there gain.
float Score(const Bot& bot, float x, float shipY) {
    float score = 0;
    for (const Seen& s : bot.seen) {
        const float dx = std::fabs(s.position.x - x), dy = s.position.y - shipY;
        if (!s.kind) {
            score += s.gain * std::max(0.0f, 1.0f - dx);
            continue;
        }
        const Kind& k = *s.kind;
        if (dx >= k.reach) continue;
        const bool shootable = k.aim > 0 && dy > kTooClose;
        if (shootable) {
            score += k.aim * (k.reach - dx) * (1.0f + 4.0f / (1.0f + dy));
        } else if (dy >= -1.0f && dy <= 6.0f) {
            score -= 2.5f * k.danger * (k.reach - dx) * (6.5f - dy);
        }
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
