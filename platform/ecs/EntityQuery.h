// Typed queries: world.Query<A, const B, Buffer<C>>() matches the entities that have A, B and the
// buffer C enabled, templates left out. Narrow it with WithAll<...>() / WithNone<...>() (none means
// absent or disabled), IncludeDisabled() (enabled state ignored) and IncludeTemplates().
//
// ForEach takes any of   f(A&, const B&, DynamicBuffer<C>)
//                        f(Entity, A&, const B&, DynamicBuffer<C>)
//                        f(Entity, int32_t indexInQuery, A&, const B&, DynamicBuffer<C>)
// The order is archetype creation order, then row order: it depends only on the sequence of
// operations. ParallelForEach runs the same loop over the job pool in fixed batches and passes the
// same indices, which are the sort keys of parallel command writers. Neither may make structural
// changes; record them in a command buffer.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ecs/World.h"

namespace platform::ecs {

template <class T>
struct QueryAccess {
    using Stored = std::remove_const_t<T>;
    using Ref = T&;
    static_assert(!std::is_empty_v<Stored>, "a tag has no value: name it in WithAll instead");
    static TypeId Id() { return TypeIdOf<Stored>(); }
    static Ref Get(std::byte* base, uint32_t row) { return reinterpret_cast<T*>(base)[row]; }
};
template <class T>
struct QueryAccess<Buffer<T>> {
    using Ref = DynamicBuffer<T>;
    static TypeId Id() { return BufferTypeIdOf<T>(); }
    static Ref Get(std::byte* base, uint32_t row) { return DynamicBuffer<T>(reinterpret_cast<BufferStorage<T>*>(base) + row); }
};
template <class T>
struct QueryAccess<const Buffer<T>> : QueryAccess<Buffer<T>> {};

namespace detail {
template <class T>
struct FilterId {
    static TypeId Id() { return TypeIdOf<std::remove_const_t<T>>(); }
};
template <class T>
struct FilterId<Buffer<T>> {
    static TypeId Id() { return BufferTypeIdOf<T>(); }
};

// Small enough that a few thousand rows keep every thread of the pool busy, large enough that a
// batch costs far more than handing it out.
inline constexpr uint32_t kBatchRows = 128;

// Rows [64 * word, 64 * word + 64) of the archetype that pass the query's enabled filters.
inline uint64_t FilterWord(const Archetype& a, const QueryMatch& m, uint32_t word) {
    uint64_t mask = ~uint64_t{0};
    for (int i = 0; i < m.AllFilterCount; ++i) mask &= a.ColumnAt(m.AllFilter[static_cast<size_t>(i)]).Enabled[word];
    for (int i = 0; i < m.NoneFilterCount; ++i) mask &= ~a.ColumnAt(m.NoneFilter[static_cast<size_t>(i)]).Enabled[word];
    return mask;
}

inline uint64_t RangeMask(uint32_t word, uint32_t begin, uint32_t end) {
    const uint32_t lo = word * 64;
    uint64_t mask = ~uint64_t{0};
    if (begin > lo) mask &= ~uint64_t{0} << (begin - lo);
    if (end < lo + 64) mask &= (uint64_t{1} << (end - lo)) - 1;
    return mask;
}

// Calls row(r) for each matching row in [begin, end), in order.
template <class RowFn>
void ForEachRow(const Archetype& a, const QueryMatch& m, uint32_t begin, uint32_t end, RowFn&& row) {
    if (!m.Filtered()) {
        for (uint32_t r = begin; r < end; ++r) row(r);
        return;
    }
    for (uint32_t w = begin / 64; w * 64 < end; ++w) {
        uint64_t bits = FilterWord(a, m, w) & RangeMask(w, begin, end);
        while (bits) {
            row(w * 64 + static_cast<uint32_t>(std::countr_zero(bits)));
            bits &= bits - 1;
        }
    }
}

int32_t CountRows(const Archetype& a, const QueryMatch& m, uint32_t begin, uint32_t end);
int32_t CountQuery(World& w, QueryData& q);
void BuildBatches(World& w, QueryData& q);
}  // namespace detail

template <class... Ts>
class EntityQuery {
public:
    EntityQuery() = default;
    explicit EntityQuery(World& w) : W_(&w) { (Desc_.AddAll(QueryAccess<Ts>::Id()), ...); }

    template <class... Us>
    EntityQuery& WithAll() {
        (Desc_.AddAll(detail::FilterId<Us>::Id()), ...);
        D_ = nullptr;
        return *this;
    }
    template <class... Us>
    EntityQuery& WithNone() {
        (Desc_.AddNone(detail::FilterId<Us>::Id()), ...);
        D_ = nullptr;
        return *this;
    }
    EntityQuery& IncludeDisabled() {
        Desc_.IncludeDisabled = true;
        D_ = nullptr;
        return *this;
    }
    EntityQuery& IncludeTemplates() {
        Desc_.IncludeTemplates = true;
        D_ = nullptr;
        return *this;
    }

    template <class F>
    void ForEach(F&& f) {
        QueryData& q = Data();
        W_->BeginIteration();
        int32_t index = 0;
        for (const QueryMatch& m : q.Matches) {
            Archetype& a = W_->ArchetypeAt(m.Archetype);
            if (a.Count()) Range(a, m, 0, a.Count(), index, f);
        }
        W_->EndIteration();
    }

    // ForEach that first hands far(...) the values of the row Far rows ahead and near(...) those of
    // the row Near rows ahead, in the same table (whether or not those rows pass the enabled
    // filters), so that a loop whose rows point at scattered memory can ask for it in stages
    // before it gets there. far and near must only read.
    template <uint32_t Far, uint32_t Near, class FarFn, class NearFn, class F>
    void ForEachAhead(FarFn&& far, NearFn&& near, F&& f) {
        static_assert(Far > Near && Near > 0);
        QueryData& q = Data();
        W_->BeginIteration();
        int32_t index = 0;
        for (const QueryMatch& m : q.Matches) {
            Archetype& a = W_->ArchetypeAt(m.Archetype);
            if (a.Count()) AheadRows<Far, Near>(a, m, index, far, near, f, std::index_sequence_for<Ts...>{});
        }
        W_->EndIteration();
    }

    template <class F>
    void ParallelForEach(F&& f) {
        QueryData& q = Data();
        detail::BuildBatches(*W_, q);
        W_->BeginIteration();
        auto batch = [&](uint32_t b) {
            const QueryBatch& qb = q.Batches[b];
            const QueryMatch& m = q.Matches[qb.Match];
            int32_t index = qb.FirstIndex;
            Range(W_->ArchetypeAt(m.Archetype), m, qb.Begin, qb.End, index, f);
        };
        W_->Jobs().Run(static_cast<uint32_t>(q.Batches.size()), BatchFunction(batch));
        W_->EndIteration();
    }

    int32_t Count() { return detail::CountQuery(*W_, Data()); }
    bool IsEmpty() { return Count() == 0; }
    void ToEntityArray(std::vector<Entity>& out) {
        out.clear();
        ForEach([&](Entity e, auto&&...) { out.push_back(e); });
    }
    // The first matching entity, or Null.
    Entity First() {
        QueryData& q = Data();
        for (const QueryMatch& m : q.Matches) {
            const Archetype& a = W_->ArchetypeAt(m.Archetype);
            Entity found = Entity::Null();
            bool done = false;
            detail::ForEachRow(a, m, 0, a.Count(), [&](uint32_t r) {
                if (!done) found = a.Entities()[r];
                done = true;
            });
            if (done) return found;
        }
        return Entity::Null();
    }

    const QueryDesc& Desc() const { return Desc_; }

private:
    QueryData& Data() {
        if (!D_) D_ = &W_->ResolveQuery(Desc_);
        else W_->RefreshQuery(*D_);
        return *D_;
    }

    template <class F>
    void Range(Archetype& a, const QueryMatch& m, uint32_t begin, uint32_t end, int32_t& index, F& f) {
        Rows(a, m, begin, end, index, f, std::index_sequence_for<Ts...>{});
    }

    struct NoAhead {
        void operator()(uint32_t) const {}
    };
    template <class F, size_t... I, class Ahead = NoAhead>
    void Rows(Archetype& a, const QueryMatch& m, uint32_t begin, uint32_t end, int32_t& index, F& f,
              std::index_sequence<I...>, Ahead&& ahead = {}) {
        std::byte* cols[sizeof...(Ts) + 1] = {a.ColumnAt(m.Columns[I]).Data..., nullptr};
        const Entity* ents = a.Entities();
        detail::ForEachRow(a, m, begin, end, [&](uint32_t r) {
            ahead(r);
            if constexpr (std::is_invocable_v<F&, Entity, int32_t, typename QueryAccess<Ts>::Ref...>)
                f(ents[r], index, QueryAccess<Ts>::Get(cols[I], r)...);
            else if constexpr (std::is_invocable_v<F&, Entity, typename QueryAccess<Ts>::Ref...>)
                f(ents[r], QueryAccess<Ts>::Get(cols[I], r)...);
            else
                f(QueryAccess<Ts>::Get(cols[I], r)...);
            ++index;
        });
        (void)cols;
    }

    template <uint32_t Far, uint32_t Near, class FarFn, class NearFn, class F, size_t... I>
    void AheadRows(Archetype& a, const QueryMatch& m, int32_t& index, FarFn& far, NearFn& near, F& f,
                   std::index_sequence<I...>) {
        std::byte* cols[sizeof...(Ts) + 1] = {a.ColumnAt(m.Columns[I]).Data..., nullptr};
        const uint32_t count = a.Count();
        // The first rows have no rows before them to ask for them.
        for (uint32_t r = 0; r < Far && r < count; ++r) far(QueryAccess<Ts>::Get(cols[I], r)...);
        for (uint32_t r = 0; r < Near && r < count; ++r) near(QueryAccess<Ts>::Get(cols[I], r)...);
        uint32_t r = 0;
        auto ahead = [&](uint32_t row) {
            for (; r <= row; ++r) {
                if (r + Far < count) far(QueryAccess<Ts>::Get(cols[I], r + Far)...);
                if (r + Near < count) near(QueryAccess<Ts>::Get(cols[I], r + Near)...);
            }
        };
        Rows(a, m, 0, count, index, f, std::index_sequence_for<Ts...>{}, ahead);
        (void)cols;
    }

    World* W_ = nullptr;
    QueryData* D_ = nullptr;
    QueryDesc Desc_;
};

template <class... Ts>
EntityQuery<Ts...> World::Query() {
    return EntityQuery<Ts...>(*this);
}

}  // namespace platform::ecs
