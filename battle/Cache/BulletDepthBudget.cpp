/*
 * Turns the bullet rows into a directed graph of which row makes which, groups the rows that reach
 * one another, and finds the longest road down from each group. Edges builds the graph,
 * StrongParts emits the groups with the reached ones first, and Assign relies on that order to
 * work out depths in a single pass. Row indices, not ids, tie the three steps together, so the
 * bullet vector must keep its order and size throughout.
 */
#include "battle/Cache/BulletDepthBudget.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "app/Utility/MathHelper.h"

namespace battle {

namespace {

using Graph = std::vector<std::vector<size_t>>;

// The bullet rows a row's bullets make: its named split bullet, and what the behaviour rules
// its bullets carry (its own rule and the rule's binding group, as the factory gives them) shoot
// or explode into. A lookup takes the first row of an id, as the cache does.
Graph Edges(const std::vector<BulletConfig>& bullets, const std::vector<BulletBehaviourConfig>& behaviours) {
    // emplace keeps the first entry for a duplicate id, so a later row with that id gets no
    // incoming edges, though it still gets its own outgoing ones.
    std::unordered_map<int32_t, size_t> rowOf;
    for (size_t i = 0; i < bullets.size(); ++i) rowOf.emplace(bullets[i].Id, i);
    std::unordered_map<int32_t, size_t> ruleOf;
    for (size_t i = 0; i < behaviours.size(); ++i) ruleOf.emplace(behaviours[i].Id, i);
    Graph out(bullets.size());
    auto to = [&](std::vector<size_t>& edges, int32_t id) {
        // An id of 0 or below names no bullet, and an id without a row is dropped, so each stored
        // edge is a valid index into the graph.
        if (id <= 0) return;
        if (const auto it = rowOf.find(id); it != rowOf.end()) edges.push_back(it->second);
    };
    auto byRule = [&](std::vector<size_t>& edges, const BulletBehaviourConfig& rule) {
        if (rule.Action == app::EBulletBehaviourAction::bh_ShootBullet ||
            rule.Action == app::EBulletBehaviourAction::bh_Explosion)
            to(edges, app::MathHelper::ToInt(rule.Param1));
    };
    for (size_t i = 0; i < bullets.size(); ++i) {
        const BulletConfig& row = bullets[i];
        to(out[i], row.SplitBulletId);
        if (row.Behaviour < 1) continue;
        const auto it = ruleOf.find(row.Behaviour);
        if (it == ruleOf.end()) continue;
        const BulletBehaviourConfig& rule = behaviours[it->second];
        byRule(out[i], rule);
        if (rule.BindingGroup <= 0) continue;
        // The rule itself was followed above, so its own id is skipped. Repeated edges change
        // nothing, because depth takes a maximum over them.
        for (const BulletBehaviourConfig& mate : behaviours)
            if (mate.BindingGroup == rule.BindingGroup && mate.Id != rule.Id) byRule(out[i], mate);
    }
    return out;
}

// Strongly connected parts (Tarjan's walk, without recursion so a long chain cannot overflow the
// stack). A part is emitted after every part it reaches.
struct Parts {
    std::vector<size_t> PartOf;
    std::vector<std::vector<size_t>> Members;
};

Parts StrongParts(const Graph& g) {
    constexpr size_t kUnseen = std::numeric_limits<size_t>::max();
    const size_t n = g.size();
    Parts p;
    p.PartOf.assign(n, kUnseen);
    // order is a node's visit number; low is the smallest visit number found so far that it can
    // get back to among nodes still on the stack.
    std::vector<size_t> order(n, kUnseen), low(n, 0), stack;
    std::vector<bool> onStack(n, false);
    std::vector<std::pair<size_t, size_t>> walk;  // node, next edge
    size_t counter = 0;
    for (size_t root = 0; root < n; ++root) {
        if (order[root] != kUnseen) continue;
        walk.push_back({root, 0});
        order[root] = low[root] = counter++;
        stack.push_back(root);
        onStack[root] = true;
        while (!walk.empty()) {
            // Both names refer into walk, and the push_back below may move its storage. They must
            // not be used after it; the next turn of the loop binds them again.
            auto& [v, next] = walk.back();
            if (next < g[v].size()) {
                const size_t w = g[v][next++];
                if (order[w] == kUnseen) {
                    order[w] = low[w] = counter++;
                    stack.push_back(w);
                    onStack[w] = true;
                    walk.push_back({w, 0});
                } else if (onStack[w]) {
                    // A node already off the stack belongs to a finished part and must not lower
                    // low[v], or v's part would never be closed properly.
                    low[v] = std::min(low[v], order[w]);
                }
                continue;
            }
            // Copied because pop_back destroys the entry v refers to.
            const size_t done = v;
            walk.pop_back();
            if (!walk.empty()) low[walk.back().first] = std::min(low[walk.back().first], low[done]);
            // Only the first visited node of a part keeps low equal to order; that node and all
            // above it on the stack form the part.
            if (low[done] != order[done]) continue;
            std::vector<size_t> members;
            size_t w = 0;
            do {
                w = stack.back();
                stack.pop_back();
                onStack[w] = false;
                p.PartOf[w] = p.Members.size();
                members.push_back(w);
            } while (w != done);
            std::sort(members.begin(), members.end());
            p.Members.push_back(std::move(members));
        }
    }
    return p;
}

}  // namespace

std::vector<std::vector<int32_t>> BulletDepthBudget::Assign(std::vector<BulletConfig>& bullets,
                                                            const std::vector<BulletBehaviourConfig>& behaviours) {
    const Graph g = Edges(bullets, behaviours);
    const Parts parts = StrongParts(g);
    // Every part reached from a part was emitted before it, so one pass in emission order suffices.
    std::vector<int64_t> depth(parts.Members.size(), 0);
    std::vector<std::vector<int32_t>> cycles;
    std::vector<size_t> cycleFirst;
    for (size_t k = 0; k < parts.Members.size(); ++k) {
        int64_t below = 0;
        // A part of a single row loops only if the row names itself, which shows up below as an
        // edge back into part k.
        bool loops = parts.Members[k].size() > 1;
        for (const size_t v : parts.Members[k])
            for (const size_t w : g[v]) {
                if (parts.PartOf[w] == k) {
                    loops = true;
                    continue;
                }
                below = std::max(below, depth[parts.PartOf[w]]);
            }
        // With A making B, B and C making each other, and C making D: D gets 1, the part of B and
        // C gets 1 + 2 = 3, and A gets 3 + 1 = 4.
        depth[k] = below + static_cast<int64_t>(parts.Members[k].size());
        if (!loops) continue;
        std::vector<int32_t> ids;
        for (const size_t v : parts.Members[k]) ids.push_back(bullets[v].Id);
        cycles.push_back(std::move(ids));
        cycleFirst.push_back(parts.Members[k].front());
    }
    for (size_t i = 0; i < bullets.size(); ++i)
        bullets[i].DepthBudget = static_cast<int32_t>(std::min<int64_t>(depth[parts.PartOf[i]],
                                                                        std::numeric_limits<int32_t>::max()));
    // In the order of each cycle's first row.
    std::vector<size_t> byFirst(cycles.size());
    for (size_t i = 0; i < byFirst.size(); ++i) byFirst[i] = i;
    // Parts were emitted by reach, not by row. No two cycles share a first row, so the order has
    // no ties.
    std::sort(byFirst.begin(), byFirst.end(), [&](size_t a, size_t b) { return cycleFirst[a] < cycleFirst[b]; });
    std::vector<std::vector<int32_t>> out;
    for (const size_t i : byFirst) out.push_back(std::move(cycles[i]));
    return out;
}

}  // namespace battle
