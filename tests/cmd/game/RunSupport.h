// What several program tests share: a run of the game in this process with its two streams
// caught, and a PNG read back as RGBA pixels.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GameRun.h"
#include "platform/engine/Engine.h"

namespace game::test_support {

inline int RunInProcess(const GameOptions& options, std::string& out, std::string& err) {
    std::FILE* o = std::tmpfile();
    std::FILE* e = std::tmpfile();
    int status = -1;
    {
        platform::engine::Engine engine;
        status = RunGame(engine, options, o, e);
    }
    auto slurp = [](std::FILE* f) {
        std::string text;
        std::rewind(f);
        for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
        std::fclose(f);
        return text;
    };
    out = slurp(o);
    err = slurp(e);
    return status;
}

struct Picture {
    int W = 0, H = 0;
    std::vector<uint8_t> Px;
    explicit Picture(const std::filesystem::path& file) {
        SDL_Surface* s = IMG_Load(file.string().c_str());
        if (s == nullptr) return;
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        W = c->w;
        H = c->h;
        for (int y = 0; y < H; ++y) {
            const auto* row = static_cast<const uint8_t*>(c->pixels) + static_cast<ptrdiff_t>(y) * c->pitch;
            Px.insert(Px.end(), row, row + W * 4);
        }
        SDL_FreeSurface(c);
    }
    const uint8_t* At(int x, int y) const { return &Px[(static_cast<size_t>(y) * W + x) * 4]; }
    // Pixels within `slack` of the colour in the box [x0, x1) x [y0, y1).
    int Count(int x0, int y0, int x1, int y1, int r, int g, int b, int slack = 12) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(H, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(W, x1); ++x) {
                const uint8_t* p = At(x, y);
                n += std::abs(p[0] - r) <= slack && std::abs(p[1] - g) <= slack && std::abs(p[2] - b) <= slack;
            }
        return n;
    }
};

}  // namespace game::test_support
