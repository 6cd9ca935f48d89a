#include "content/main_panels.h"

#include "content/ui_kit.h"
#include "game/main_ui_controller.h"
#include "game/text_gradient.h"
#include "platform/core/game_object.h"

namespace sv::content {

using namespace ui;

void BuildMainPanels(GameObject& canvas, MainUIController& hud) {
    GameObject& bar = Fill(canvas, "MainManager");
    hud.mianManager = bar;

    GameObject& settings = Fill(canvas, "MainSettingManager");
    Dimmer(settings, "Dim");
    hud.mainSettingManager = settings;

    GameObject& over = Fill(canvas, "MainGameOverManager");
    Dimmer(over, "Dim");
    Panel(over, "Panel", Anchor::Center, {0, 40}, {560, 620});
    Text& title = Label(over, "Title", "GAME OVER", 64, Anchor::Center, {0, 270}, {520, 90}, kText,
                        TextAnchor::MiddleCenter, true);
    auto& g = title.gameObject().AddComponent<TextGradient>();
    g.topColor = {255, 240, 170, 255};
    g.bottomColor = {255, 120, 60, 255};
    Label(over, "ScoreCaption", "SCORE", 30, Anchor::Center, {0, 170}, {400, 40}, kAccent);
    Label(over, "ScoreText", "0", 72, Anchor::Center, {0, 110}, {400, 84}, kText,
          TextAnchor::MiddleCenter, true);
    Label(over, "BestCaption", "BEST", 30, Anchor::Center, {0, 30}, {400, 40}, kGold);
    hud.MaxScoreText = Label(over, "MaxScoreText", "0", 56, Anchor::Center, {0, -24}, {400, 70},
                             kGold, TextAnchor::MiddleCenter, true);
    hud.mainGameoverManager = over;

    GameObject& out = Fill(canvas, "MainOutManager");
    Dimmer(out, "Dim");
    hud.mainOutManager = out;

    GameObject& progress = Fill(canvas, "MainProgressBar");
    Dimmer(progress, "Dim", {0, 0.02f, 0.08f, 0.92f});
    hud.mainProgressBar = progress;

    GameObject& cover = Fill(canvas, "PanelLoding");
    Dimmer(cover, "Dim", {0, 0, 0, 0.75f});
    Label(cover, "Label", "LOADING...", 44, Anchor::Center, {0, 0}, {500, 80}, kText);
    cover.SetActive(false);
    hud.panelLoding = cover;
}

}  // namespace sv::content
