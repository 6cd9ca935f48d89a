// The reference that start-up is measured against: a bare SDL program that opens a software
// renderer, clears and presents one 540 x 960 frame, and exits. Headless it renders into an
// off-screen surface, as the game's headless screenshots do; with --window it opens a window.
// Like sv_first_menu_frame, it reports the moment of its present (shown_stamp.h).
//
//   sv_bare_frame [--window]

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "shown_stamp.h"

int main(int argc, char** argv) {
    const bool window = argc > 1 && std::strcmp(argv[1], "--window") == 0;
    if (SDL_Init(window ? SDL_INIT_VIDEO : 0) != 0) {
        std::fprintf(stderr, "sv_bare_frame: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* win = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (window) {
        win =
            SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 540, 960, 0);
        if (win) renderer = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    } else {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
    }
    if (!renderer) {
        std::fprintf(stderr, "sv_bare_frame: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 10, 16, 48, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    StampShown();
    SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (win) SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
