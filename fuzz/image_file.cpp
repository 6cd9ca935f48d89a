// The PNG reader of the baked sprites: any file is an image within the use's size, read the same
// whole, by its header, a row at a time and by the load's check, or refused in one line naming
// it with the bitmap left as it was; nothing larger than the use takes is allocated (libFuzzer's
// malloc limit).

#include <fstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/io/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = sv::fuzz::ScratchFolder() + "/sprite.png";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << sv::fuzz::Text(data, size);
    constexpr sv::ImageLimits kUse{256, 256, "a fuzzed sprite"};

    sv::Bitmap image(1, 1, {1, 2, 3, 4});
    std::string error;
    const bool read = sv::LoadImageFile(path, image, error, kUse);
    int w = 0, h = 0;
    std::string sizeError;
    const bool sized = sv::ReadImageSize(path, w, h, sizeError, kUse);
    int cw = 0, ch = 0;
    std::string checkError;
    const bool checked = sv::CheckImageFile(path, cw, ch, checkError, kUse);
    sv::fuzz::Check(checked || (checkError.rfind(path + ": ", 0) == 0 &&
                                checkError.find('\n') == std::string::npos),
                    "the check refuses in one line naming the file: " + checkError);
    // What the check passes is an image within its use, of the size its header gives.
    sv::fuzz::Check(!checked || (cw > 0 && ch > 0 && cw <= kUse.maxWidth && ch <= kUse.maxHeight),
                    "a file checked is within its use");
    sv::fuzz::Check(!checked || !sized || (cw == w && ch == h),
                    "the check reads the header's size");
    int rows = 0;
    std::string rowsError;
    const bool allRows = sv::ReadImageRows(
        path, [&rows](int y, const sv::Color32*) { sv::fuzz::Check(y == rows++, "rows in order"); },
        rowsError, kUse);
    if (!read) {
        sv::fuzz::Check(image.width == 1 && image.pixels.size() == 1 &&
                            image.pixels[0] == sv::Color32{1, 2, 3, 4},
                        "a refused file leaves the bitmap as it was");
        sv::fuzz::Check(error.rfind(path + ": ", 0) == 0 && error.size() > path.size() + 2 &&
                            error.find('\n') == std::string::npos,
                        "one line naming the file: " + error);
        return 0;
    }
    sv::fuzz::Check(
        image.complete() && image.width <= kUse.maxWidth && image.height <= kUse.maxHeight,
        "an image read is whole and within its use");
    sv::fuzz::Check(sized && w == image.width && h == image.height,
                    "its header gives the size it reads at: " + sizeError);
    // An interlaced file cannot be read a row at a time; any other gives every row.
    sv::fuzz::Check(!allRows || rows == image.height, "all the rows, once each");
    return 0;
}
