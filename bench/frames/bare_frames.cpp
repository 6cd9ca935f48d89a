// The floor that sv_frame_cpu's figures are measured against: a bare SDL program that opens a
// 540 x 960 window with SDL's software renderer and clears and presents every frame at 60 fps,
// with the same pacing as the game's window loop. Prints the main thread's CPU time per frame.
//
//   sv_bare_frames [--frames N]      (600 unless given; the first 60 are not counted)

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
    int frames = 600;
    if (argc == 3 && std::strcmp(argv[1], "--frames") == 0)
        frames = std::max(61, std::atoi(argv[2]));
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "sv_bare_frames: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* win =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 540, 960, 0);
    SDL_Renderer* renderer = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "sv_bare_frames: %s\n", SDL_GetError());
        return 1;
    }
    const Uint64 freq = SDL_GetPerformanceFrequency(), period = freq / 60;
    Uint64 next = SDL_GetPerformanceCounter();
    std::vector<double> cpu;
    for (int f = 0; f < frames; ++f) {
        const double start = ThreadCpuMs();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(renderer, 10, 16, 48, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        if (f >= 60) cpu.push_back(ThreadCpuMs() - start);
        next += period;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (next > now) SDL_Delay(static_cast<Uint32>((next - now) * 1000 / freq));
    }
    std::sort(cpu.begin(), cpu.end());
    double sum = 0;
    for (double x : cpu)
        sum += x;
    std::printf("{\"frames\": %zu, \"cpuMsMedian\": %.3f, \"cpuMsMean\": %.3f}\n", cpu.size(),
                cpu[cpu.size() / 2], sum / cpu.size());
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
