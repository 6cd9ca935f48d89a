// Writes review sheets of the procedural art to OUTPUT_DIR, for judging it by eye:
//   sprites.png   every sprite over the background, as a player sees them
//   seams.png     the two background seams, as the scrolling shows them
//   zoom.png      ships, opponents and small art at three times their size, to judge edges
//   overview.png  both background pieces whole, stacked as they scroll, at a third of their size
//   booms.png     the frames of both explosions
//   ui.png        the UI skins and icons; the second bar shows a partial fill
//   play.png      a mock frame of play at 720 × 1280

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/art/art.h"
#include "content/art/paint.h"
#include "platform/render/png.h"

namespace {

using namespace sv::art;
using sv::Bitmap;
using sv::Color32;
using sv::Sprite;

constexpr int kPieceHeight = 1895;  // a background piece, in pixels

// Every sprite but the background pieces, in the order the sheet lays them out.
std::vector<Sprite> Sprites() {
    // The order matters to the reader of the sheet only: sprites are placed from left to right as
    // they stand here, with the explosion frames last.
    std::vector<Sprite> v;
    for (int i = 0; i < 5; ++i)
        v.push_back(Ship(i));
    for (int i = 0; i < 3; ++i)
        v.push_back(Enemy(i));
    for (int i = 0; i < 2; ++i)
        v.push_back(Boss(i));
    for (int i = 0; i < 3; ++i)
        v.push_back(EnemyBullet(i));
    // Each name in this list is a function without arguments that returns one sprite, so a new
    // piece of art of that kind needs only its name added.
    for (Sprite (*one)() :
         {ShipHitEffect, ShieldBubble,    EngineFlame,   Escort,       Shot,          BigShot,
          HealthPickup,  BigShotPickup,   HealthSparkle, PowerSparkle, HitSpark,      Panel,
          Button,        HpBarFrame,      HpBarFill,     HpReadout,    DamageEdge,    Logo,
          IconSettings,  IconDoubleScore, IconShield,    IconShare,    IconChallenge, IconRank,
          IconClose,     IconPlay})
        v.push_back(one());
    for (int size = 0; size < 2; ++size)
        for (const Sprite& frame : ExplosionFrames(size))
            v.push_back(frame);
    return v;
}

Bitmap SpriteSheet() {
    Canvas sheet(1440, 1280);
    // The two pieces stand side by side, 720 pixels each, and start 300 rows above the sheet, so
    // it shows their rows from 300 on.
    sheet.Draw(*Background(0).image, 0, -300);
    sheet.Draw(*Background(1).image, 720, -300);
    int x = 10, y = 10, rowH = 0;
    for (const Sprite& s : Sprites()) {
        const Bitmap& b = *s.image;
        // Sprites flow like words on a line and keep a margin of 10 pixels at the right. At x =
        // 1300 a sprite 130 wide ends at 1430 and stays; one of 131 starts a new row. The row then
        // moves down by the tallest sprite of the row just ended, plus 10.
        if (x + b.width > 1430) {
            x = 10;
            y += rowH + 10;
            rowH = 0;
        }
        sheet.Draw(b, x, y);
        x += b.width + 10;
        rowH = std::max(rowH, b.height);
    }
    return sheet.ToBitmap();
}

Bitmap Seams() {
    Canvas seams(1440, 400);
    // 200 - 1895 = -1695, so only the last 200 rows of the upper piece show, and the lower piece
    // begins right at row 200. The left half joins piece 0 above piece 1, the right half piece 1
    // above piece 0.
    seams.Draw(*Background(0).image, 0, 200 - kPieceHeight);
    seams.Draw(*Background(1).image, 0, 200);
    seams.Draw(*Background(1).image, 720, 200 - kPieceHeight);
    seams.Draw(*Background(0).image, 720, 200);
    return seams.ToBitmap();
}

Bitmap Zoom() {
    Canvas zoom(1440, 1140);
    zoom.Draw(*Background(0).image, 0, 0);
    zoom.Draw(*Background(0).image, 720, -800);
    zoom.Draw(*Background(1).image, 0, 760);
    zoom.Draw(*Background(1).image, 720, 760);
    int x = 10, y = 10;
    // `x` and `y` are captured by reference, so the place on the sheet carries over from one call
    // to the next.
    auto zoomed = [&](const Sprite& s) {
        const Bitmap& b = *s.image;
        // Each source pixel becomes a 3 × 3 block: columns 0, 1 and 2 read source column 0.
        // Nothing is smoothed, which keeps the edges as they were drawn.
        Bitmap big(b.width * 3, b.height * 3);
        for (int by = 0; by < big.height; ++by)
            for (int bx = 0; bx < big.width; ++bx)
                big.at(bx, by) = b.at(bx / 3, by / 3);
        if (x + big.width > 1430) {
            x = 10;
            // Rows are a fixed 380 apart, whatever their sprites measure. A sprite up to 126
            // pixels high, 378 when enlarged, stays clear of the next row.
            y += 380;
        }
        zoom.Draw(big, x, y);
        x += big.width + 10;
    };
    for (int i = 0; i < 5; ++i)
        zoomed(Ship(i));
    for (int i = 0; i < 3; ++i)
        zoomed(Enemy(i));
    zoomed(Escort());
    for (Sprite (*small)() : {Shot, BigShot, HealthPickup, BigShotPickup, HealthSparkle, HitSpark})
        zoomed(small());
    for (int i = 0; i < 3; ++i)
        zoomed(EnemyBullet(i));
    return zoom.ToBitmap();
}

Bitmap Overview() {
    Bitmap overview(480, 1264);
    for (int y = 0; y < overview.height; ++y) {
        for (int x = 0; x < overview.width; ++x) {
            // The sums are ints because nine channel values can reach 9 × 255 = 2295, far beyond a
            // byte.
            int sum[3] = {0, 0, 0};
            for (int k = 0; k < 9; ++k) {
                // `k` walks a 3 × 3 block of source pixels, k % 3 across and k / 3 down. At x =
                // 250, 750 % 720 = 30, so columns 30 to 32 of the right-hand strip are averaged.
                int sx = x * 3 % 720 + k % 3, sy = y * 3 + k / 3;
                // Exactly one of the two conditions selects piece 1. The left strip therefore has
                // piece 0 over piece 1, and the right strip the reverse, so both seams can be
                // seen.
                const Bitmap& piece = *Background((x >= 240) ^ (sy >= kPieceHeight)).image;
                // The sheet spans 1264 × 3 = 3792 source rows, two more than both pieces have. The
                // remainder brings rows 3790 and 3791 back to 0 and 1, inside the image.
                Color32 c = piece.at(sx, std::min(sy % kPieceHeight, kPieceHeight - 1));
                sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
            }
            overview.at(x, y) = {static_cast<uint8_t>(sum[0] / 9), static_cast<uint8_t>(sum[1] / 9),
                                 static_cast<uint8_t>(sum[2] / 9), 255};
        }
    }
    return overview;
}

Bitmap Booms() {
    Canvas booms(1440, 760);
    booms.FillAll(Hex(0x060A24));
    // Both explosions must have at least eight frames. The small ones stand in one row, 130 pixels
    // apart; the large ones in two rows of four, so frame 5 lands at x = 340, y = 440.
    for (int f = 0; f < 8; ++f) {
        booms.Draw(*ExplosionFrames(0)[f].image, 10 + f * 130, 10);
        booms.Draw(*ExplosionFrames(1)[f].image, 10 + (f % 4) * 330, 120 + (f / 4) * 320);
    }
    return booms.ToBitmap();
}

Bitmap Ui() {
    Canvas ui(960, 700);
    ui.Draw(*Background(1).image, 0, -400);
    ui.Draw(*Background(1).image, 720, -400);
    ui.Draw(*Panel().image, 10, 10);
    ui.Draw(*Button().image, 150, 10);
    ui.Draw(*HpBarFrame().image, 400, 10);
    // The fill goes 6 pixels in from the frame's corner on both axes and is drawn after it, so it
    // lies on top. The partial bar below keeps the same offset.
    ui.Draw(*HpBarFill().image, 406, 16);
    ui.Draw(*HpBarFrame().image, 400, 70);
    // A copy is changed, so the shared fill image stays whole. Columns from two fifths of the
    // width on become transparent: of 200 columns, the first 80 remain.
    Bitmap part = *HpBarFill().image;
    for (int y = 0; y < part.height; ++y)
        for (int x = part.width * 2 / 5; x < part.width; ++x)
            part.at(x, y).a = 0;
    ui.Draw(part, 406, 76);
    ui.Draw(*Logo().image, 10, 150);
    ui.Draw(*Button().image, 340, 160);
    ui.Draw(*IconPlay().image, 412, 156);
    int icons = 0;
    for (Sprite (*icon)() : {IconSettings, IconDoubleScore, IconShield, IconShare, IconChallenge,
                             IconRank, IconClose, IconPlay}) {
        // Four icons to a row: icon 5 is in column 1 of row 1, at x = 490, y = 430.
        ui.Draw(*icon().image, 340 + (icons % 4) * 150, 280 + (icons / 4) * 150);
        ++icons;
    }
    return ui.ToBitmap();
}

Bitmap Play() {
    Canvas play(720, 1280);
    play.Draw(*Background(0).image, 0, -500);
    // One unit is 100 pixels and y points up, so it is subtracted. The pivot is measured from the
    // sprite's bottom, hence 1 - pivot.y. A 100 × 100 sprite with a central pivot at (0, -3.5)
    // gets its corner at (310, 940).
    auto at = [&](const Sprite& s, float x, float y) {  // world units, origin at the centre
        const Bitmap& b = *s.image;
        int px = static_cast<int>(360 + x * 100 - b.width * s.pivot.x);
        int py = static_cast<int>(640 - y * 100 - b.height * (1 - s.pivot.y));
        play.Draw(b, px, py);
    };
    at(Boss(0), 0, 4.6f);
    at(Escort(), -1.6f, 2.8f);
    at(Escort(), 1.7f, 3.0f);
    for (int i = 0; i < 5; ++i)
        at(EnemyBullet(i % 3), -1.0f + i * 0.5f, 2.6f - (i % 2) * 0.3f);
    at(Enemy(0), -2.4f, 1.2f);
    at(Enemy(1), 2.2f, 0.4f);
    at(Enemy(2), -0.6f, -0.2f);
    at(ExplosionFrames(0)[3], 1.0f, 1.6f);
    at(HitSpark(), 0.1f, 3.3f);
    at(HealthPickup(), 2.6f, -1.6f);
    at(BigShotPickup(), -2.7f, -2.4f);
    for (int i = 0; i < 4; ++i) {
        at(Shot(), -0.32f, -2.4f + i * 0.9f);
        at(Shot(), 0.32f, -2.4f + i * 0.9f);
        at(Shot(), 0, -2.2f + i * 0.9f);
    }
    // Later drawings cover earlier ones, so the flame goes under the ship and the shield over it.
    at(EngineFlame(), 0, -3.85f);
    at(Ship(0), 0, -3.5f);
    at(ShieldBubble(), 0, -3.5f);
    at(HpBarFrame(), 0, 5.9f);
    at(HpBarFill(), 0, 5.9f);
    return play.ToBitmap();
}

struct Sheet {
    const char* file;
    // Holds the function and not its picture, so a sheet is drawn only when its turn comes and is
    // released after writing.
    std::function<Bitmap()> draw;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sv_art_sheets OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    // With `ec` passed in, a failure is reported there and not thrown. A folder that already
    // exists is no error.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 2;
    }
    const Sheet sheets[] = {{"sprites.png", SpriteSheet},
                            {"seams.png", Seams},
                            {"zoom.png", Zoom},
                            {"overview.png", Overview},
                            {"booms.png", Booms},
                            {"ui.png", Ui},
                            {"play.png", Play}};
    for (const Sheet& sheet : sheets) {
        const std::string path = (dir / sheet.file).string();
        // The first failed write ends the run with 1, leaving the sheets already written in place;
        // wrong arguments or an unusable folder give 2. A path is printed only once its file has
        // been written.
        if (!sv::WritePng(path, sheet.draw())) return 1;  // the writer has logged why
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
