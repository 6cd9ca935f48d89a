/*
 * Builds the menu scene object by object, then leaves the overlays switched off so that the main
 * menu shows first. BuildStartScene calls the helpers in turn; each one that makes a panel hangs
 * it under the one canvas and hands back the object or component that the controller must refer
 * to. Children draw in the order they were added, so the order of those calls decides what covers
 * what. The two step lists run apart from this: they call the art and sound functions and drop the
 * results, so that the work is done before the scene is built.
 */
#include "content/start_scene.h"

#include <algorithm>
#include <string>

#include "content/art/art.h"
#include "content/sounds/sounds.h"
#include "content/tuning.h"
#include "content/ui_kit.h"
#include "game/selected_ship.h"
#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "screens/change_manager.h"
#include "screens/out_manager.h"
#include "screens/progress_bar.h"
#include "screens/rank_manager.h"
#include "screens/setting_manager.h"
#include "screens/star_manager.h"
#include "screens/start_back.h"
#include "screens/ui_manage.h"
#include "screens/wiring.h"

namespace sv::content {
namespace {

using namespace ui;
using screens::Handler;

// Room kept free for the banner advert: at the top of the menu, at the bottom of ship selection.
constexpr float kBannerSpace = 130;
// Goes both to the music source and to the settings slider, so the slider's first position matches
// the volume the source was given. Change it here, not at one of the two uses.
constexpr float kMusicVolume = 0.6f;

const Color32 kTitleTop{255, 250, 215, 255};
const Color32 kTitleBottom{80, 200, 255, 255};
const Color kOverlay{0.0f, 0.02f, 0.08f, 0.94f};

// Plain pointers to components that live on the host object. They own nothing and are needed just
// while BuildStartScene hands the sources out.
struct Sounds {
    AudioSource* music;
    AudioSource* menuClick;
    AudioSource* changeClick;
    AudioSource* outClick;
};

// The orthographic size is half the visible height: 6.4 gives a view 12.8 units tall, and the
// width follows from the window's shape.
void BuildCamera(Scene& scene) {
    GameObject& cam = scene.Create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 0, -10});
    cam.AddComponent<Camera>().orthographicSize = tuning::kViewHalfHeight;
}

void BuildStarField(Scene& scene) {
    GameObject& bg = scene.Create("StarField");
    // At the height "Main" stretches its pieces to (its first piece is this picture): the copy
    // posed for the window is the one "Main" opens with, kept rather than made a second time
    // beside it while the loading bar runs.
    bg.transform().setLocalScale({1, tuning::kBgSpriteStretch, 1});
    // The order is far below zero so that sprites with ordinary orders draw in front of the stars.
    bg.AddComponent<SpriteRenderer>(art::Background(0)).sortingOrder = -100;
}

// Puts four sources on one object: the looping music, and a separate click source for the
// controller, ship selection and the exit confirmation. The references are kept while more
// components are added, so a component must not move in memory when its object gets another.
Sounds BuildSounds(GameObject& host) {
    auto& music = host.AddComponent<AudioSource>(sounds::MenuMusic());
    music.loop = true;
    music.playOnAwake = true;
    music.setVolume(kMusicVolume);
    // Each call adds a new source playing the same clip, so the three clicks can be handed to
    // different owners without sharing playback state.
    auto click = [&] { return &host.AddComponent<AudioSource>(sounds::Click()); };
    return {&music, click(), click(), click()};
}

// A titled box over a dimmed screen, for the overlays that sit on the main menu.
void OverlayBox(GameObject& panel, const std::string& title, Vec2 boxSize, float titleY) {
    // The dimmer must come first and the title last: the box then covers the dimmer and the title
    // stays readable on the box.
    Dimmer(panel, "Dim", kOverlay);
    Panel(panel, "Box", Anchor::Center, {0, 0}, boxSize);
    // The title is kept 20 units inside the box on either side: a box 600 wide gives it 560.
    GradientLabel(panel, "Title", title, 56, Anchor::Center, {0, titleY}, {boxSize.x - 40, 80},
                  kTitleTop, kTitleBottom);
}

// Start, settings and exit get no listener here and their references are not passed on; the three
// small buttons at the bottom are bound to StarManager in the loop below.
GameObject& BuildMainMenu(GameObject& canvas) {
    GameObject& menu = Fill(canvas, "StartManager");
    auto& star = menu.AddComponent<StarManager>();
    GradientLabel(menu, "Title", "SKY VOLLEY", 92, Anchor::TopCenter, {0, -kBannerSpace - 20},
                  {700, 120}, kTitleTop, kTitleBottom);
    // The logo is decoration, so it is taken out of pointer hits.
    Node(menu, "Logo", Anchor::Center, {0, 215}, {260, 260})
        .AddComponent<Image>(art::Logo())
        .raycastTarget = false;
    // A game controller's A (or Return) presses each panel's primary button.
    MakeButton(menu, "StartBtn", "START", Anchor::Center, {0, -20}, {440, 104}, art::IconPlay(), 40)
        .primary = true;
    // The three large buttons step down by 130 (-20, -150, -280); at 104 tall that leaves 26 units
    // between them.
    MakeButton(menu, "SettingBtn", "SETTINGS", Anchor::Center, {0, -150}, {440, 104},
               art::IconSettings(), 40);
    MakeButton(menu, "EndBtn", "EXIT", Anchor::Center, {0, -280}, {440, 104}, art::IconClose(), 40);

    // One row of the table for each small button. The member pointer lets a single loop bind
    // different StarManager methods.
    struct Social {
        const char* name;
        const char* caption;
        Sprite icon;
        void (StarManager::*handler)();
    };
    const Social social[] = {
        {"ShareBtn", "SHARE", art::IconShare(), &StarManager::OnShareButtonClick},
        {"ChallengeBtn", "CHALLENGE", art::IconChallenge(), &StarManager::OnChanglleButtonClik},
        {"RankBtn", "RANKS", art::IconRank(), &StarManager::OnRankButtonClick},
    };
    for (int i = 0; i < 3; ++i) {
        // Centres the row of three: i = 0, 1, 2 gives x = -190, 0, 190. The captions are 180 wide,
        // so neighbours stay 10 units apart.
        const float x = (i - 1) * 190.0f;
        Button& b =
            IconButton(menu, social[i].name, social[i].icon, Anchor::BottomCenter, {x, 150}, 104);
        // The handler is bound to the StarManager on this same menu object, so both go when the
        // menu goes.
        b.onClick.AddListener(Handler(star, social[i].handler));
        Label(menu, std::string(social[i].name) + "Caption", social[i].caption, 24,
              Anchor::BottomCenter, {x, 110}, {180, 36}, kText, TextAnchor::MiddleCenter, true);
    }
    return menu;
}

ChangeManager& BuildShipSelection(GameObject& canvas, AudioSource& click) {
    // The value is used as an index into the five slots, so it is forced into range: 7 becomes 4
    // and -1 becomes 0.
    const int lastShip = std::clamp(SelectedShip::playerIndex, 0, 4);  // before the new screen
    GameObject& panel = Fill(canvas, "ChangeManager");
    Dimmer(panel, "Dim", kOverlay);
    GradientLabel(panel, "Title", "CHOOSE YOUR SHIP", 60, Anchor::TopCenter, {0, -170}, {700, 90},
                  kTitleTop, kTitleBottom);
    auto& change = panel.AddComponent<ChangeManager>();
    // Pointers to the five separate fields, so that the loop can fill them by index. The order
    // must stay that of art::Ship and of the ship templates, or a button would show one ship and
    // stand for another.
    Ref<Button>* slots[] = {&change.player1Btn, &change.player2Btn, &change.player3Btn,
                            &change.player4Btn, &change.player5Btn};
    // Three ships above and two below, the lower pair shifted by half a column. Columns are 220
    // apart for buttons 200 wide, rows 290 apart for buttons 260 tall.
    const Vec2 spots[] = {{-220, 200}, {0, 200}, {220, 200}, {-110, -90}, {110, -90}};
    // All five fields have to be filled before the primary button is picked below, because that
    // line follows one of these references. Names and captions count from 1, the art from 0.
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i + 1);
        *slots[i] = PictureButton(panel, "Player" + n + "Btn", art::Ship(i), n, Anchor::Center,
                                  spots[i], {200, 260});
    }
    // A replays the ship chosen last.
    (*slots[lastShip])->primary = true;
    // The offset comes to 250 from the bottom edge, which keeps the button above the 130 units
    // left for the banner.
    change.ReturnBtn = MakeButton(panel, "ChangeReturnBtn", "BACK", Anchor::BottomCenter,
                                  {0, kBannerSpace + 120}, {360, 100}, art::IconClose(), 38);
    change.dissAudio = click;
    return change;
}

GameObject& BuildSettings(GameObject& canvas, float musicVolume) {
    GameObject& panel = Fill(canvas, "SettingManager");
    OverlayBox(panel, "SETTINGS", {600, 620}, 220);
    auto& settings = panel.AddComponent<SettingManager>();
    // Switched on means muted, so the toggle starts off while the music source starts at its
    // normal volume. Both controls take their first value without raising a change event.
    settings.bgSoundToggle =
        MakeToggle(panel, "MusicToggle", "Mute music", Anchor::Center, {0, 90}, false);
    settings.musicSlider =
        MakeSlider(panel, "MusicSlider", "Music volume", Anchor::Center, {0, -40}, musicVolume);
    settings.returnBtn = MakeButton(panel, "SettingReturnBtn", "BACK", Anchor::Center, {0, -200},
                                    {360, 100}, art::IconClose(), 38);
    settings.returnBtn->primary = true;
    return panel;
}

// The device's ten best games: rank, score, ship and date in four columns.
RankManager& BuildRankBoard(GameObject& canvas) {
    GameObject& panel = Fill(canvas, "RankManager");
    // Row i sits at 250 - 58 * i, so the first is at 250 and the tenth at -272, still above the
    // back button at -380.
    constexpr float kRowHeight = 58, kTopRow = 250;
    OverlayBox(panel, "RANKS", {680, 940}, 395);
    auto& ranks = panel.AddComponent<RankManager>();
    // Headings and cells both read this table, which keeps them in line. Measured from the centre,
    // the columns span -295 to -235, -235 to -35, -15 to 115 and 117.5 to 292.5, inside a row that
    // reaches 320 to either side. Numbers align right, words left.
    const struct {
        const char* name;
        float x, width;
        TextAnchor align;
    } columns[] = {{"Rank", -265, 60, TextAnchor::MiddleRight},
                   {"Score", -135, 200, TextAnchor::MiddleRight},
                   {"Ship", 50, 130, TextAnchor::MiddleLeft},
                   {"Date", 205, 175, TextAnchor::MiddleLeft}};
    const char* headings[] = {"#", "SCORE", "SHIP", "DATE"};
    // The headings share one parent, so RankManager needs a single reference to reach all four.
    GameObject& heading = Fill(panel, "RankHeadings");
    ranks.headings = heading;
    for (int c = 0; c < 4; ++c)
        Label(heading, std::string(columns[c].name) + "Heading", headings[c], 24, Anchor::Center,
              {columns[c].x, kTopRow + 62}, {columns[c].width, 40}, kAccent, columns[c].align,
              true);
    for (int i = 0; i < RankBoard::kRows; ++i) {
        const std::string n = std::to_string(i + 1);
        GameObject& line = Node(panel, "Rank" + n, Anchor::Center, {0, kTopRow - i * kRowHeight},
                                {640, kRowHeight});
        RankManager::Row& row = ranks.rows[i];
        row.line = line;
        // Filled in the order of `columns` and handed to the row by position below. If the columns
        // are reordered, those four assignments must follow.
        Text* cells[4];
        // The cells start empty. The first row is gold to mark the best game, and column 1, the
        // score, is bold in each row.
        for (int c = 0; c < 4; ++c)
            cells[c] = &Label(line, std::string(columns[c].name) + n, "", 30, Anchor::Center,
                              {columns[c].x, 0}, {columns[c].width, kRowHeight},
                              i == 0 ? kGold : kText, columns[c].align, c == 1);
        row.rank = *cells[0];
        row.score = *cells[1];
        row.ship = *cells[2];
        row.date = *cells[3];
    }
    // Lies in the middle of the board, where the fifth row (y = 18) also is, so the two would
    // overlap if both were shown. The object is kept rather than the text because its words do not
    // change.
    ranks.emptyLine = Label(panel, "RankEmpty", "NO GAMES YET", 40, Anchor::Center, {0, 0},
                            {560, 70}, kText, TextAnchor::MiddleCenter, true)
                          .gameObject();
    ranks.returnBtn = MakeButton(panel, "RankReturnBtn", "BACK", Anchor::Center, {0, -380},
                                 {360, 100}, art::IconClose(), 38);
    ranks.returnBtn->primary = true;
    return ranks;
}

GameObject& BuildExitConfirmation(GameObject& canvas, AudioSource& click) {
    GameObject& panel = Fill(canvas, "OutManager");
    OverlayBox(panel, kQuitTitle, {620, 420}, 110);
    // The exit confirmation looks its buttons up among its direct children.
    QuitQuestion(panel, "ReturnBtn", "ExitBtn");
    // Added after the buttons, so they already exist whenever the component first looks for them.
    panel.AddComponent<OutManager>().dissAudio = click;
    return panel;
}

// The panel holds no button: nothing on it can be pressed while loading runs. Slider and text both
// start at zero, so they agree before the first progress report.
ProgressBar& BuildLoadingBar(GameObject& canvas) {
    GameObject& panel = Fill(canvas, "ProgressBar");
    Dimmer(panel, "Dim", {0.0f, 0.02f, 0.08f, 0.97f});
    GradientLabel(panel, "Title", "LOADING", 64, Anchor::Center, {0, 120}, {600, 90}, kTitleTop,
                  kTitleBottom);
    auto& b = panel.AddComponent<ProgressBar>();
    b.progressSlider = ProgressSlider(panel, "ProgressSlider", Anchor::Center, {0, 0}, {560, 44});
    b.ProgressSliderText = Label(panel, "ProgressText", "0%", 44, Anchor::Center, {0, -80},
                                 {300, 60}, kText, TextAnchor::MiddleCenter, true);
    return b;
}

}  // namespace

JobSteps StartSceneArt() {
    // What the menu and its overlays show; what only "Main" needs waits for its loading step.
    std::vector<std::function<void()>> steps{[] { art::Background(0); }, [] { art::Logo(); }};
    // The list holds plain function pointers, so a function added here must take no arguments and
    // return a Sprite. These ten, with the two above and the five ships below, make 17 steps.
    for (Sprite (*build)() :
         {art::Panel, art::Button, art::HpBarFrame, art::HpBarFill, art::IconPlay,
          art::IconSettings, art::IconClose, art::IconShare, art::IconChallenge, art::IconRank})
        steps.push_back([build] { build(); });
    // The index is captured by value because the steps run after this loop has ended; a captured
    // reference would be dangling by then.
    for (int i = 0; i < 5; ++i)
        steps.push_back([i] { art::Ship(i); });
    return steps;
}

// Starts from the art list and appends the two sounds, 19 steps in all, so a picture added to
// StartSceneArt is prepared here as well.
JobSteps StartScenePreparation() {
    std::vector<std::function<void()>> steps = StartSceneArt().steps;
    steps.push_back([] { sounds::Click(); });
    steps.push_back([] { sounds::MenuMusic(); });
    return steps;
}

void BuildStartScene(Scene& scene) {
    BuildCamera(scene);
    BuildStarField(scene);

    // The controller and the sound sources sit outside the canvas, so hiding a panel does not stop
    // them.
    GameObject& host = scene.Create("UIManage");
    auto& manage = host.AddComponent<UIManage>();
    host.AddComponent<StartBack>();
    Sounds s = BuildSounds(host);
    manage.bgMisic = *s.music;
    manage.dissAudio = *s.menuClick;

    GameObject& canvas = MakeCanvas(scene, "Canvas");
    // The overlays are built after the menu so that they draw over it, the loading bar last.
    manage.startManager = BuildMainMenu(canvas);
    ChangeManager& change = BuildShipSelection(canvas, *s.changeClick);
    GameObject& settings = BuildSettings(canvas, kMusicVolume);
    RankManager& ranks = BuildRankBoard(canvas);
    GameObject& out = BuildExitConfirmation(canvas, *s.outClick);
    ProgressBar& bar = BuildLoadingBar(canvas);
    // The toast is the last child of the canvas, so its messages draw over whichever panel is
    // open, the loading bar included.
    MakeToast(canvas);
    // Ship selection is given the bar's component itself, while the controller below is given the
    // object that carries it. Both refer to the same panel.
    change.pb = bar;
    manage.changeManager = change.gameObject();
    manage.settingManager = settings;
    manage.outManager = out;
    manage.ProgressBar = bar.gameObject();
    manage.rankManager = ranks.gameObject();
    // Hidden from the start, so ship selection asks for its banner only once it is shown.
    for (GameObject* overlay :
         {&change.gameObject(), &settings, &ranks.gameObject(), &out, &bar.gameObject()})
        overlay->SetActive(false);
}

}  // namespace sv::content
