// The cheapest SDL program that shows a 540 × 960 window at 60 frames a second: it
// clears and presents, nothing else. tools/bench-desktop.sh runs it next to the game
// to tell what the game costs from what any window costs on the same machine.
//   empty_window [--renderer software|gpu]
// software: a plain framebuffer (SDL_FRAMEBUFFER_ACCELERATION=0) filled and updated;
// gpu: an accelerated renderer with vsync. Prints the time to the first frame.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    bool software = false;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--renderer") == 0) software = std::strcmp(argv[i + 1], "software") == 0;
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960, 0);
    SDL_Renderer* renderer =
        software ? nullptr : SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!window || (!software && !renderer)) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    bool vsync = false;
    if (renderer) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    const auto period = std::chrono::microseconds(16667);
    auto next = std::chrono::steady_clock::now();
    bool first = true;
    for (;;) {
        SDL_Event e;
        bool quit = false;
        while (SDL_PollEvent(&e))
            quit = quit || e.type == SDL_QUIT;
        if (quit) break;
        if (renderer) {
            SDL_SetRenderDrawColor(renderer, 150, 200, 100, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
        } else if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 150, 200, 100));
            SDL_UpdateWindowSurface(window);
        }
        if (first) {
            first = false;
            std::printf("start-up to first frame: %.1f ms\n",
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            std::fflush(stdout);
        }
        if (!vsync) {
            next += period;
            const auto now = std::chrono::steady_clock::now();
            if (next < now) next = now;
            std::this_thread::sleep_until(next);
        }
    }
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
