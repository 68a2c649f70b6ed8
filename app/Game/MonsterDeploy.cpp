/*
 * Picks one item from a weighted drop cell. The short overload supplies the engine's random source
 * and the long one does the work: it sums the weights, draws a number up to that total, then walks
 * the rows as adjoining windows until one holds the draw. Luck stretches the windows of lucky
 * items, and the window arithmetic saturates instead of overflowing.
 */
#include "app/Game/MonsterDeploy.h"

#include <cmath>
#include <limits>

#include "platform/engine/EngineRandom.h"
#include "platform/engine/NumericCast.h"

namespace app {

template const RecordClass& RecordClass::Of<MonsterDeploy>();

namespace {
int64_t SaturatingMultiply(int64_t a, int64_t b) {
    int64_t product = 0;
    // On overflow the sign of the true product picks the limit: operands of unlike sign give the
    // minimum.
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return product;
}
int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    // A sum overflows only when both operands share a sign, so testing b alone is enough.
    if (__builtin_add_overflow(a, b, &sum))
        return b < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return sum;
}
// Reads a missing column as 0, so a short row gets weight 0 or count 0 instead of an out-of-range
// read.
int32_t At(const std::vector<int32_t>& row, size_t i) { return i < row.size() ? row[i] : 0; }
}  // namespace

bool MonsterDeploy::RandomDropItem(const std::vector<std::vector<int32_t>>& dropCell, float luck,
                                   std::shared_ptr<const DropItemDeploy>& item, int32_t& count) {
    return RandomDropItem(dropCell, luck, item, count,
                          [](float min, float max) { return platform::engine::EngineRandom::Range(min, max); });
}

bool MonsterDeploy::RandomDropItem(const std::vector<std::vector<int32_t>>& dropCell, float luck,
                                   std::shared_ptr<const DropItemDeploy>& item, int32_t& count,
                                   const std::function<float(float, float)>& randomRange) {
    item = nullptr;
    count = 0;
    if (dropCell.empty()) return false;
    float total = 0;
    for (const auto& row : dropCell) total += static_cast<float>(At(row, 1));
    const float r = randomRange(0.0f, total);
    // The luck multiplier widens a lucky item's window and pushes every later window up.
    const int64_t multiplier = platform::engine::SaturatingCast<int64_t>(std::ceil(1.0 + static_cast<double>(luck)));
    int64_t lower = 0;
    for (size_t i = 0; i < dropCell.size(); ++i) {
        const auto& row = dropCell[i];
        // Both outputs are written before the window test, which is why a failed pick leaves the
        // last row's values in them.
        item = DropItemDeploy::GetDeploy(At(row, 0));
        count = At(row, 2);
        int64_t upper = SaturatingAdd(lower, At(row, 1));
        // The whole upper bound is multiplied, not just the row's weight. With weights 10 and 30
        // and luck 0.5 the multiplier is 2; if only the first item is lucky, the windows become
        // (0, 20] and (20, 50], while the draw still ends at 40.
        if (luck > 0 && item && item->LuckyBuff) upper = SaturatingMultiply(upper, multiplier);
        if (static_cast<double>(lower) < r && static_cast<double>(r) <= static_cast<double>(upper)) return true;
        lower = upper;
    }
    return false;
}

}  // namespace app
