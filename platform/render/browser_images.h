#pragma once
// Large pictures a browser decodes itself (web build, GPU target only). Its image decoder runs
// off the page's main thread, so a picture asked for while the game starts (a background the
// first frame draws) is decoded beside the game's own start-up rather than in the first frame,
// and its texture filled straight from the decoded picture. The same pixels as the game's own
// PNG reader gives: no colour-space conversion, alpha not premultiplied. Elsewhere (native,
// headless, a software target) none of this does anything and the picture is read as ever.

#include <string>

struct SDL_Renderer;
struct SDL_Texture;

namespace sv::browser_images {

// Starts decoding the PNG `file` (of the page's file system); nothing where unsupported.
void DecodeAhead(const std::string& file);
// The texture of `file` (of `width` x `height`, static RGBA32, blended, linear), filled from its
// decoded picture, which is then let go; nullptr when that is not ready, failed or not of that
// size (the caller then reads the file itself).
SDL_Texture* Upload(SDL_Renderer* target, const std::string& file, int width, int height);
// Whether Upload would find the decoded picture now.
bool Ready(const std::string& file, int width, int height);

}  // namespace sv::browser_images
