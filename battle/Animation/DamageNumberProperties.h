// The rise and swell of a floating damage number, on its root entity.
#pragma once

namespace battle {

struct DamageNumberProperties {
    float OriginScale = 0;
    float MaxMoveTime = 0;  // seconds
    float CurMoveTime = 0;
    float MoveSpeed = 0;
    float ToScale = 0;
    bool MoveOver = false;
    bool IsScaleOver = false;
    bool IsScaleMax = false;
};

}  // namespace battle
