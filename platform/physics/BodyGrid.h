// Where the overlap queries find their candidates: every body's collider as the latest step left it,
// bucketed in a uniform grid rebuilt by each step. Walking Box2D's tree costs a pointer chase per
// node and a fixture, body and shape read per candidate; here a query reads a few contiguous runs
// of compact records. Only the candidates come from here: the exact closest-point test still
// decides every hit, so any superset of the true hits gives the same answer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/physics/BodyEntity.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PlacedShape.h"
#include "platform/physics/Prefetch.h"

namespace platform::physics {

// One collider placed in the plane. Spheres carry all they need; a box's placement is kept aside,
// read only for the few candidates that are boxes.
struct GridBody {
    float X = 0.0f, Y = 0.0f;  // the collider's centre
    float Radius = 0.0f;       // spheres
    uint32_t Box = 0;          // boxes: its placement in BodyGrid::BoxAt
    const Collider* Shape = nullptr;
    BodyEntity Entity;
};

class BodyGrid {
public:
    // A rebuild: Add every body, then Finish. Storage is kept between rebuilds, so a world that
    // does not grow allocates nothing. While the bodies stay about as many and where they were,
    // the cells of the rebuild before are kept and the bodies are counted into them as they come.
    void Begin();
    // A body's collider, placed as PlacedShape::Place places it.
    void Add(BodyEntity entity, const Collider& collider, engine::float2 bodyPosition, engine::float2 bodyAxisX) {
        if (collider.Type() != ColliderType::Sphere) {
            AddBox(entity, collider, PlacedShape::Place(collider, bodyPosition, bodyAxisX));
            return;
        }
        const engine::float2 c = PlacedShape::CenterOf(collider, bodyPosition, bodyAxisX);
        const float radius = collider.Radius();
        Stage({c.x, c.y, radius, 0, &collider, entity}, radius);
    }
    void Finish();

    const PlacedShape& BoxAt(uint32_t box) const { return Boxes_[box]; }
    // How many rebuilds made new cells (the others counted into the cells before).
    uint64_t CellsMade() const { return CellsMade_; }

    // Calls visit(const GridBody&) for at least every collider that has a point within `reach` of
    // (x, y), each once, in no particular order. `reach` is finite and >= 0, x and y are finite.
    template <class Visit>
    void ForEachNear(float x, float y, float reach, Visit&& visit) const {
        // Rounding in the callers' distance tests is relative to the coordinates' size: the band
        // searched is widened well beyond it, which only adds candidates the exact test rejects.
        const double slack = 1e-5 * (double(x < 0 ? -x : x) + double(y < 0 ? -y : y) + double(reach) + 1e-3);
        for (size_t i = 0; i < Large_.size(); ++i) {
            const GridBody& b = Large_[i];
            const double within = double(reach) + double(LargeReach_[i]) + slack;
            const double dx = double(b.X) - double(x), dy = double(b.Y) - double(y);
            if (dx > within || dx < -within || dy > within || dy < -within) continue;
            visit(b);
        }
        if (Cols_ == 0) return;
        const double within = double(reach) + double(Margin_) + slack;
        const int32_t x0 = CellX(double(x) - within), x1 = CellX(double(x) + within);
        const int32_t y0 = CellY(double(y) - within), y1 = CellY(double(y) + within);
        const GridBody* bodies = Bodies_.data();
        for (int32_t row = y0; row <= y1; ++row) {
            // The cells of one row are adjacent in storage: the whole band is one run.
            const uint32_t* cells = CellStart_.data() + size_t(row) * size_t(Cols_);
            for (uint32_t k = cells[x0], end = cells[x1 + 1]; k < end; ++k) visit(bodies[k]);
        }
    }

private:
    static int32_t Cell(double at, int32_t count) {
        if (!(at >= 0.0)) return 0;
        if (at >= double(count - 1)) return count - 1;
        return int32_t(at);
    }
    int32_t CellX(double x) const { return Cell((x - MinX_) * InvCell_, Cols_); }
    int32_t CellY(double y) const { return Cell((y - MinY_) * InvCell_, Rows_); }

    void AddBox(BodyEntity entity, const Collider& collider, const PlacedShape& placed);
    void Stage(const GridBody& b, float reach) {
        // The bounds on the way in: a pass less over the staged bodies.
        if (Staged_.empty()) {
            Low_ = High_ = engine::float2{b.X, b.Y};
        } else {
            Low_ = {std::min(Low_.x, b.X), std::min(Low_.y, b.Y)};
            High_ = {std::max(High_.x, b.X), std::max(High_.y, b.Y)};
        }
        const size_t k = Staged_.size();
        // Where the rebuild deals this body was last written a frame ago: asked for on the way.
        if ((k & 1) == 0 && k < Bodies_.size()) PrefetchForWrite(&Bodies_[k]);
        Staged_.push_back({b, reach, Counting_ ? Count(reach, b.X, b.Y) : 0u});
    }
    // The kept cells' count of a body, or LargeCell() for one too big for a cell.
    uint32_t Count(float reach, float x, float y) {
        if (reach > HalfCell_) return LargeCell();
        Margin_ = std::max(Margin_, reach);
        const uint32_t cell = uint32_t(CellY(y)) * uint32_t(Cols_) + uint32_t(CellX(x));
        ++CellStart_[cell];
        return cell;
    }
    uint32_t LargeCell() const { return uint32_t(size_t(Cols_) * size_t(Rows_)); }
    bool KeepsCells() const;
    void MakeCells();

    struct Staged {
        GridBody Body;
        float Reach;    // half the larger side of the collider's bounding box
        uint32_t Cell;
    };
    std::vector<Staged> Staged_;
    engine::float2 Low_, High_;  // of the staged centres
    std::vector<float> Scratch_;

    std::vector<GridBody> Bodies_;      // by cell, row by row
    std::vector<uint32_t> CellStart_;   // Cols_ * Rows_ + 1 starts into Bodies_
    std::vector<GridBody> Large_;       // too big for a cell: tested one by one
    std::vector<float> LargeReach_;
    std::vector<PlacedShape> Boxes_;
    double MinX_ = 0.0, MinY_ = 0.0, InvCell_ = 0.0;
    int32_t Cols_ = 0, Rows_ = 0;
    float Margin_ = 0.0f;  // the largest reach among the bodies in cells
    // The cells' making: for how many bodies, from which bounds, half the cell's side.
    size_t CellsFor_ = 0;
    engine::float2 CellsLow_, CellsHigh_;
    double Cell_ = 0.0;
    float HalfCell_ = 0.0f;
    bool Counting_ = false;  // this rebuild counts into the cells of the one before
    uint64_t CellsMade_ = 0;
};

}  // namespace platform::physics
