// Writes the app icon as a PNG: the build's step for the launcher icon that is installed.
//   sv_app_icon OUTPUT.png [SIZE]     (SIZE in pixels, 256 unless given)

#include <charconv>
#include <cstdio>
#include <string>

#include "content/art/app_icon.h"
#include "platform/render/png.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: sv_app_icon OUTPUT.png [SIZE]\n");
        return 2;
    }
    int size = 256;
    if (argc == 3) {
        const std::string s = argv[2];
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), size);
        if (ec != std::errc() || end != s.data() + s.size() || size < sv::art::kMinAppIconSize ||
            size > sv::art::kMaxAppIconSize) {
            std::fprintf(
                stderr,
                "sv_app_icon: SIZE needs a whole number of pixels from %d to %d, got '%s'\n",
                sv::art::kMinAppIconSize, sv::art::kMaxAppIconSize, argv[2]);
            return 2;
        }
    }
    // WritePng logs one line naming the file when it cannot write it.
    return sv::WritePng(argv[1], *sv::art::AppIcon(size).image) ? 0 : 1;
}
