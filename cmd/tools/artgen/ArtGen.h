// The demo's own art: every sprite sheet the templates name, drawn from code so that the same
// program remakes the same PNG files byte for byte. A sheet is a grid of equal cells; animated
// sheets have one row per animator state (Idle, Run, Attack, Die) or one row of flip-book frames.
// To add art, add a painter to Sheets() in ArtGen.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace artgen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// An RGBA picture with shapes drawn at 4 x 4 samples a pixel, blended over what is there.
class Canvas {
public:
    Canvas(int width, int height) : W_(width), H_(height), Px_(static_cast<size_t>(width) * height * 4, 0) {}
    int Width() const { return W_; }
    int Height() const { return H_; }
    const std::vector<uint8_t>& Pixels() const { return Px_; }
    Rgba At(int x, int y) const;

    // Shapes in pixel units of the whole canvas, origin top left. inside(x, y) tells a sample.
    void Shape(float x0, float y0, float x1, float y1, Rgba c, const std::function<bool(float, float)>& inside);
    void Disc(float cx, float cy, float r, Rgba c);
    void Ellipse(float cx, float cy, float rx, float ry, Rgba c);
    void Ring(float cx, float cy, float r, float width, Rgba c);
    void Rect(float x0, float y0, float x1, float y1, Rgba c);
    void Polygon(const std::vector<std::pair<float, float>>& points, Rgba c);
    void Blend(int x, int y, Rgba c, float coverage);

private:
    int W_, H_;
    std::vector<uint8_t> Px_;
};

struct SheetSpec {
    std::string Path;  // below the content folder, e.g. "Art/Monster/Slime.png"
    int Columns = 1, Rows = 1, CellWidth = 64, CellHeight = 64;
    // Draws cell (column, row) with its top left at (x, y).
    std::function<void(Canvas&, int column, int row, float x, float y)> Paint;
};

const std::vector<SheetSpec>& Sheets();
Canvas Render(const SheetSpec& sheet);
// Writes every sheet below contentDir; false with a message on the first failure.
bool WriteAll(const std::string& contentDir, std::string& error);

}  // namespace artgen
