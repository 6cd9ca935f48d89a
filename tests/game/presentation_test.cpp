// Rotate, CameraAdaptation, StartGameTip and the text gradient.

#include <gtest/gtest.h>

#include "game/camera_adaptation.h"
#include "game/damage_feedback.h"
#include "game/fixture.h"
#include "game/hit_flash.h"
#include "game/rotate.h"
#include "game/start_game_tip.h"
#include "game/text_gradient.h"

namespace sv::test {
namespace {

using PresentationTest = GameFixture;

// Every loss of hit points is seen and heard: the bar's frame flashes, the warning plays and
// the screen's edge glows, each fading within its time; a heal tells nothing; the setting
// takes the glow away but keeps the rest; the game's own values are untouched.
struct DamageCase {
    const char* name;
    int points;  // HPChange's hit points (positive: a loss)
    bool flashSetting;
    // `barFlashes` also stands for the warning sound, because the two go together in every row.
    bool barFlashes, edgeGlows;
    friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

class DamageFeedbackTest : public GameFixture, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamageFeedbackTest, TellsEveryLoss) {
    const DamageCase& c = GetParam();
    // The setting is made through a static call, so each row sets it itself and does not depend on
    // the row before.
    DamageFeedback::SetScreenFlash(c.flashSetting);
    MainScene& s = Play();
    GameObject& hud = GameObject::Create("Feedback");
    Image& frame = hud.AddChild("Frame").AddComponent<Image>();
    Image& edge = hud.AddChild("Edge").AddComponent<Image>();
    auto& feedback = hud.AddComponent<DamageFeedback>();
    feedback.barFrame = frame;
    feedback.edgeGlow = edge;
    auto& warning = hud.AddComponent<AudioSource>(Clip("warning"));
    feedback.warning = warning;
    s.gm->playerHP = 90;  // room for a heal
    // This frame runs before the loss, so that the feedback meets the 90 points set above first.
    // The glow has to be hidden at that point.
    Frame();
    EXPECT_FALSE(edge.gameObject().activeSelf());

    // The first argument is the same change as a fraction of 100: a ram passes 0.05 and 5, the
    // heal -0.1 and -10.
    s.gm->HPChange(c.points / 100.0f, c.points);
    // Read after HPChange, so the comparison below covers what the feedback does in its frame and
    // not the loss itself.
    const float hp = s.gm->playerHP;
    Frame();
    // White has a green value of 1, and the red flash pulls it below a half.
    EXPECT_EQ(frame.color.g < 0.5f, c.barFlashes);
    EXPECT_EQ(warning.playCount(), c.barFlashes ? 1 : 0);
    EXPECT_EQ(edge.gameObject().activeSelf(), c.edgeGlows);
    EXPECT_EQ(s.gm->playerHP, hp);  // presentation only

    // The wait follows the component's own `flashTime`, with 0.05 seconds to spare. The colour has
    // to be exactly white by then, not just close to it.
    Seconds(feedback.flashTime + 0.05f);
    EXPECT_EQ(frame.color, Color::White());
    EXPECT_FALSE(edge.gameObject().activeSelf());
}

// Turning the setting off takes away the edge glow alone: the bar still flashes and the warning
// still plays. The heal row expects none of the three.
INSTANTIATE_TEST_SUITE_P(Losses, DamageFeedbackTest,
                         testing::Values(DamageCase{"ram", 5, true, true, true},
                                         DamageCase{"bullet", 10, true, true, true},
                                         DamageCase{"glowTurnedOff", 5, false, true, false},
                                         DamageCase{"heal", -10, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The flash fades in real time: a loss that ends the game still shows over the frozen screen.
TEST_F(PresentationTest, DamageFlashFadesOverAFrozenGame) {
    MainScene& s = Play();
    GameObject& hud = GameObject::Create("Feedback");
    Image& frame = hud.AddChild("Frame").AddComponent<Image>();
    // Only the bar's frame is connected, so the flash also has to work with no edge glow and no
    // warning sound.
    hud.AddComponent<DamageFeedback>().barFrame = frame;
    Frame();
    s.gm->HPChange(0.05f, 5);
    // With game time stopped, a fade driven by scaled time would stay red for ever and fail the
    // last check.
    Time::setTimeScale(0);
    Frame();
    EXPECT_LT(frame.color.g, 0.5f);
    Seconds(1);
    EXPECT_EQ(frame.color, Color::White());
}

// A boss flashes red at each shot that strikes it, and only then.
TEST_F(PresentationTest, HitFlashTintsAtEachStrike) {
    Play();
    GameObject& boss = GameObject::Create("boss");
    boss.setTag(GameCount::bigboss);
    SpriteRenderer& look = boss.AddComponent<SpriteRenderer>(Square());
    boss.AddComponent<HitFlash>().sprite = look;
    Frame();
    // An enemy's touch comes first and has to leave the sprite white. The checks follow each
    // Contact without a frame between, so the tint is applied in the contact handler itself.
    Contact(boss, Toucher(GameCount::enemy));
    EXPECT_EQ(look.color, Color::White());
    Contact(boss, Toucher(GameCount::shot));
    EXPECT_LT(look.color.g, 0.6f);
    Seconds(0.2f);
    EXPECT_EQ(look.color, Color::White());
}

TEST_F(PresentationTest, RotateTurnsAboutYAtAHundredDegreesASecond) {
    GameObject& g = GameObject::Create("spinner");
    g.transform().setEulerAngles({10, 20, 30});
    Rotate& r = g.AddComponent<Rotate>();
    Frames(31);  // the first frame reads the angles; 30 frames = 0.5 s follow
    EXPECT_NEAR(r.angle.x, 10, 1e-3f);
    // 31 frames of 100 / 60 degrees added to the starting 20 give about 71.67. The x and z angles
    // keep their starting values.
    EXPECT_NEAR(r.angle.y, 20 + 100 * 31 / 60.0f, 1e-2f);
    EXPECT_NEAR(r.angle.z, 30, 1e-3f);
    Vec3 e = g.transform().eulerAngles();
    EXPECT_NEAR(e.x, 10, 1e-2f);
    EXPECT_NEAR(e.y, 20 + 100 * 31 / 60.0f, 1e-2f);
    EXPECT_NEAR(e.z, 30, 1e-2f);
    Time::setTimeScale(0);
    float y = r.angle.y;
    Frames(10);
    // Exact equality is right here, because a time step of 0 adds nothing to the angle.
    EXPECT_EQ(r.angle.y, y);
}

// Five seconds at 100 degrees a second make about 500. The running total is kept in `angle`, so it
// can pass 360.
TEST_F(PresentationTest, RotateAngleGrowsWithoutWrapping) {
    GameObject& g = GameObject::Create("spinner");
    Rotate& r = g.AddComponent<Rotate>();
    Seconds(5);
    EXPECT_GT(r.angle.y, 360);
}

struct FitCase {
    int w, h;
    // The scaler's match value: 0 fits the canvas to the screen's width, 1 to its height.
    float match;
    friend void PrintTo(const FitCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }
};

class CameraFitTest : public GameFixture, public ::testing::WithParamInterface<FitCase> {};

TEST_P(CameraFitTest, ScalesByHeightOnlyOnWiderScreens) {
    // The size, the camera and the canvas all have to be in place before CameraAdaptation is
    // added, because the fit happens on adding it and no frame runs before the checks.
    Screen::SetSize(GetParam().w, GetParam().h);
    GameObject& cam = GameObject::Create("Main Camera");
    cam.setTag("MainCamera");
    cam.AddComponent<Camera>().orthographicSize = 6.4f;
    CanvasScaler& cs = GameObject::Create("Canvas").AddComponent<CanvasScaler>();
    cs.referenceResolution = {720, 1280};
    // Neither 0 nor 1, so every row shows that the fit really wrote the value.
    cs.matchWidthOrHeight = 0.5f;
    CameraAdaptation& fit = GameObject::Create("fit").AddComponent<CameraAdaptation>();
    EXPECT_EQ(cs.matchWidthOrHeight, GetParam().match);
    EXPECT_FLOAT_EQ(fit.scaleSize, 1);
    EXPECT_EQ(fit.width, 720);
    EXPECT_EQ(fit.height, 1280);
    EXPECT_EQ(fit.cs.get(), &cs);
}

// The reference is 720 / 1280 = 0.5625. 1536 × 2048 gives 0.75, which is wider, so height decides.
// 1080 × 2340 is narrower at about 0.46, and the two screens with exactly the reference shape stay
// at 0.
INSTANTIATE_TEST_SUITE_P(Screens, CameraFitTest,
                         ::testing::Values(FitCase{1080, 1920, 0}, FitCase{1080, 2340, 0},
                                           FitCase{1536, 2048, 1}, FitCase{720, 1280, 0}),
                         ::testing::PrintToStringParamName());

TEST_F(PresentationTest, CameraAdaptationFitsAgainWhenTheScreenChangesSize) {
    Screen::SetSize(1080, 1920);
    GameObject::Create("Main Camera").AddComponent<Camera>();
    // No reference resolution is set here, but the scale factor expected below, 1080 / 1280, needs
    // a reference height of 1280.
    CanvasScaler& cs = GameObject::Create("Canvas").AddComponent<CanvasScaler>();
    GameObject::Create("fit").AddComponent<CameraAdaptation>();
    Frame();
    EXPECT_EQ(cs.matchWidthOrHeight, 0);
    Screen::SetSize(1920, 1080);  // turned to landscape mid-scene
    Frame();
    EXPECT_EQ(cs.matchWidthOrHeight, 1);
    EXPECT_NEAR(cs.scaleFactor(), 1080.0f / 1280, 1e-5f) << "the canvas fits the new height";
    // A value written by hand survives the next frame, so the fit is redone on a change of size
    // and not on every frame.
    cs.matchWidthOrHeight = 0.5f;  // a fit stands until the screen changes again
    Frame();
    EXPECT_EQ(cs.matchWidthOrHeight, 0.5f);
    Screen::SetSize(1080, 1920);
    Frame();
    EXPECT_EQ(cs.matchWidthOrHeight, 0);
    // The screen size is set through a static call, so the test puts it back to 720 × 1280 when it
    // is done.
    Screen::SetSize(720, 1280);
}

// The scene does have a camera, yet `cameras` stays empty too: with one of the two missing,
// neither is kept and `scaleSize` remains 0.
TEST_F(PresentationTest, CameraAdaptationWithoutCanvasScalerFitsNothing) {
    GameObject::Create("Main Camera").AddComponent<Camera>();
    CameraAdaptation& fit = GameObject::Create("fit").AddComponent<CameraAdaptation>();
    EXPECT_FALSE(fit.cs);
    EXPECT_FALSE(fit.cameras);
    EXPECT_EQ(fit.scaleSize, 0);
    EXPECT_TRUE(
        Log::Contains("CameraAdaptation: the scene has no canvas scaler or no main camera"));
}

TEST_F(PresentationTest, StartGameTipFadesItsSpritesThenGoes) {
    GameObject& hint = GameObject::Create("hint");
    StartGameTip& tip = hint.AddComponent<StartGameTip>();
    SpriteRenderer* parts[3];
    for (int i = 0; i < 3; ++i)
        parts[i] = &hint.AddChild("g" + std::to_string(i)).AddComponent<SpriteRenderer>(Square());
    tip.g1 = parts[0];
    tip.g2 = parts[1];
    tip.g3 = parts[2];
    // HideGo ends with the destruction of `hint`, so the last checks have to go through a Ref.
    Ref<GameObject> ref = hint;
    tip.HideGo();
    // Half the opacity at 1.25 seconds fits an even fade over 2.5 seconds. The object is still
    // there at 2.45 and gone at 2.55.
    Seconds(1.25f);
    for (SpriteRenderer* p : parts)
        EXPECT_NEAR(p->color.a, 0.5f, 0.02f);
    Seconds(1.2f);
    EXPECT_TRUE(ref);
    Seconds(0.1f);
    EXPECT_FALSE(ref);
    // Three fades end together and the first to finish removes the object, so the others must cope
    // with its absence without logging.
    EXPECT_EQ(Log::Entries().size(), 0u) << "the later completions find it gone quietly";
}

// --- text gradient ---

std::vector<UIVertex> Column(std::initializer_list<float> ys) {
    std::vector<UIVertex> v;
    for (float y : ys) {
        UIVertex u;
        u.position = {3, y, 0};
        u.color = {10, 20, 30, 40};
        u.uv0 = {0.25f, y};
        v.push_back(u);
    }
    return v;
}

class TextGradientTest : public GameFixture {
  protected:
    TextGradient& Effect() {
        // The label is made on first use and then kept, so settings made through Effect() still
        // hold when Apply() runs.
        if (!effect_) effect_ = &GameObject::Create("label").AddComponent<TextGradient>();
        return *effect_;
    }
    // The helper works on `v` itself, so the caller's vertices are changed in place and can be
    // inspected afterwards. The returned list holds just the colours, in vertex order.
    std::vector<Color32> Apply(std::vector<UIVertex>& v) {
        VertexHelper vh(v);
        Effect().ModifyMesh(vh);
        std::vector<Color32> out;
        for (const UIVertex& u : v)
            out.push_back(u.color);
        return out;
    }

  private:
    TextGradient* effect_ = nullptr;
};

TEST_F(TextGradientTest, DefaultsPaintEverythingOpaqueWhite) {
    auto v = Column({0, 5, 10});
    // The alpha of 40 is replaced as well: the gradient overwrites the vertex colour and does not
    // multiply with it.
    EXPECT_EQ(Apply(v), std::vector<Color32>(3, Color32{255, 255, 255, 255}));
}

TEST_F(TextGradientTest, BlueToRedThroughTheMidColour) {
    Effect().bottomColor = {0, 0, 255, 255};
    Effect().topColor = {255, 0, 0, 255};
    // Heights 0, 2.5, 5, 10 of a span 0–10: t = 0, 0.25, 0.5, 1; vertex order is kept.
    auto v = Column({5, 0, 10, 2.5f});
    // The middle colour is the average of both ends, with 127.5 cut down to 127. A quarter of the
    // way up is halfway from blue to that middle: red 63.5 becomes 63 and blue (255 + 127) / 2 =
    // 191.
    std::vector<Color32> want = {
        {127, 0, 127, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}, {63, 0, 191, 255}};
    EXPECT_EQ(Apply(v), want);
    EXPECT_EQ(v[3].position, Vec3(3, 2.5f, 0)) << "only colours change";
    EXPECT_EQ(v[3].uv0, Vec2(0.25f, 2.5f));
}

TEST_F(TextGradientTest, CenterAtTheEndsTakesOneColourWhateverTheHeight) {
    Effect().bottomColor = {0, 0, 255, 255};
    Effect().topColor = {255, 0, 0, 128};
    Effect().center = 0;
    auto v = Column({0, 3, 10});
    EXPECT_EQ(Apply(v), std::vector<Color32>(3, Color32{0, 0, 255, 255}));
    Effect().center = 1;
    // The same vertices are painted a second time. The result shows no trace of the first pass,
    // and the top colour's alpha of 128 is carried over.
    EXPECT_EQ(Apply(v), std::vector<Color32>(3, Color32{255, 0, 0, 128}));
}

TEST_F(TextGradientTest, AtTheCenterHeightTheUpperBranchGivesExactlyMid) {
    Effect().bottomColor = {0, 0, 255, 255};
    Effect().topColor = {255, 0, 0, 255};
    // Moving the centre shifts the height at which the middle colour appears, not the colour: it
    // is still the plain average of both ends.
    Effect().center = 0.25f;
    EXPECT_EQ(Effect().CenterColor(Effect().bottomColor, Effect().topColor, 0.25f),
              (Color32{127, 0, 127, 255}));
}

TEST_F(TextGradientTest, EmptyMeshDisabledEffectAndFlatLabel) {
    Effect().bottomColor = {0, 0, 255, 255};
    Effect().topColor = {255, 0, 0, 255};
    std::vector<UIVertex> none;
    EXPECT_TRUE(Apply(none).empty());
    // Both vertices have height 4, so the span is 0 and cannot be divided by. The result has to be
    // a defined colour all the same.
    auto flat = Column({4, 4});
    EXPECT_EQ(Apply(flat), std::vector<Color32>(2, Color32{0, 0, 255, 255}))
        << "no span: the bottom colour";
    // A disabled effect leaves the colours from Column() untouched, even when ModifyMesh is called
    // directly.
    Effect().setEnabled(false);
    auto v = Column({0, 10});
    EXPECT_EQ(Apply(v), std::vector<Color32>(2, Color32{10, 20, 30, 40}));
}

TEST_F(TextGradientTest, SetClorParsesHtmlColoursAndReportsBadOnes) {
    // The last two digits are the alpha, hex 80 = 128. A colour with six digits gets 255.
    Effect().SetClor("#FF000080", "#0000FF", 0.3f);
    EXPECT_EQ(Effect().topColor, (Color32{255, 0, 0, 128}));
    EXPECT_EQ(Effect().bottomColor, (Color32{0, 0, 255, 255}));
    EXPECT_FLOAT_EQ(Effect().center, 0.3f);
    // The colours are parsed independently: the bad top colour turns white while the good bottom
    // colour is still applied.
    Effect().SetClor("not a colour", "#00FF00", 0.5f);
    EXPECT_EQ(Effect().topColor, (Color32{255, 255, 255, 255}));
    EXPECT_EQ(Effect().bottomColor, (Color32{0, 255, 0, 255}));
    EXPECT_TRUE(Log::Contains("TextGradient: \"not a colour\" is not a colour; white used"));
}

}  // namespace
}  // namespace sv::test
