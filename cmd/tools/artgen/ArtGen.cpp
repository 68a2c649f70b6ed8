#include "ArtGen.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/engine/NumericCast.h"

namespace artgen {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSamples = 4;

uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

Rgba Fade(Rgba c, float alpha) {
    c.a = static_cast<uint8_t>(platform::engine::SaturatingCast<int32_t>(std::clamp(static_cast<float>(c.a) * alpha, 0.0f, 255.0f)));
    return c;
}

// --- creatures: rows Idle, Run, Attack, Die; four frames each -----------------------------------

struct Pose {
    float Bob = 0;      // pixels up
    float Squash = 1;   // height factor
    float Lean = 0;     // pixels forward (right)
    float Scale = 1;
    float Alpha = 1;
    float Phase = 0;    // 0..1 through the clip
    bool Attack = false;
};

Pose PoseOf(int column, int row) {
    Pose p;
    p.Phase = static_cast<float>(column) / 4.0f;
    const float s = std::sin(p.Phase * 2 * kPi);
    switch (row) {
        case 0: p.Bob = 1.5f * s; break;
        case 1: p.Bob = 4 * std::fabs(s); p.Squash = 1 - 0.08f * std::fabs(std::cos(p.Phase * 2 * kPi)); break;
        case 2: p.Lean = 5 * std::sin(p.Phase * kPi); p.Attack = column == 1 || column == 2; break;
        default: p.Scale = 1 - 0.2f * static_cast<float>(column); p.Alpha = 1 - 0.22f * static_cast<float>(column); break;
    }
    return p;
}

void Eyes(Canvas& c, float cx, float cy, float spread, float r) {
    c.Disc(cx - spread, cy, r, {255, 255, 255, 255});
    c.Disc(cx + spread, cy, r, {255, 255, 255, 255});
    c.Disc(cx - spread + r * 0.3f, cy, r * 0.55f, {20, 20, 30, 255});
    c.Disc(cx + spread + r * 0.3f, cy, r * 0.55f, {20, 20, 30, 255});
}

void Warden(Canvas& c, int col, int row, float x, float y) {
    const Pose p = PoseOf(col, row);
    const float k = p.Scale, cx = x + 32 + p.Lean, base = y + 58 - p.Bob;
    const float a = p.Alpha;
    // Robe, head, hood, staff with its spark.
    c.Polygon({{cx - 14 * k, base}, {cx + 14 * k, base}, {cx + 8 * k, base - 30 * k * p.Squash}, {cx - 8 * k, base - 30 * k * p.Squash}},
              Fade({40, 90, 200, 255}, a));
    c.Rect(cx - 14 * k, base - 4 * k, cx + 14 * k, base, Fade({25, 55, 140, 255}, a));
    const float hy = base - 38 * k * p.Squash;
    c.Disc(cx, hy, 9 * k, Fade({240, 200, 160, 255}, a));
    c.Polygon({{cx - 11 * k, hy - 1}, {cx + 11 * k, hy - 1}, {cx, hy - 18 * k}}, Fade({30, 70, 170, 255}, a));
    Eyes(c, cx + 1, hy + 1, 3.5f * k, 1.8f * k);
    const float sx = cx + 16 * k + (p.Attack ? 4 : 0), top = base - 48 * k + (p.Attack ? -4 : 0);
    c.Polygon({{sx - 1.5f, base - 2}, {sx + 1.5f, base - 2}, {sx + 1.5f, top}, {sx - 1.5f, top}}, Fade({120, 80, 40, 255}, a));
    c.Disc(sx, top, (p.Attack ? 6.5f : 4.5f) * k, Fade({255, 230, 90, 255}, a));
}

void Slime(Canvas& c, int col, int row, float x, float y, Rgba body, Rgba dark, float size, bool crown) {
    const Pose p = PoseOf(col, row);
    const float k = p.Scale * size, a = p.Alpha;
    const float cx = x + 32 + p.Lean, base = y + 60 - p.Bob;
    const float rx = 22 * k * (2 - p.Squash), ry = 18 * k * p.Squash;
    c.Ellipse(cx, base - ry, rx, ry, Fade(dark, a));
    c.Ellipse(cx, base - ry - 1.5f, rx - 2, ry - 2, Fade(body, a));
    c.Ellipse(cx - rx * 0.35f, base - ry * 1.45f, rx * 0.22f, ry * 0.18f, Fade({255, 255, 255, 150}, a));
    Eyes(c, cx + 2, base - ry, 7 * k, 3.2f * k);
    if (p.Attack) c.Ellipse(cx + 4, base - ry * 0.55f, 5 * k, 3 * k, Fade({90, 20, 30, 255}, a));
    if (crown) {
        const float ty = base - 2 * ry - 1;
        c.Polygon({{cx - 12 * k, ty + 2}, {cx + 12 * k, ty + 2}, {cx + 13 * k, ty - 11 * k}, {cx + 6 * k, ty - 4 * k},
                   {cx, ty - 13 * k}, {cx - 6 * k, ty - 4 * k}, {cx - 13 * k, ty - 11 * k}},
                  Fade({250, 200, 40, 255}, a));
        c.Disc(cx, ty - 3 * k, 2 * k, Fade({220, 40, 60, 255}, a));
    }
}

void Bat(Canvas& c, int col, int row, float x, float y) {
    const Pose p = PoseOf(col, row);
    const float k = p.Scale, a = p.Alpha;
    const float cx = x + 32 + p.Lean, cy = y + 30 - p.Bob;
    const float flap = std::sin(p.Phase * 2 * kPi * (row == 1 ? 2 : 1)) * 10 * k;
    const Rgba wing = Fade({90, 40, 120, 255}, a);
    c.Polygon({{cx - 6 * k, cy}, {cx - 28 * k, cy - 10 * k - flap}, {cx - 22 * k, cy + 4 * k}, {cx - 14 * k, cy + 2 * k}}, wing);
    c.Polygon({{cx + 6 * k, cy}, {cx + 28 * k, cy - 10 * k - flap}, {cx + 22 * k, cy + 4 * k}, {cx + 14 * k, cy + 2 * k}}, wing);
    c.Disc(cx, cy, 10 * k, Fade({130, 60, 160, 255}, a));
    c.Polygon({{cx - 8 * k, cy - 6 * k}, {cx - 5 * k, cy - 15 * k}, {cx - 2 * k, cy - 8 * k}}, Fade({130, 60, 160, 255}, a));
    c.Polygon({{cx + 8 * k, cy - 6 * k}, {cx + 5 * k, cy - 15 * k}, {cx + 2 * k, cy - 8 * k}}, Fade({130, 60, 160, 255}, a));
    c.Disc(cx - 3.5f * k, cy - 1, 2.2f * k, Fade({255, 80, 60, 255}, a));
    c.Disc(cx + 3.5f * k, cy - 1, 2.2f * k, Fade({255, 80, 60, 255}, a));
    if (p.Attack) c.Polygon({{cx - 3, cy + 5}, {cx + 3, cy + 5}, {cx, cy + 10}}, Fade({255, 255, 255, 255}, a));
}

void Star(Canvas& c, float cx, float cy, float outer, float inner, int points, float turn, Rgba color) {
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < points * 2; ++i) {
        const float ang = turn + static_cast<float>(i) * kPi / static_cast<float>(points);
        const float r = i % 2 == 0 ? outer : inner;
        pts.push_back({cx + r * std::sin(ang), cy - r * std::cos(ang)});
    }
    c.Polygon(pts, color);
}

void Sprite(Canvas& c, int col, int row, float x, float y) {
    const Pose p = PoseOf(col, row);
    const float k = p.Scale, a = p.Alpha;
    const float cx = x + 32 + p.Lean, cy = y + 30 - p.Bob;
    c.Disc(cx, cy, 20 * k, Fade({255, 250, 180, 60}, a));
    Star(c, cx, cy, 17 * k, 7 * k, 5, p.Phase * kPi * 0.4f, Fade({255, 225, 70, 255}, a));
    c.Disc(cx, cy, 6 * k, Fade({255, 255, 230, 255}, a));
    Eyes(c, cx, cy, 3 * k, 1.6f * k);
}

// --- flip-books: one row of frames -------------------------------------------------------------

float T(int col, int frames) { return frames > 1 ? static_cast<float>(col) / static_cast<float>(frames - 1) : 0; }

void Puff(Canvas& c, int col, float x, float y) {
    const float t = T(col, 6);
    for (int i = 0; i < 5; ++i) {
        const float ang = static_cast<float>(i) * 2 * kPi / 5;
        c.Disc(x + 32 + std::sin(ang) * 18 * t, y + 32 - std::cos(ang) * 18 * t, 10 - 5 * t, Fade({200, 200, 210, 220}, 1 - t * 0.8f));
    }
}
void Hit(Canvas& c, int col, float x, float y) {
    const float t = T(col, 6);
    Star(c, x + 32, y + 32, 10 + 18 * t, 4 + 4 * t, 6, t, Fade({255, 245, 170, 255}, 1 - t * 0.85f));
    c.Disc(x + 32, y + 32, 6 * (1 - t) + 1, Fade({255, 255, 255, 255}, 1 - t));
}
void Burst(Canvas& c, int col, float x, float y) {
    const float t = T(col, 8);
    c.Disc(x + 32, y + 32, 8 + 20 * t, Fade({255, 140, 40, 220}, 1 - t));
    c.Ring(x + 32, y + 32, 12 + 18 * t, 3, Fade({255, 220, 120, 255}, 1 - t * 0.9f));
}
void LevelUp(Canvas& c, int col, float x, float y) {
    const float t = T(col, 8);
    for (int i = 0; i < 3; ++i) {
        const float u = std::fmod(t + static_cast<float>(i) / 3, 1.0f);
        c.Ring(x + 32, y + 56 - 44 * u, 22 - 8 * u, 2.5f, Fade({255, 215, 60, 255}, 1 - u));
    }
    Star(c, x + 32, y + 30, 8, 3, 4, t * kPi, Fade({255, 255, 200, 255}, 1 - t * 0.5f));
}
void ChillLoop(Canvas& c, int col, float x, float y) {
    for (int i = 0; i < 6; ++i) {
        const float ang = static_cast<float>(i) * kPi / 3 + static_cast<float>(col) * kPi / 12;
        c.Disc(x + 32 + std::sin(ang) * 22, y + 32 - std::cos(ang) * 22, 4, {170, 230, 255, 200});
    }
    c.Ring(x + 32, y + 32, 24, 2, {120, 200, 255, 160});
}
void Born(Canvas& c, int col, float x, float y) {
    const float t = T(col, 6);
    c.Ellipse(x + 32, y + 48, 8 + 20 * t, 4 + 8 * t, Fade({150, 70, 200, 200}, 1 - t * 0.7f));
    c.Ring(x + 32, y + 40, 10 + 14 * t, 2, Fade({220, 160, 255, 255}, 1 - t));
}
void Flash(Canvas& c, int col, float x, float y) {
    const float t = T(col, 6);
    c.Disc(x + 32, y + 32, 26 - 10 * t, Fade({255, 255, 255, 230}, 1 - t * 0.8f));
}
void Spiral(Canvas& c, int col, float x, float y) {
    const float t = T(col, 8);
    for (int i = 0; i < 10; ++i) {
        const float u = static_cast<float>(i) / 10;
        const float ang = u * 4 * kPi + t * 2 * kPi;
        c.Disc(x + 32 + std::sin(ang) * 26 * u, y + 32 - std::cos(ang) * 26 * u, 2 + 3 * u, Fade({90, 230, 120, 255}, 1 - t * 0.4f));
    }
}

// --- bullets and drops -------------------------------------------------------------------------

void Spark(Canvas& c, int col, float x, float y) {
    const float pulse = 1 + 0.15f * std::sin(static_cast<float>(col) * kPi / 2);
    c.Disc(x + 16, y + 16, 12 * pulse, {255, 200, 40, 120});
    c.Disc(x + 16, y + 16, 8 * pulse, {255, 230, 80, 255});
    c.Disc(x + 16, y + 16, 4, {255, 255, 240, 255});
}
void FrostShard(Canvas& c, int, float x, float y) {
    c.Polygon({{x + 2, y + 16}, {x + 16, y + 9}, {x + 30, y + 16}, {x + 16, y + 23}}, {110, 220, 255, 255});
    c.Polygon({{x + 8, y + 16}, {x + 16, y + 12}, {x + 24, y + 16}, {x + 16, y + 20}}, {230, 250, 255, 255});
}
void GloomOrb(Canvas& c, int col, float x, float y) {
    c.Disc(x + 16, y + 16, 14, {90, 30, 130, 140});
    c.Disc(x + 16, y + 16, 10, {130, 50, 190, 255});
    c.Ring(x + 16, y + 16, 6 + static_cast<float>(col), 1.5f, {220, 160, 255, 255});
}
void Gem(Canvas& c, float x, float y, float s, Rgba body, Rgba light) {
    c.Polygon({{x + 16, y + 16 - 13 * s}, {x + 16 + 10 * s, y + 16}, {x + 16, y + 16 + 13 * s}, {x + 16 - 10 * s, y + 16}}, body);
    c.Polygon({{x + 16, y + 16 - 13 * s}, {x + 16 + 4 * s, y + 16}, {x + 16, y + 16 + 4 * s}, {x + 16 - 4 * s, y + 16}}, light);
}
void Coin(Canvas& c, int col, float x, float y) {
    const float w = 12 * std::fabs(std::cos(static_cast<float>(col) * kPi / 4)) + 2;
    c.Ellipse(x + 16, y + 16, w, 12, {200, 150, 20, 255});
    c.Ellipse(x + 16, y + 16, std::max(1.0f, w - 3), 9, {255, 210, 50, 255});
}
void Heart(Canvas& c, int, float x, float y) {
    c.Disc(x + 11, y + 12, 7, {230, 40, 60, 255});
    c.Disc(x + 21, y + 12, 7, {230, 40, 60, 255});
    c.Polygon({{x + 4.5f, y + 14}, {x + 27.5f, y + 14}, {x + 16, y + 28}}, {230, 40, 60, 255});
    c.Disc(x + 10, y + 10, 2.5f, {255, 200, 200, 255});
}
void Lodestone(Canvas& c, int, float x, float y) {
    c.Shape(x, y, x + 32, y + 32, {150, 150, 165, 255}, [&](float px, float py) {
        const float dx = px - (x + 16), dy = py - (y + 14), r = std::sqrt(dx * dx + dy * dy);
        return (r <= 12 && r >= 6 && dy <= 0) || (std::fabs(std::fabs(dx) - 9) <= 3 && dy > 0 && dy < 12);
    });
    c.Rect(x + 4, y + 22, x + 10, y + 27, {220, 50, 50, 255});
    c.Rect(x + 22, y + 22, x + 28, y + 27, {220, 50, 50, 255});
}
void Chest(Canvas& c, int, float x, float y) {
    c.Rect(x + 3, y + 10, x + 29, y + 28, {120, 70, 30, 255});
    c.Rect(x + 3, y + 10, x + 29, y + 15, {150, 90, 40, 255});
    c.Rect(x + 14, y + 10, x + 18, y + 28, {240, 200, 60, 255});
    c.Rect(x + 13, y + 15, x + 19, y + 20, {255, 230, 120, 255});
}

// --- map, bar, shadow, digits ------------------------------------------------------------------

void Meadow(Canvas& c, float x, float y, Rgba ground, Rgba tuft, uint32_t seed, bool stones) {
    const int size = 128;
    c.Rect(x, y, x + size, y + size, ground);
    for (uint32_t i = 0; i < 90; ++i) {
        const uint32_t h = Hash(seed * 1000 + i);
        const float px = x + 4 + static_cast<float>(h % 120), py = y + 4 + static_cast<float>((h >> 8) % 120);
        if (stones && i % 9 == 0)
            c.Ellipse(px, py, 4, 3, {150, 150, 140, 255});
        else
            c.Polygon({{px - 2, py + 2}, {px, py - 3}, {px + 2, py + 2}}, tuft);
    }
    // The chunk's edge: one line round the tile, so the chunk grid shows.
    const Rgba line{30, 60, 30, 255};
    c.Rect(x, y, x + size, y + 2, line);
    c.Rect(x, y + size - 2, x + size, y + size, line);
    c.Rect(x, y, x + 2, y + size, line);
    c.Rect(x + size - 2, y, x + size, y + size, line);
}

// 5 x 7 glyphs, one text row per pixel row ('#' lit): 0-9, then the prefix marks and the miss cells.
const char* const kGlyphs[20][7] = {
    {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "},
    {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "},
    {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"},
    {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "},
    {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "},
    {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "},
    {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "},
    {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "},
    {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "},
    {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "},
    {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "},  // 10 heal +
    {"     ", "     ", "     ", "#####", "     ", "     ", "     "},  // 11 minus
    {"#####", "#   #", "# # #", "#####", "# # #", " # # ", "  #  "},  // 12 shield
    {"  #  ", "# # #", " ### ", "#####", " ### ", "# # #", "  #  "},  // 13 critical
    {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "},  // 14 !
    {"  #  ", " ### ", "# # #", "  #  ", "  #  ", "  #  ", "  #  "},  // 15 up
    {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"},  // 16 M
    {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "},  // 17 I
    {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "},  // 18 S
    {"     ", "     ", "     ", "     ", "     ", "     ", "     "},  // 19 blank
};

void Digit(Canvas& c, int col, float x, float y) {
    constexpr float kDot = 5.6f, kLeft = 10, kTop = 4;  // a 28 x 39 glyph centred in a square cell
    for (int pass = 0; pass < 2; ++pass)
        for (int r = 0; r < 7; ++r)
            for (int k = 0; k < 5; ++k) {
                if (kGlyphs[col][r][k] != '#') continue;
                const float px = x + kLeft + static_cast<float>(k) * kDot, py = y + kTop + static_cast<float>(r) * kDot;
                if (pass == 0)
                    c.Rect(px - 1.5f, py - 1.5f, px + kDot + 1.5f, py + kDot + 1.5f, {0, 0, 0, 200});
                else
                    c.Rect(px - 0.5f, py - 0.5f, px + kDot + 0.5f, py + kDot + 0.5f, {255, 255, 255, 255});
            }
}

// --- the hero's display, the servant's bubble and what stands under the hero ----------------------

// A rounded box; r is the corner radius.
void RoundBox(Canvas& c, float x0, float y0, float x1, float y1, float r, Rgba color) {
    c.Shape(x0, y0, x1, y1, color, [=](float x, float y) {
        if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
        const float dx = std::max({x0 + r - x, 0.0f, x - (x1 - r)}), dy = std::max({y0 + r - y, 0.0f, y - (y1 - r)});
        return dx * dx + dy * dy <= r * r;
    });
}

// A frame and a dark inside: the back of a bar, stretched to the bar's size.
void BarBack(Canvas& c, float x, float y, float w, float h) {
    RoundBox(c, x, y, x + w, y + h, h * 0.35f, {12, 8, 8, 235});
    RoundBox(c, x + 1, y + 1, x + w - 1, y + h - 1, h * 0.25f, {58, 24, 24, 235});
}

// The filled part of a bar: the colour, a light band on top and a dark one below.
void BarFill(Canvas& c, float x, float y, float w, float h, Rgba body, Rgba light, Rgba dark) {
    c.Rect(x, y, x + w, y + h, body);
    c.Rect(x, y, x + w, y + h * 0.35f, light);
    c.Rect(x, y + h * 0.8f, x + w, y + h, dark);
}

// The aim sector's disc: faint in the middle, brighter toward its rim.
void AimDisc(Canvas& c, float x, float y) {
    const float cx = x + 64, cy = y + 64;
    c.Disc(cx, cy, 63, {255, 225, 110, 70});
    c.Disc(cx, cy, 52, {255, 225, 110, 40});
    c.Ring(cx, cy, 60.5f, 5, {255, 235, 150, 170});
}

void Bubble(Canvas& c, float x, float y) {
    const Rgba edge{90, 70, 50, 255}, paper{255, 250, 232, 255};
    c.Polygon({{x + 108, y + 33}, {x + 132, y + 33}, {x + 120, y + 47}}, edge);
    RoundBox(c, x + 1, y + 1, x + 239, y + 37, 12, edge);
    c.Polygon({{x + 111, y + 33}, {x + 129, y + 33}, {x + 120, y + 44}}, paper);
    RoundBox(c, x + 3, y + 3, x + 237, y + 35, 10, paper);
}

// An ellipse ring: the gold circle the hero stands in.
void GoldRing(Canvas& c, float x, float y) {
    const float cx = x + 32, cy = y + 16;
    auto inEllipse = [](float px, float py, float cx2, float cy2, float rx, float ry) {
        const float dx = (px - cx2) / rx, dy = (py - cy2) / ry;
        return dx * dx + dy * dy <= 1;
    };
    c.Ellipse(cx, cy, 29, 13, {255, 210, 80, 60});
    c.Shape(x, y, x + 64, y + 32, {255, 200, 60, 255}, [=](float px, float py) {
        return inEllipse(px, py, cx, cy, 31, 15) && !inEllipse(px, py, cx, cy, 25, 10.5f);
    });
    c.Shape(x, y, x + 64, y + 32, {255, 240, 170, 255}, [=](float px, float py) {
        return inEllipse(px, py, cx, cy, 29, 13.5f) && !inEllipse(px, py, cx, cy, 27, 12);
    });
}

SheetSpec Creature(std::string path, std::function<void(Canvas&, int, int, float, float)> paint) {
    return {std::move(path), 4, 4, 64, 64, std::move(paint)};
}

SheetSpec Strip(std::string path, int frames, int size, std::function<void(Canvas&, int, float, float)> paint) {
    return {std::move(path), frames, 1, size, size,
            [paint = std::move(paint)](Canvas& c, int col, int, float x, float y) { paint(c, col, x, y); }};
}

}  // namespace

Rgba Canvas::At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * W_ + x) * 4;
    return {Px_[i], Px_[i + 1], Px_[i + 2], Px_[i + 3]};
}

void Canvas::Blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= W_ || y >= H_ || coverage <= 0) return;
    const size_t i = (static_cast<size_t>(y) * W_ + x) * 4;
    const float sa = static_cast<float>(c.a) / 255.0f * coverage, da = static_cast<float>(Px_[i + 3]) / 255.0f;
    const float oa = sa + da * (1 - sa);
    if (oa <= 0) return;
    const uint8_t src[3] = {c.r, c.g, c.b};
    for (int k = 0; k < 3; ++k) {
        const float v = (static_cast<float>(src[k]) * sa + static_cast<float>(Px_[i + k]) * da * (1 - sa)) / oa;
        Px_[i + k] = static_cast<uint8_t>(platform::engine::SaturatingCast<int32_t>(std::round(std::clamp(v, 0.0f, 255.0f))));
    }
    Px_[i + 3] = static_cast<uint8_t>(platform::engine::SaturatingCast<int32_t>(std::round(std::clamp(oa * 255.0f, 0.0f, 255.0f))));
}

void Canvas::Shape(float x0, float y0, float x1, float y1, Rgba c, const std::function<bool(float, float)>& inside) {
    using platform::engine::SaturatingCast;
    const int ix0 = std::max(0, SaturatingCast<int32_t>(std::floor(x0))), iy0 = std::max(0, SaturatingCast<int32_t>(std::floor(y0)));
    const int ix1 = std::min(W_, SaturatingCast<int32_t>(std::ceil(x1)) + 1), iy1 = std::min(H_, SaturatingCast<int32_t>(std::ceil(y1)) + 1);
    for (int py = iy0; py < iy1; ++py)
        for (int px = ix0; px < ix1; ++px) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    hits += inside(static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples,
                                   static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples);
            Blend(px, py, c, static_cast<float>(hits) / (kSamples * kSamples));
        }
}

void Canvas::Disc(float cx, float cy, float r, Rgba c) { Ellipse(cx, cy, r, r, c); }

void Canvas::Ellipse(float cx, float cy, float rx, float ry, Rgba c) {
    if (rx <= 0 || ry <= 0) return;
    Shape(cx - rx, cy - ry, cx + rx, cy + ry, c, [=](float x, float y) {
        const float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1;
    });
}

void Canvas::Ring(float cx, float cy, float r, float width, Rgba c) {
    Shape(cx - r - width, cy - r - width, cx + r + width, cy + r + width, c, [=](float x, float y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        return std::fabs(d - r) <= width * 0.5f;
    });
}

void Canvas::Rect(float x0, float y0, float x1, float y1, Rgba c) {
    Shape(x0, y0, x1, y1, c, [=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; });
}

void Canvas::Polygon(const std::vector<std::pair<float, float>>& pts, Rgba c) {
    if (pts.size() < 3) return;
    float x0 = pts[0].first, x1 = x0, y0 = pts[0].second, y1 = y0;
    for (const auto& [x, y] : pts) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    Shape(x0, y0, x1, y1, c, [&](float x, float y) {
        bool in = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const auto [xi, yi] = pts[i];
            const auto [xj, yj] = pts[j];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    });
}

const std::vector<SheetSpec>& Sheets() {
    static const std::vector<SheetSpec> sheets = {
        Creature("Art/Character/Warden.png", Warden),
        Creature("Art/Monster/Slime.png", [](Canvas& c, int col, int row, float x, float y) {
            Slime(c, col, row, x, y, {90, 200, 80, 255}, {40, 120, 40, 255}, 0.8f, false);
        }),
        Creature("Art/Monster/SlimeKing.png", [](Canvas& c, int col, int row, float x, float y) {
            Slime(c, col, row, x, y, {235, 110, 50, 255}, {150, 50, 20, 255}, 1.0f, true);
        }),
        Creature("Art/Monster/Bat.png", Bat),
        Creature("Art/Monster/Sprite.png", Sprite),
        Strip("Art/Bullet/Spark.png", 4, 32, Spark),
        Strip("Art/Bullet/FrostShard.png", 1, 32, FrostShard),
        Strip("Art/Bullet/GloomOrb.png", 4, 32, GloomOrb),
        Strip("Art/Effect/Puff.png", 6, 64, Puff),
        Strip("Art/Effect/Hit.png", 6, 64, Hit),
        Strip("Art/Effect/Burst.png", 8, 64, Burst),
        Strip("Art/Effect/LevelUp.png", 8, 64, LevelUp),
        Strip("Art/Effect/ChillLoop.png", 4, 64, ChillLoop),
        Strip("Art/Effect/Born.png", 6, 64, Born),
        Strip("Art/Effect/Flash.png", 6, 64, Flash),
        Strip("Art/Effect/Flipbook.png", 8, 64, Spiral),
        Strip("Art/Drop/SmallGem.png", 1, 32, [](Canvas& c, int, float x, float y) {
            Gem(c, x, y, 0.8f, {60, 200, 90, 255}, {190, 255, 200, 255});
        }),
        Strip("Art/Drop/LargeGem.png", 1, 32, [](Canvas& c, int, float x, float y) {
            Gem(c, x, y, 1.15f, {60, 110, 230, 255}, {190, 220, 255, 255});
        }),
        Strip("Art/Drop/Coin.png", 4, 32, Coin),
        Strip("Art/Drop/Heart.png", 1, 32, Heart),
        Strip("Art/Drop/Lodestone.png", 1, 32, Lodestone),
        Strip("Art/Drop/Chest.png", 1, 32, Chest),
        Strip("Art/Map/MeadowCenter.png", 1, 128, [](Canvas& c, int, float x, float y) {
            Meadow(c, x, y, {86, 150, 70, 255}, {60, 120, 50, 255}, 1, false);
        }),
        Strip("Art/Map/MeadowEdge.png", 1, 128, [](Canvas& c, int, float x, float y) {
            Meadow(c, x, y, {70, 125, 60, 255}, {50, 100, 45, 255}, 2, true);
        }),
        {"Art/Common/Bar.png", 2, 1, 64, 8, [](Canvas& c, int col, int, float x, float y) {
             if (col == 0) {
                 c.Rect(x, y, x + 64, y + 8, {10, 10, 10, 230});
                 c.Rect(x + 1, y + 1, x + 63, y + 7, {70, 25, 25, 230});
             } else {
                 c.Rect(x + 1, y + 1, x + 63, y + 7, {225, 45, 45, 255});
                 c.Rect(x + 1, y + 1, x + 63, y + 3, {255, 120, 110, 255});
             }
         }},
        {"Art/Common/Shadow.png", 1, 1, 64, 32, [](Canvas& c, int, int, float x, float y) {
             c.Ellipse(x + 32, y + 16, 30, 14, {0, 0, 0, 150});
         }},
        {"Art/Common/Digits.png", 20, 1, 48, 48, [](Canvas& c, int col, int, float x, float y) { Digit(c, col, x, y); }},
        {"Art/Common/GoldCircle.png", 1, 1, 64, 32, [](Canvas& c, int, int, float x, float y) { GoldRing(c, x, y); }},
        {"Art/UI/HpBack.png", 1, 1, 100, 14, [](Canvas& c, int, int, float x, float y) { BarBack(c, x, y, 100, 14); }},
        {"Art/UI/HpFore.png", 1, 1, 96, 10, [](Canvas& c, int, int, float x, float y) {
             BarFill(c, x, y, 96, 10, {70, 210, 80, 255}, {150, 240, 140, 255}, {35, 140, 45, 255});
         }},
        {"Art/UI/ReloadBack.png", 1, 1, 76, 8, [](Canvas& c, int, int, float x, float y) { BarBack(c, x, y, 76, 8); }},
        {"Art/UI/ReloadFore.png", 1, 1, 72, 4, [](Canvas& c, int, int, float x, float y) {
             BarFill(c, x, y, 72, 4, {255, 200, 60, 255}, {255, 235, 150, 255}, {200, 140, 30, 255});
         }},
        {"Art/UI/AimSector.png", 1, 1, 128, 128, [](Canvas& c, int, int, float x, float y) { AimDisc(c, x, y); }},
        {"Art/UI/Bubble.png", 1, 1, 240, 48, [](Canvas& c, int, int, float x, float y) { Bubble(c, x, y); }},
    };
    return sheets;
}

Canvas Render(const SheetSpec& sheet) {
    Canvas c(sheet.Columns * sheet.CellWidth, sheet.Rows * sheet.CellHeight);
    for (int row = 0; row < sheet.Rows; ++row)
        for (int col = 0; col < sheet.Columns; ++col)
            sheet.Paint(c, col, row, static_cast<float>(col * sheet.CellWidth), static_cast<float>(row * sheet.CellHeight));
    return c;
}

bool WriteAll(const std::string& contentDir, std::string& error) {
    for (const SheetSpec& sheet : Sheets()) {
        Canvas c = Render(sheet);
        const std::filesystem::path file = std::filesystem::path(contentDir) / sheet.Path;
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        std::vector<uint8_t> pixels = c.Pixels();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), c.Width(), c.Height(), 32, c.Width() * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
        const bool ok = s != nullptr && IMG_SavePNG(s, file.string().c_str()) == 0;
        if (s) SDL_FreeSurface(s);
        if (!ok) {
            error = "cannot write " + file.string() + ": " + SDL_GetError();
            return false;
        }
    }
    return true;
}

}  // namespace artgen
