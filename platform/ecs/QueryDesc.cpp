/*
 * Appends types to a query's fixed arrays in call order, duplicates included; a full array logs an
 * error and stays unchanged.
 */
#include "platform/ecs/QueryDesc.h"

#include "platform/engine/EngineLog.h"

namespace platform::ecs {

bool QueryDesc::AddAll(TypeId t) {
    // With 24 held, a 25th is refused.
    if (AllCount >= MaxAll) {
        platform::engine::EngineLog::Error("ecs: a query names too many components");
        return false;
    }
    All[AllCount++] = t;
    return true;
}

bool QueryDesc::AddNone(TypeId t) {
    if (NoneCount >= MaxNone) {
        platform::engine::EngineLog::Error("ecs: a query excludes too many components");
        return false;
    }
    None[NoneCount++] = t;
    return true;
}

}  // namespace platform::ecs
