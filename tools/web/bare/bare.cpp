// The reference the web build's start-up is measured against: a bare SDL page built with the
// same sysroot and flags as the game that opens a window (the page's canvas) with the renderer
// the game asks for, clears and presents one 540 x 960 frame. Like the game's page it offers
// window.skyvolley.ready, which resolves once that frame is presented, so one driver times both.

#include <SDL.h>
#include <emscripten.h>

#include <cstdio>

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // as the game's window asks
    SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                       540, 960, SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (win && !renderer) renderer = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "bare: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 10, 16, 48, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    EM_ASM(Module.svFramePresented(););
    // The page stays as it is: returning leaves the runtime (and the canvas) alive.
    return 0;
}
