#include "game/damage_feedback.h"

#include <algorithm>

#include "game/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/io/prefs.h"

namespace sv {
namespace {

constexpr const char* kFlashKey = "damageFlash";
constexpr Color kHurt{1.0f, 0.25f, 0.3f, 1};

}  // namespace

bool DamageFeedback::screenFlash() {
    return Prefs::GetInt(kFlashKey, 1) != 0;
}

void DamageFeedback::SetScreenFlash(bool on) {
    if (on != screenFlash()) Prefs::SetInt(kFlashKey, on ? 1 : 0);
}

void DamageFeedback::Start() {
    if (GameManager* gm = GameManager::_instance.get()) lastHP_ = gm->playerHP;
    Show(0);
}

void DamageFeedback::Update() {
    if (GameManager* gm = GameManager::_instance.get()) {
        if (gm->playerHP < lastHP_) {
            left_ = flashTime;
            glow_ = screenFlash();  // the setting is read once a hit, not every frame of it
            if (warning) warning->Play();
        }
        lastHP_ = gm->playerHP;
    }
    if (left_ <= 0) return;
    left_ = std::max(0.0f, left_ - Time::unscaledDeltaTime());
    Show(left_ / flashTime);
}

// 1: the moment of the hit; 0: the bar as it always is and no glow.
void DamageFeedback::Show(float strength) {
    if (barFrame)
        barFrame->color = {1 + (kHurt.r - 1) * strength, 1 + (kHurt.g - 1) * strength,
                           1 + (kHurt.b - 1) * strength, 1};
    if (edgeGlow) {
        const bool glow = strength > 0 && glow_;
        edgeGlow->gameObject().SetActive(glow);
        edgeGlow->color = {1, 1, 1, 0.6f * strength};
    }
}

}  // namespace sv
