// The overlay's draw pass: the placeholder adverts as a player sees them. Each view's art (its
// panels, pictures, buttons and badges) is painted once into a bitmap at its size on this
// screen; every frame then draws that bitmap, the labels in the game's own typeface, the
// countdown and the pressed look.

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "platform/ads_sdk/overlay_layout.h"
#include "platform/ads_sdk/simulation.h"
#include "platform/render/camera.h"
#include "platform/render/draw_list.h"
#include "platform/ui/font_atlas.h"

namespace sv::adsdk::overlay {
namespace {

using namespace art;

constexpr int kBannerOrder = 0, kFullscreenOrder = 1;  // within kAdsLayer

// --- labels ---

std::shared_ptr<const FontAtlas> Font(const std::string& text, bool bold, float px) {
    return FontAtlas::Get(bold, std::max(1, static_cast<int>(std::lround(px))), text);
}

float TextWidth(const std::string& text, bool bold, float px) {
    const auto font = Font(text, bold, px);
    if (!font) return 0;
    float width = 0;
    char32_t prev = 0;
    for (size_t i = 0; i < text.size();) {
        const char32_t c = NextCodePoint(text, i);
        width += font->kerning(prev, c) + font->glyph(c).advance;
        prev = c;
    }
    return width;
}

// One line of text `px` pixels high, its capitals centred on `centreY`, placed by `align`
// (0 left, 0.5 centre, 1 right) on `x`. Glyphs land on whole pixels, as the UI's do.
void AddText(DrawList& out, int order, const std::string& text, bool bold, float px, float x,
             float centreY, float align, Color colour) {
    Font("H", bold, px);  // the capitals' height is H's: held from now on
    const auto font = Font(text, bold, px);
    if (!font || text.empty()) return;
    const Bitmap& atlas = *font->image();
    const float invW = 1.0f / static_cast<float>(atlas.width);
    const float invH = 1.0f / static_cast<float>(atlas.height);
    const float capHeight = font->glyph(U'H').top;
    float penX = std::round(x - TextWidth(text, bold, px) * align);
    const float baseline = std::round(centreY + capHeight * 0.5f);
    const Color32 c = colour.ToColor32();
    char32_t prev = 0;
    for (size_t i = 0; i < text.size();) {
        const char32_t code = NextCodePoint(text, i);
        penX += font->kerning(prev, code);
        prev = code;
        const Glyph& g = font->glyph(code);
        if (g.w > 0 && g.h > 0) {
            const float x0 = std::round(penX + g.left), y0 = baseline - g.top;
            const float x1 = x0 + g.w, y1 = y0 + g.h;
            const float u0 = g.x * invW, u1 = (g.x + g.w) * invW;
            const float v0 = g.y * invH, v1 = (g.y + g.h) * invH;
            const DrawVertex quad[4] = {{{x0, y0}, c, {u0, v0}},
                                        {{x1, y0}, c, {u1, v0}},
                                        {{x1, y1}, c, {u1, v1}},
                                        {{x0, y1}, c, {u0, v1}}};
            out.AddQuad(font->image(), kAdsLayer, order, quad);
        }
        penX += g.advance;
    }
}

void AddBox(DrawList& out, int order, const std::shared_ptr<const Bitmap>& image, Box b,
            Color colour) {
    const Color32 c = colour.ToColor32();
    const DrawVertex quad[4] = {{{b.x, b.y}, c, {0, 0}},
                                {{b.right(), b.y}, c, {1, 0}},
                                {{b.right(), b.bottom()}, c, {1, 1}},
                                {{b.x, b.bottom()}, c, {0, 1}}};
    out.AddQuad(image, kAdsLayer, order, quad);
}

// --- the look of each kind ---

// A banner has no backdrop: it leaves the glows out.
struct Style {
    const char* label = "";
    bool rewarded = false;
    Color backTop, backBottom, glowA{}, glowB{};        // the backdrop
    Color accent, accentDark;                           // the call to action, the kind's chip
    Color skyTop, skyBottom, sun, farHills, nearHills;  // the advert's picture
};

const Style kBannerStyle{.label = "Banner",
                         .rewarded = false,
                         .backTop = Rgb(0xFFFFFF),
                         .backBottom = Rgb(0xF1F3F6),
                         .accent = Rgb(0x1A73E8),
                         .accentDark = Rgb(0x1559B8),
                         .skyTop = Rgb(0x86BDFF),
                         .skyBottom = Rgb(0xDCEEFF),
                         .sun = Rgb(0xFFF2B3),
                         .farHills = Rgb(0x5B86C9),
                         .nearHills = Rgb(0x34589A)};

Style StyleOf(FullscreenKind kind) {
    switch (kind) {
        case FullscreenKind::Rewarded:  // a warm sunset
            return {.label = "Rewarded",
                    .rewarded = true,
                    .backTop = Rgb(0x4A1780),
                    .backBottom = Rgb(0x12062A),
                    .glowA = Rgb(0xFF9F1C),
                    .glowB = Rgb(0xFF4D8D),
                    .accent = Rgb(0xFF9F1C),
                    .accentDark = Rgb(0xD86F00),
                    .skyTop = Rgb(0xFFB56B),
                    .skyBottom = Rgb(0xFF6F91),
                    .sun = Rgb(0xFFF1C1),
                    .farHills = Rgb(0x9B3C77),
                    .nearHills = Rgb(0x5E1F55)};
        case FullscreenKind::RewardedInterstitial:  // a teal morning
            return {.label = "Rewarded interstitial",
                    .rewarded = true,
                    .backTop = Rgb(0x0E5560),
                    .backBottom = Rgb(0x05171E),
                    .glowA = Rgb(0x1FC8A9),
                    .glowB = Rgb(0x3D7BFF),
                    .accent = Rgb(0x16B394),
                    .accentDark = Rgb(0x0F8A73),
                    .skyTop = Rgb(0x8FE3D0),
                    .skyBottom = Rgb(0xE6FFF8),
                    .sun = Rgb(0xFFF6C8),
                    .farHills = Rgb(0x3A9E95),
                    .nearHills = Rgb(0x1E6663)};
        case FullscreenKind::Interstitial:
        case FullscreenKind::None:
            break;
    }
    return {.label = "Interstitial",  // a clear blue day
            .rewarded = false,
            .backTop = Rgb(0x1E2F6B),
            .backBottom = Rgb(0x080D26),
            .glowA = Rgb(0x3D7BFF),
            .glowB = Rgb(0x8A5CFF),
            .accent = Rgb(0x3D7BFF),
            .accentDark = Rgb(0x2A5BD7),
            .skyTop = Rgb(0x86BDFF),
            .skyBottom = Rgb(0xDCEEFF),
            .sun = Rgb(0xFFF2B3),
            .farHills = Rgb(0x5B86C9),
            .nearHills = Rgb(0x34589A)};
}

const Color kInk = Rgb(0x1F2430), kMutedInk = Rgb(0x5F6673), kBadge = Rgb(0xF6B400),
            kBadgeInk = Rgb(0x3A2A00), kGold = Rgb(0xFFC94D), kWhite = Rgb(0xFFFFFF);

// The advert's picture: hills under a sun and a cloud, in a rounded frame.
void PaintPicture(Bitmap& into, Box box, float radius, const Style& s) {
    const Shape frame = RoundedRect(box, radius);
    Fill(into, frame, box, s.skyTop, s.skyBottom);
    auto at = [&](float fx, float fy) { return Vec2{box.x + box.w * fx, box.y + box.h * fy}; };
    const float u = std::min(box.w, box.h);
    const Vec2 sun = at(0.72f, 0.34f);
    const Box sunBox{sun.x - u * 0.4f, sun.y - u * 0.4f, u * 0.8f, u * 0.8f};
    Fill(into, Intersect(Disc(sun, u * 0.15f), frame), sunBox,
         WithAlpha(Mix(s.sun, s.skyTop, 0.3f), 0.5f), WithAlpha(Mix(s.sun, s.skyTop, 0.3f), 0.5f),
         u * 0.2f);
    Fill(into, Intersect(Disc(sun, u * 0.12f), frame), sunBox, s.sun);
    const Shape cloud =
        Union(Union(Disc(at(0.25f, 0.38f), u * 0.08f), Disc(at(0.32f, 0.31f), u * 0.11f)),
              Union(Disc(at(0.41f, 0.37f), u * 0.085f),
                    RoundedRect({at(0.2f, 0.36f).x, at(0.2f, 0.36f).y, box.w * 0.26f, u * 0.1f},
                                u * 0.05f)));
    Fill(into, Intersect(cloud, frame), {box.x, box.y, box.w * 0.55f, box.h * 0.55f},
         WithAlpha(kWhite, 0.95f));
    auto hill = [&](float left, float peakX, float peakY, float right, Color colour) {
        const Box reach{at(left, 0).x, at(0, peakY).y, box.w * (right - left), box.h * (1 - peakY)};
        Fill(into, Intersect(Convex({at(left, 1.02f), at(peakX, peakY), at(right, 1.02f)}), frame),
             reach, colour);
    };
    hill(-0.08f, 0.36f, 0.44f, 0.84f, s.farHills);
    hill(0.34f, 0.72f, 0.56f, 1.12f, s.nearHills);
}

// A pill of `box`'s height.
Shape Pill(Box box) {
    return RoundedRect(box, box.h * 0.5f);
}

// --- the banner ---

struct BannerParts {
    float dp = 1;
    Box icon, badge, cta;
    float headlineX = 0, headlineY = 0, lineX = 0, lineY = 0;
};

// In the strip's own pixels (origin at its top-left), for a strip `h` pixels tall.
BannerParts BannerLayout(float w, float h) {
    BannerParts p;
    p.dp = h / 50;
    const float dp = p.dp;
    p.icon = {6 * dp, 6 * dp, h - 12 * dp, h - 12 * dp};
    p.badge = {p.icon.right() + 8 * dp, 8 * dp, 20 * dp, 13 * dp};
    p.headlineX = p.badge.right() + 6 * dp;
    p.headlineY = p.badge.centre().y;
    p.lineX = p.badge.x;
    p.lineY = 34 * dp;
    p.cta = {w - 8 * dp - 62 * dp, (h - 26 * dp) * 0.5f, 62 * dp, 26 * dp};
    return p;
}

// Paints the banner's art into `bmp` (its size, cleared), all of it or, under a RowBand, a band.
void PaintBanner(Bitmap* bmp) {
    const int w = bmp->width, h = bmp->height;
    const BannerParts p = BannerLayout(static_cast<float>(w), static_cast<float>(h));
    const float dp = p.dp;
    const Box whole{0, 0, static_cast<float>(w), static_cast<float>(h)};
    const Style& s = kBannerStyle;
    Fill(*bmp, RoundedRect(whole, 4 * dp), whole, Rgb(0xC9CED6));
    Fill(*bmp, RoundedRect(whole.Inset(dp), 3 * dp), whole, s.backTop, s.backBottom);
    PaintPicture(*bmp, p.icon, 8 * dp, s);
    Fill(*bmp, RoundedRect(p.badge, 3 * dp), p.badge, kBadge);
    Fill(*bmp, Pill(p.cta), p.cta, s.accent, s.accentDark);
}

void DrawBanner(DrawList& out, Box strip, const std::shared_ptr<const Bitmap>& art) {
    AddBox(out, kBannerOrder, art, strip, kWhite);
    const BannerParts p = BannerLayout(strip.w, strip.h);
    const float dp = p.dp, x = strip.x, y = strip.y;
    AddText(out, kBannerOrder, "Ad", true, 9 * dp, x + p.badge.centre().x, y + p.badge.centre().y,
            0.5f, kBadgeInk);
    AddText(out, kBannerOrder, "Test Ad", true, 14 * dp, x + p.headlineX, y + p.headlineY, 0, kInk);
    AddText(out, kBannerOrder, "Placeholder banner \u00B7 320\u00D750", false, 11 * dp, x + p.lineX,
            y + p.lineY, 0, kMutedInk);
    AddText(out, kBannerOrder, "OPEN", true, 11 * dp, x + p.cta.centre().x, y + p.cta.centre().y,
            0.5f, kWhite);
    if (PressedTarget() == Target::Banner)
        AddBox(out, kBannerOrder, nullptr, strip, Rgb(0x000000, 0.12f));
}

// --- the full-screen advert ---

struct CardParts {
    float dp = 1;  // the card's own scale: smaller where the screen is short
    Box card, picture, badge, chip, cta;
    float titleY = 0, bodyY = 0;
};

constexpr float kCardWidthDp = 300, kCardHeightDp = 401;

CardParts CardLayout(const Chrome& c) {
    const float top = c.barCentreY + 36 * c.dp, bottom = c.progress.y - 16 * c.dp;
    const float room = std::max(bottom - top, 1.0f);
    CardParts p;
    p.dp = c.dp * std::min({1.0f, room / (kCardHeightDp * c.dp),
                            (c.safe.w - 32 * c.dp) / (kCardWidthDp * c.dp)});
    const float dp = p.dp, w = kCardWidthDp * dp, h = kCardHeightDp * dp;
    p.card = {std::round(c.safe.centre().x - w * 0.5f), std::round(top + (room - h) * 0.45f),
              std::round(w), std::round(h)};
    const float inner = p.card.w - 28 * dp;
    p.picture = {p.card.x + 14 * dp, p.card.y + 14 * dp, inner, inner * 0.62f};
    p.badge = {p.picture.x + 10 * dp, p.picture.y + 10 * dp, 26 * dp, 16 * dp};
    p.titleY = p.picture.bottom() + 35 * dp;
    p.chip = {0, p.titleY + 25 * dp, 0, 24 * dp};
    p.bodyY = p.chip.bottom() + 24 * dp;
    p.cta = {p.card.x + 16 * dp, p.card.bottom() - 16 * dp - 46 * dp, p.card.w - 32 * dp, 46 * dp};
    return p;
}

bool Rewarded(FullscreenKind kind) {
    return kind == FullscreenKind::Rewarded || kind == FullscreenKind::RewardedInterstitial;
}

// The widest the countdown's text gets: its pill is sized once, for that.
std::string WidestCountdown(const Style& s) {
    return s.rewarded ? "\u2605 Reward granted" : "Ad \u00B7 5";
}

struct FullscreenParts {
    Chrome chrome;
    CardParts card;
    Box pill;
    float pillTextPx = 0, chipTextPx = 0;
};

FullscreenParts FullscreenLayout(const Style& s) {
    FullscreenParts p;
    p.chrome = FullscreenChrome();
    p.card = CardLayout(p.chrome);
    const float dp = p.chrome.dp, cdp = p.card.dp;
    p.pillTextPx = 13 * dp;
    const float pillW = TextWidth(WidestCountdown(s), true, p.pillTextPx) + 28 * dp;
    p.pill = {p.chrome.safe.x + 12 * dp, p.chrome.barCentreY - 15 * dp, std::max(pillW, 72 * dp),
              30 * dp};
    p.chipTextPx = 13 * cdp;
    const float chipW = TextWidth(s.label, true, p.chipTextPx) + 24 * cdp;
    p.card.chip.x = p.card.card.centre().x - chipW * 0.5f;
    p.card.chip.w = chipW;
    return p;
}

// Scattered sparkles, as fractions of the screen: fixed, so every frame shows the same art.
constexpr Vec2 kSparkles[] = {{0.08f, 0.22f}, {0.86f, 0.16f}, {0.93f, 0.42f}, {0.05f, 0.61f},
                              {0.18f, 0.9f},  {0.78f, 0.93f}, {0.62f, 0.07f}, {0.35f, 0.12f}};

// Paints the art into `bmp` (the screen's size, cleared), all of it or, under a RowBand, a band.
void PaintFullscreen(const Style& s, const FullscreenParts& p, const Box& screen, Bitmap& bmp) {
    const float dp = p.chrome.dp, cdp = p.card.dp;
    Fill(bmp, {}, screen, s.backTop, s.backBottom);
    // Two broad glows and a few sparkles behind the card.
    const float big = std::max(screen.w, screen.h);
    auto glow = [&](Vec2 at, float radius, Color colour) {
        // Full at the centre, fading all the way out to `radius`.
        const Box reach{at.x - radius, at.y - radius, radius * 2, radius * 2};
        Fill(bmp, Disc(at, radius * 0.5f), reach, colour, colour, radius);
    };
    glow({screen.w * 0.1f, screen.h * 0.12f}, big * 0.355f, WithAlpha(s.glowA, 0.35f));
    glow({screen.w * 0.95f, screen.h * 0.88f}, big * 0.31f, WithAlpha(s.glowB, 0.3f));
    for (size_t i = 0; i < std::size(kSparkles); ++i) {
        const Vec2 at{kSparkles[i].x * screen.w, kSparkles[i].y * screen.h};
        const float r = (1.5f + static_cast<float>(i % 3)) * dp;
        Fill(bmp, Disc(at, r), {at.x - 3 * r, at.y - 3 * r, 6 * r, 6 * r},
             WithAlpha(kWhite, 0.55f));
    }

    // The card, lifted by a soft shadow.
    const CardParts& c = p.card;
    // Painted only where the card leaves it showing: around the card's straight middle, in
    // four bands that do not overlap (each pixel is shaded once).
    const float drop = 8 * cdp, softness = 24 * cdp, reach = softness * 0.5f, corner = 20 * cdp;
    const Shape shadow = RoundedRect(c.card.Moved(0, drop), corner);
    const Color shade = Rgb(0x000000, 0.45f);
    const Box& k = c.card;
    const float wide = k.w + 2 * reach, middle = k.h - 2 * corner;
    const Box around[] = {
        {k.x - reach, k.y + drop - reach, wide, corner + reach - drop},
        {k.x - reach, k.bottom() - corner, wide, corner + drop + reach},
        {k.x - reach, k.y + corner, reach, middle},
        {k.right(), k.y + corner, reach, middle},
    };
    for (const Box& b : around)
        Fill(bmp, shadow, b, shade, shade, softness);
    Fill(bmp, RoundedRect(c.card, 20 * cdp), c.card, Rgb(0xFFFFFF), Rgb(0xF2F4F8));
    PaintPicture(bmp, c.picture, 14 * cdp, s);
    Fill(bmp, RoundedRect(c.badge, 4 * cdp), c.badge, kBadge);
    Fill(bmp, Pill(c.chip), c.chip, WithAlpha(s.accent, 0.16f));
    Fill(bmp, Pill(c.cta), c.cta, s.accent, s.accentDark);

    // The controls: the countdown's pill, the close button, the countdown's track.
    const Chrome& ch = p.chrome;
    const Color glass = Rgb(0x000000, 0.42f);
    Fill(bmp, Pill(p.pill), p.pill, glass);
    const Vec2 centre = ch.close.centre();
    const float r = ch.close.w * 0.5f;
    Fill(bmp, Disc(centre, r), ch.close, glass);
    Fill(bmp, Ring(centre, r - 1.5f * dp, 1.75f * dp), ch.close, WithAlpha(kWhite, 0.9f));
    const float arm = 5.5f * dp;
    const Shape cross = Union(Line(centre + Vec2{-arm, -arm}, centre + Vec2{arm, arm}, 2.25f * dp),
                              Line(centre + Vec2{-arm, arm}, centre + Vec2{arm, -arm}, 2.25f * dp));
    Fill(bmp, cross, ch.close, kWhite);
    Fill(bmp, Pill(ch.progress), ch.progress, WithAlpha(kWhite, 0.22f));
}

// The backdrop is the size of the window: its pixels go to the renderer's upload and are not
// held beside its texture. `painted` (the art painted ahead, whole) is what the first upload
// takes; any later one (the texture was let go) paints it again.
std::shared_ptr<const Bitmap> FullscreenArt(const Style& s, const FullscreenParts& p,
                                            std::shared_ptr<Bitmap> painted) {
    const Box screen = ScreenBox();
    auto art = std::make_shared<Bitmap>();
    art->width = static_cast<int>(screen.w);
    art->height = static_cast<int>(screen.h);
    art->source = [s, p, screen, painted = std::move(painted)](Bitmap& into) mutable {
        if (painted) {
            into = std::move(*painted);
            painted.reset();
            return true;
        }
        into = Bitmap(static_cast<int>(screen.w), static_cast<int>(screen.h));
        PaintFullscreen(s, p, screen, into);
        return true;
    };
    return art;
}

void DrawFullscreen(DrawList& out, const FullscreenOnScreen& f, const Style& s,
                    const FullscreenParts& p, const std::shared_ptr<const Bitmap>& art,
                    const std::shared_ptr<const Bitmap>& disc) {
    const int o = kFullscreenOrder;
    AddBox(out, o, art, ScreenBox(), kWhite);
    const CardParts& c = p.card;
    const float cdp = c.dp, mid = c.card.centre().x;
    AddText(out, o, "Ad", true, 10 * cdp, c.badge.centre().x, c.badge.centre().y, 0.5f, kBadgeInk);
    AddText(out, o, "Test Ad", true, 30 * cdp, mid, c.titleY, 0.5f, kInk);
    AddText(out, o, s.label, true, p.chipTextPx, mid, c.chip.centre().y, 0.5f, s.accentDark);
    AddText(out, o, "A real advert appears here", false, 14 * cdp, mid, c.bodyY, 0.5f, kMutedInk);
    AddText(out, o, "in the published game.", false, 14 * cdp, mid, c.bodyY + 20 * cdp, 0.5f,
            kMutedInk);
    AddText(out, o, "Learn more", true, 16 * cdp, mid, c.cta.centre().y, 0.5f, kWhite);

    const Chrome& ch = p.chrome;
    AddText(out, o, CountdownLabel(f), true, p.pillTextPx, p.pill.centre().x, p.pill.centre().y,
            0.5f, s.rewarded && f.rewardGranted ? kGold : kWhite);
    // The bar fills as the countdown runs out.
    const double total = f.shownFor + f.countdown;
    const float done = f.countdown > 0 && total > 0 ? static_cast<float>(f.shownFor / total) : 1;
    Box bar = ch.progress;
    bar.w = std::round(bar.w * std::clamp(done, 0.0f, 1.0f));
    if (bar.w > 0) AddBox(out, o, nullptr, bar, s.rewarded ? kGold : WithAlpha(kWhite, 0.9f));
    if (PressedTarget() == Target::Close) AddBox(out, o, disc, ch.close, WithAlpha(kWhite, 0.3f));
}

// --- the art, painted once for the screen it was made for ---

struct ArtCache {
    int bannerW = 0, bannerH = 0;
    std::shared_ptr<const Bitmap> banner;
    // The art of the banner that is loading, painted ahead a band of rows a frame, up to `row`.
    std::shared_ptr<Bitmap> coming;
    int comingRow = 0;
    struct Key {
        int width = 0, height = 0;
        ScreenRect safe;
        FullscreenKind kind = FullscreenKind::None;
        bool operator==(const Key&) const = default;
    } fullscreenKey;
    std::shared_ptr<const Bitmap> fullscreen, disc;
    // The art of each full-screen kind that may show next, painted ahead a band a frame (rows
    // up to `row`) for the screen of `key`.
    struct Ahead {
        Key key;
        std::shared_ptr<Bitmap> art;
        int row = 0;
        bool labelled = false;  // its labels' glyphs are in the atlases
    } ahead[3];
};
ArtCache& Cache() {
    static ArtCache c;
    return c;
}

// A frame's share of a banner's art painted ahead.
constexpr int kBannerRowsAFrame = 24;
// A frame's share of a full-screen advert's art painted ahead, in pixels: some 30 rows of a 3x
// phone's screen, 1 to 2 ms of the browser's main thread. A 3x phone's art (1170 x 2080) takes
// some 80 frames, where painting it whole took 70 to 110 ms in the frame the advert showed in.
constexpr long kFullscreenPixelsAFrame = 32768;
// Art up to this size is painted in the frame its advert opens in (a 540 x 960 window's is
// some 430,000 pixels, a few milliseconds): painted ahead, it would be held (1.7 MB a kind)
// for as long as an advert of its kind may come, most of a game.
constexpr long kFullscreenPaintedWholeUpTo = 600000;

// The countdown as an advert opens (the SDK's 5 s).
constexpr double kFullCountdown = 5;

constexpr FullscreenKind kFullscreenKinds[] = {
    FullscreenKind::Interstitial, FullscreenKind::Rewarded, FullscreenKind::RewardedInterstitial};

ArtCache::Ahead& AheadOf(ArtCache& cache, FullscreenKind kind) {
    return cache.ahead[static_cast<int>(kind) - static_cast<int>(FullscreenKind::Interstitial)];
}

ArtCache::Key FullscreenKey(FullscreenKind kind) {
    return {Screen::width(), Screen::height(), Screen::safeArea(), kind};
}

// Paints up to `rows` more rows of `ahead`'s art (made afresh for `key` when it was made for
// another screen); true once its last row is painted.
bool PaintAhead(ArtCache::Ahead& ahead, const ArtCache::Key& key, long rows) {
    const Box screen = ScreenBox();
    const int w = static_cast<int>(screen.w), h = static_cast<int>(screen.h);
    if (w < 1 || h < 1) return true;
    if (!ahead.art || !(ahead.key == key)) {
        ahead.key = key;
        ahead.art = std::make_shared<Bitmap>(w, h);
        ahead.row = 0;
    }
    if (ahead.row >= h) return true;
    const Style s = StyleOf(key.kind);
    const int end = ahead.row + static_cast<int>(std::min<long>(h - ahead.row, rows));
    {
        const art::RowBand band(ahead.row, end);
        PaintFullscreen(s, FullscreenLayout(s), screen, *ahead.art);
    }
    ahead.row = end;
    return end >= h;
}

// The art of the kinds that may show next, a frame's share at a time, one kind after the
// other: its rows, then its labels laid out once, so that the frame the advert shows in adds
// none of their glyphs to the atlases. A kind that no longer may show lets its art go.
void PaintFullscreensAhead(ArtCache& cache) {
    const Box screen = ScreenBox();
    const bool small =
        static_cast<long>(screen.w) * static_cast<long>(screen.h) <= kFullscreenPaintedWholeUpTo;
    bool busy = false;
    for (FullscreenKind kind : kFullscreenKinds) {
        ArtCache::Ahead& ahead = AheadOf(cache, kind);
        if (small || !Simulation::fullscreenComing(kind)) {
            ahead = {};
            continue;
        }
        if (busy) continue;
        busy = true;
        const ArtCache::Key key = FullscreenKey(kind);
        if (!ahead.art || !(ahead.key == key) || ahead.row < ahead.art->height) {
            const long width = std::max(1, static_cast<int>(screen.w));
            PaintAhead(ahead, key, std::max(1L, kFullscreenPixelsAFrame / width));
            ahead.labelled = false;
        } else if (!std::exchange(ahead.labelled, true)) {
            const Style s = StyleOf(kind);
            DrawList scratch;
            DrawFullscreen(scratch, {kind, 0, kFullCountdown, false}, s, FullscreenLayout(s),
                           nullptr, nullptr);
        } else {
            busy = false;
        }
    }
}

// Paints up to `rows` more rows of the art for a banner in `strip`, unless it is painted; the
// cache's banner art once the last row is.
void PaintBannerAhead(ArtCache& cache, Box strip, int rows) {
    const int w = static_cast<int>(strip.w), h = static_cast<int>(strip.h);
    if (w < 1 || h < 1 || (cache.banner && cache.bannerW == w && cache.bannerH == h)) return;
    if (!cache.coming || cache.coming->width != w || cache.coming->height != h) {
        cache.coming = std::make_shared<Bitmap>(w, h);
        cache.comingRow = 0;
    }
    const int end = static_cast<int>(std::min<long>(h, static_cast<long>(cache.comingRow) + rows));
    {
        const art::RowBand band(cache.comingRow, end);
        PaintBanner(cache.coming.get());
    }
    cache.comingRow = end;
    if (end < h) return;
    cache.bannerW = w;
    cache.bannerH = h;
    cache.banner = std::move(cache.coming);
    cache.coming = nullptr;
}

}  // namespace

std::string CountdownLabel(const FullscreenOnScreen& f) {
    // Whole seconds still to go, counted up as a clock shows them: 4.2 s left reads "5".
    const int seconds = std::max(1, static_cast<int>(std::ceil(f.countdown)));
    if (Rewarded(f.kind))
        return f.rewardGranted ? "\u2605 Reward granted" : "Reward in " + std::to_string(seconds);
    return f.countdown > 0 ? "Ad \u00B7 " + std::to_string(seconds) : "Ad";
}

void Draw(DrawList& out) {
    ArtCache& cache = Cache();
    const FullscreenOnScreen f = Simulation::fullscreen();
    if (f.kind != FullscreenKind::None) {
        const Style s = StyleOf(f.kind);
        const FullscreenParts parts = FullscreenLayout(s);
        const ArtCache::Key key = FullscreenKey(f.kind);
        if (!cache.fullscreen || !(cache.fullscreenKey == key)) {
            cache.fullscreenKey = key;
            // What was painted ahead for this screen, its last rows painted now if need be.
            ArtCache::Ahead& ahead = AheadOf(cache, f.kind);
            std::shared_ptr<Bitmap> painted;
            if (ahead.art && ahead.key == key && PaintAhead(ahead, key, LONG_MAX))
                painted = std::move(ahead.art);
            ahead = {};
            cache.fullscreen = FullscreenArt(s, parts, std::move(painted));
            const Box close = parts.chrome.close;
            auto disc =
                std::make_shared<Bitmap>(static_cast<int>(close.w), static_cast<int>(close.h));
            const Box local{0, 0, close.w, close.h};
            Fill(*disc, Disc(local.centre(), close.w * 0.5f), local, kWhite);
            cache.disc = disc;
        }
        DrawFullscreen(out, f, s, parts, cache.fullscreen, cache.disc);
        out.coveredBelow = kAdsLayer;  // the advert is opaque over the whole view
        return;
    }
    // A full-screen advert's art is the size of the window: it goes with the advert (and its
    // textures with it); the kinds that may show next have theirs painted ahead meanwhile.
    cache.fullscreen = cache.disc = nullptr;
    cache.fullscreenKey = {};
    PaintFullscreensAhead(cache);
    const auto strip = BannerBox();
    if (!strip) {
        // A banner loading shows in a while: its art is painted meanwhile, so that the frame
        // it shows in does not paint it whole (a 3x phone's strip is some 160,000 pixels).
        if (const auto coming = Simulation::comingBanner())
            PaintBannerAhead(cache, BannerBoxOf(*coming), kBannerRowsAFrame);
        return;
    }
    if (strip->w < 1 || strip->h < 1) return;
    PaintBannerAhead(cache, *strip, std::numeric_limits<int>::max());
    DrawBanner(out, *strip, cache.banner);
}

void ForgetArt() {
    Cache() = {};
}

float PaintedAhead(FullscreenKind kind) {
    if (kind == FullscreenKind::None) return 0;
    const ArtCache::Ahead& ahead = AheadOf(Cache(), kind);
    if (!ahead.art || !(ahead.key == FullscreenKey(kind)) || ahead.art->height < 1) return 0;
    return static_cast<float>(ahead.row) / static_cast<float>(ahead.art->height);
}

}  // namespace sv::adsdk::overlay
