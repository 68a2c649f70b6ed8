#include "platform/physics/BodyGrid.h"

#include <algorithm>
#include <cmath>

namespace platform::physics {
namespace {
constexpr size_t kSample = 255;
}  // namespace

void BodyGrid::Begin() {
    Staged_.clear();
    Boxes_.clear();
    Margin_ = 0.0f;
    Counting_ = Cols_ > 0;
    if (Counting_) CellStart_.assign(size_t(Cols_) * size_t(Rows_) + 1, 0u);
}

void BodyGrid::AddBox(BodyEntity entity, const Collider& collider, const PlacedShape& placed) {
    const float cx = std::fabs(placed.AxisX.x), sx = std::fabs(placed.AxisX.y);
    const float ex = placed.HalfExtents.x, ey = placed.HalfExtents.y;
    // The turned box's bounding box, a little generous: the axis need not be exactly unit.
    const float reach = std::max(cx * ex + sx * ey, sx * ex + cx * ey) * 1.001f;
    Stage({placed.Center.x, placed.Center.y, 0.0f, uint32_t(Boxes_.size()), &collider, entity}, reach);
    Boxes_.push_back(placed);
}

// The cells of the rebuild before still suit this one: about as many bodies, spread about as
// they were (any cells would find every body; these only keep the queries quick).
bool BodyGrid::KeepsCells() const {
    const size_t n = Staged_.size();
    if (n < CellsFor_ - CellsFor_ / 8 || n > CellsFor_ + CellsFor_ / 8) return false;
    const double width = double(CellsHigh_.x) - double(CellsLow_.x), height = double(CellsHigh_.y) - double(CellsLow_.y);
    if (double(Low_.x) < double(CellsLow_.x) - Cell_ || double(Low_.y) < double(CellsLow_.y) - Cell_) return false;
    if (double(High_.x) > double(CellsHigh_.x) + Cell_ || double(High_.y) > double(CellsHigh_.y) + Cell_) return false;
    return double(High_.x) - double(Low_.x) >= 0.75 * width && double(High_.y) - double(Low_.y) >= 0.75 * height;
}

// New cells for the staged bodies' bounds, and every body counted into them.
void BodyGrid::MakeCells() {
    const size_t n = Staged_.size();
    const double minX = Low_.x, maxX = High_.x, minY = Low_.y, maxY = High_.y;
    // Cells of about one body each, and at least four times the typical collider (the median of
    // an even sample: the cell size only sways the speed), so a crowd's query reads few records
    // that cannot be hits. The first two bounds keep the cell count under 3n + 1.
    const size_t stride = std::max<size_t>(1, n / kSample);
    Scratch_.clear();
    for (size_t i = 0; i < n; i += stride) Scratch_.push_back(Staged_[i].Reach);
    const auto middle = Scratch_.begin() + std::ptrdiff_t(Scratch_.size() / 2);
    std::nth_element(Scratch_.begin(), middle, Scratch_.end());
    const double width = maxX - minX, height = maxY - minY;
    const double cell = std::max({std::sqrt(width * height / double(n)), std::max(width, height) / double(n),
                                  4.0 * double(*middle), 1e-6});
    MinX_ = minX;
    MinY_ = minY;
    InvCell_ = 1.0 / cell;
    Cols_ = Rows_ = int32_t(n) + 2;  // an upper bound, for the two look-ups just below
    Cols_ = CellX(maxX) + 1;
    Rows_ = CellY(maxY) + 1;
    Cell_ = cell;
    HalfCell_ = float(cell * 0.5);
    CellsFor_ = n;
    CellsLow_ = Low_;
    CellsHigh_ = High_;

    CellStart_.assign(size_t(Cols_) * size_t(Rows_) + 1, 0u);
    Margin_ = 0.0f;
    ++CellsMade_;
    for (Staged& s : Staged_) s.Cell = Count(s.Reach, s.Body.X, s.Body.Y);
}

void BodyGrid::Finish() {
    Large_.clear();
    LargeReach_.clear();
    const size_t n = Staged_.size();
    if (n == 0) {
        Cols_ = Rows_ = 0;
        Margin_ = 0.0f;
        Bodies_.clear();
        CellStart_.clear();
        return;
    }
    if (!Counting_ || !KeepsCells()) MakeCells();

    // Summed to each cell's end, and dealt from the back, which moves each end to its cell's
    // start and keeps the bodies of a cell in the order they were added.
    const size_t cells = size_t(Cols_) * size_t(Rows_);
    for (const Staged& s : Staged_) {
        if (s.Cell != cells) continue;
        Large_.push_back(s.Body);
        LargeReach_.push_back(s.Reach);
    }
    for (size_t c = 1; c < cells; ++c) CellStart_[c] += CellStart_[c - 1];
    const uint32_t inCells = CellStart_[cells - 1];
    CellStart_[cells] = inCells;
    Bodies_.resize(inCells);
    for (size_t i = n; i-- > 0;) {
        const Staged& s = Staged_[i];
        if (s.Cell != cells) Bodies_[--CellStart_[s.Cell]] = s.Body;
    }
}

}  // namespace platform::physics
