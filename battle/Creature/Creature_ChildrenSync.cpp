#include "battle/Creature/Creature_ChildrenSync.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

namespace {

// Walking from the end keeps the unvisited indices valid and the survivors in order.
template <class Entry, class Query, class Alive>
void Prune(Query& query, const Alive& alive, platform::ecs::CommandBuffer::ParallelWriter& writer) {
    query.ParallelForEach([&](platform::ecs::Entity owner, int32_t key, platform::ecs::DynamicBuffer<Entry> list) {
        for (int32_t i = list.Length() - 1; i >= 0; --i)
            if (!alive.HasComponent(list[i].Value)) list.RemoveAt(i);
        if (list.IsEmpty()) writer.SetBufferEnabled<Entry>(key, owner, false);
    });
}

}  // namespace

void Creature_ChildrenSync::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    BuffLists_ = w.Query<platform::ecs::Buffer<BuffEntities>>();
    SkillLists_ = w.Query<platform::ecs::Buffer<SkillEntities>>();
    Buffs_ = w.Lookup<BuffProperties>();
    Skills_ = w.Lookup<SkillProperties>();
}

void Creature_ChildrenSync::OnUpdate() {
    auto writer = Commands().AsParallelWriter();
    Prune<BuffEntities>(BuffLists_, Buffs_, writer);
    // Both passes share the keys; the buff pass's commands come first at equal keys by record order.
    Prune<SkillEntities>(SkillLists_, Skills_, writer);
}

}  // namespace battle
