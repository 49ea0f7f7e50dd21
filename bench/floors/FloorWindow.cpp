// The bare window the game's start-up and memory are held against: SDL opens a window with the
// accelerated renderer the game asks for, clears and presents. It prints the steady clock after
// its first present, so the one who started it can tell how long that took.
//
//   shaqi_floor_window [--size WxH] [--frames N]
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    int w = 1280, h = 720;
    long frames = 1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--size") && i + 1 < argc &&
            std::sscanf(argv[i + 1], "%dx%d", &w, &h) == 2) {
            ++i;
        } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            frames = std::atol(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: shaqi_floor_window [--size WxH] [--frames N]\n");
            return 2;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "shaqi_floor_window: %s\n", SDL_GetError());
        return 2;
    }
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE)
               : nullptr;
    if (!r) {
        std::fprintf(stderr, "shaqi_floor_window: %s\n", SDL_GetError());
        SDL_Quit();
        return 2;
    }
    for (long f = 0; f < frames; ++f) {
        SDL_PumpEvents();
        SDL_SetRenderDrawColor(r, 20, 20, 30, 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
        if (f == 0) {
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
                    .count();
            std::printf("first-present-clock-ms %.3f\n", ms);
            std::fflush(stdout);
        }
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
