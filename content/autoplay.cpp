#include "content/autoplay.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace sv::content {
namespace {

// Threats and their weight: a bullet or a ram costs more than a miss.
struct Threat {
    const char* tag;
    float weight;
    float reach;  // half-width of the column it endangers
};
constexpr Threat kThreats[] = {
    {"ZD", 3.0f, 0.7f}, {"Enemy", 1.0f, 0.9f}, {"BigEnemy", 2.0f, 1.0f}, {"BigBoss", 2.0f, 1.8f}};
constexpr const char* kPickups[] = {"Food", "BigShot"};

struct Bot {
    bool pressed = false;
    float pointerX = 0, pointerY = 0;  // window pixels
};

Bot& TheBot() {
    static Bot bot;
    return bot;
}

// How bad it is for the ship to stand at x, judged from what falls toward it.
float Danger(float x, float shipY) {
    float danger = 0;
    for (const Threat& t : kThreats) {
        for (GameObject* g : GameObject::FindGameObjectsWithTag(t.tag)) {
            Vec3 p = g->transform().position();
            float dy = p.y - shipY;
            if (dy < -1.0f || dy > 6.0f) continue;
            float dx = std::fabs(p.x - x);
            if (dx < t.reach) danger += t.weight * (t.reach - dx) * (6.5f - dy);
        }
    }
    return danger;
}

// How much there is to gain at x: enemies to shoot above, pickups to catch.
float Gain(float x, float shipY) {
    float gain = 0;
    for (GameObject* g : GameObject::FindGameObjectsWithTag("Enemy")) {
        Vec3 p = g->transform().position();
        if (p.y > shipY + 2.5f) gain += std::max(0.0f, 0.6f - std::fabs(p.x - x));
    }
    for (GameObject* g : GameObject::FindGameObjectsWithTag("BigBoss")) {
        gain += std::max(0.0f, 1.5f - std::fabs(g->transform().position().x - x));
    }
    for (const char* tag : kPickups) {
        for (GameObject* g : GameObject::FindGameObjectsWithTag(tag)) {
            Vec3 p = g->transform().position();
            if (p.y > shipY - 0.5f && p.y < shipY + 5.0f)
                gain += 2.0f * std::max(0.0f, 1.0f - std::fabs(p.x - x));
        }
    }
    return gain;
}

}  // namespace

void AutoplayStep() {
    Bot& bot = TheBot();
    Camera* cam = Camera::main();
    GameObject* ship = GameObject::FindWithTag("Player");
    if (!cam || !ship) {
        if (bot.pressed) Input::PointerUp();
        bot.pressed = false;
        return;
    }
    Vec3 pos = ship->transform().position();
    const float shipY = -3.5f;
    // Candidate columns across the play field; take the best, favouring small moves.
    float bestX = pos.x, bestScore = -1e9f;
    for (float x = -3.0f; x <= 3.0f; x += 0.25f) {
        float score = Gain(x, shipY) - 2.5f * Danger(x, shipY) - 0.15f * std::fabs(x - pos.x);
        if (score > bestScore) {
            bestScore = score;
            bestX = x;
        }
    }
    // Drag like a finger: press where the ship is, then move by the wanted offset, a few
    // units per frame at most.
    float step = std::clamp(bestX - pos.x, -0.25f, 0.25f);
    Vec3 target{pos.x + step, pos.y + std::clamp(shipY - pos.y, -0.25f, 0.25f), 0};
    Vec3 screenNow = cam->WorldToScreenPoint(pos);
    Vec3 screenTarget = cam->WorldToScreenPoint(target);
    auto toWindowY = [](float y) { return static_cast<float>(Screen::height()) - y; };
    if (!bot.pressed) {
        bot.pointerX = screenNow.x;
        bot.pointerY = toWindowY(screenNow.y);
        Input::PointerDown(bot.pointerX, bot.pointerY);
        bot.pressed = true;
        return;
    }
    bot.pointerX += screenTarget.x - screenNow.x;
    bot.pointerY += toWindowY(screenTarget.y) - toWindowY(screenNow.y);
    Input::PointerMove(bot.pointerX, bot.pointerY);
    // A finger that has slid far from the ship (it was held at an edge) lifts and presses again.
    if (std::fabs(bot.pointerX - screenNow.x) > 200 ||
        std::fabs(bot.pointerY - toWindowY(screenNow.y)) > 200) {
        Input::PointerUp();
        bot.pressed = false;
    }
}

void ResetAutoplay() { TheBot() = Bot{}; }

}  // namespace sv::content
