/*
 * Checks the collection helpers on small literal inputs, with weight on the edges: null, empty,
 * lengths and indexes out of range, and a collection passed as its own argument. Some helpers
 * return a new collection and others change the one they are given, and the two kinds can follow
 * different rules for duplicates. The random test reseeds the engine's shared source, so its draws
 * can be repeated.
 */
#include "app/Utility/CollectionUtility.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/engine/EngineRandom.h"

using app::CollectionUtility;
using Ints = std::vector<int>;

TEST(CollectionUtility, ArrayEqualAndHash) {
    const Ints a{1, 2}, b{1, 2}, c{2, 1}, empty{}, threes{3, 3}, longer{1, 2, 3};
    struct Case { const Ints* x; const Ints* y; bool equal; };
    // Null equals null but not an empty array. Order and length both count.
    const Case cases[] = {
        {nullptr, nullptr, true}, {nullptr, &empty, false}, {&empty, nullptr, false},
        {&empty, &empty, true},   {&a, &b, true},           {&a, &c, false},
        {&a, &longer, false},
    };
    for (const auto& k : cases) EXPECT_EQ(CollectionUtility::ArrayEqual(k.x, k.y), k.equal);

    EXPECT_EQ(CollectionUtility::ArrayHash<int>(nullptr), 0);
    // Equal hashes don't mean equal arrays: {3, 3} hashes like the empty array and {1, 2} like {2,
    // 1}. Callers still need ArrayEqual to decide.
    EXPECT_EQ(CollectionUtility::ArrayHash(&threes), 0);
    EXPECT_EQ(CollectionUtility::ArrayHash(&threes), CollectionUtility::ArrayHash(&empty));
    EXPECT_EQ(CollectionUtility::ArrayHash(&a), CollectionUtility::ArrayHash(&c));
}

TEST(CollectionUtility, ArrayOperations) {
    const Ints values{2};
    // This form returns a new array without any occurrence of the given values, so both 2s go.
    EXPECT_EQ(CollectionUtility::Remove(Ints{1, 2, 2, 3}, values), (Ints{1, 3}));
    EXPECT_EQ(CollectionUtility::Remove(Ints{1, 2, 1}, Ints{}), (Ints{1, 2, 1}));

    const Ints src{1, 2, 3};
    // A longer length pads with zeros, and a negative one gives an empty array just as 0 does.
    const std::pair<int, Ints> resized[] = {{2, {1, 2}}, {5, {1, 2, 3, 0, 0}}, {0, {}}, {-4, {}}, {3, {1, 2, 3}}};
    for (const auto& [length, out] : resized) EXPECT_EQ(CollectionUtility::Resize(src, length), out) << length;

    EXPECT_TRUE(CollectionUtility::Contains(src, 3));
    EXPECT_FALSE(CollectionUtility::Contains(src, 4));

    Ints list{1, 2, 3};
    CollectionUtility::Swap(list, 0, 2);
    EXPECT_EQ(list, (Ints{3, 2, 1}));
    // One index out of range is enough to leave the list unchanged, even when the other is valid.
    // Index 3 is one past the end.
    CollectionUtility::Swap(list, -1, 1);
    CollectionUtility::Swap(list, 1, 3);
    EXPECT_EQ(list, (Ints{3, 2, 1}));
}

TEST(CollectionUtility, NullOrEmpty) {
    const Ints empty, one{1};
    const std::set<int> set{4};
    // The type is spelled out because it can't be deduced from nullptr.
    EXPECT_TRUE(CollectionUtility::NullOrEmpty<Ints>(nullptr));
    EXPECT_TRUE(CollectionUtility::NullOrEmpty(&empty));
    EXPECT_FALSE(CollectionUtility::NullOrEmpty(&one));
    EXPECT_FALSE(CollectionUtility::NullOrEmpty(&set));
}

TEST(CollectionUtility, SetsAndDictionaries) {
    const std::set<int> src{1, 2}, dst{2, 3};
    std::set<int> more, less;
    // The third argument receives what only src has, the fourth what only dst has. The second call
    // starts with filled outputs and must give the same sets.
    CollectionUtility::Different(src, dst, more, less);
    EXPECT_EQ(more, (std::set<int>{1}));
    EXPECT_EQ(less, (std::set<int>{3}));
    CollectionUtility::Different(src, dst, more, less);
    EXPECT_EQ(more, (std::set<int>{1}));
    EXPECT_EQ(less, (std::set<int>{3}));
    EXPECT_EQ(CollectionUtility::Except(src, dst), (std::set<int>{1}));

    const std::map<std::string, int> from{{"a", 1}, {"b", 2}};
    std::map<std::string, int> to{{"z", 9}};
    // Copy replaces the target's content, so "z" disappears, and returns the target itself.
    EXPECT_EQ(&CollectionUtility::Copy(to, from), &to);
    EXPECT_EQ(to, from);
    EXPECT_EQ(CollectionUtility::Clone(from), from);
    // Copying onto itself must keep the entries; clearing the target before reading the source
    // would lose them.
    CollectionUtility::Copy(to, to);
    EXPECT_EQ(to, from);
}

TEST(CollectionUtility, InsertAndRemoveFollowTheCollectionsOwnRules) {
    Ints list{1, 2};
    const Ints more{2, 3};
    CollectionUtility::Insert(&list, &more);
    EXPECT_EQ(list, (Ints{1, 2, 2, 3}));
    // Inserting a list into itself must double it once, although the source grows during the
    // insertion.
    CollectionUtility::Insert(&list, &list);
    EXPECT_EQ(list, (Ints{1, 2, 2, 3, 1, 2, 2, 3}));
    // Here one occurrence goes for each value in more, the first one found: removing 2 gives {1,
    // 2, 3, 1, 2, 2, 3}, and then removing 3 gives {1, 2, 1, 2, 2, 3}.
    CollectionUtility::Remove(&list, &more);
    EXPECT_EQ(list, (Ints{1, 2, 1, 2, 2, 3}));
    // A null on either side changes nothing, so the six entries remain.
    CollectionUtility::Insert<Ints, Ints>(nullptr, &more);
    CollectionUtility::Insert<Ints, Ints>(&list, nullptr);
    EXPECT_EQ(list.size(), 6u);

    std::unordered_set<int> set{1};
    CollectionUtility::Insert(&set, &more);
    EXPECT_EQ(set, (std::unordered_set<int>{1, 2, 3}));
    CollectionUtility::Remove(&set, &more);
    EXPECT_EQ(set, (std::unordered_set<int>{1}));
    // The source shrinks while it is being removed from itself, and the result must still be
    // empty.
    CollectionUtility::Remove(&list, &list);
    EXPECT_TRUE(list.empty());
}

TEST(CollectionUtility, RandomPicksWithTheEngineSourceAndEmptyGivesTheDefault) {
    EXPECT_EQ(CollectionUtility::Random(Ints{}), 0);
    EXPECT_EQ(CollectionUtility::Random(std::vector<std::string>{}), "");
    const Ints array{10, 20, 30};
    // The same seed must give the same 50 picks, which shows that Random draws from the engine's
    // source.
    platform::engine::EngineRandom::Seed(7);
    Ints first;
    for (int i = 0; i < 50; ++i) first.push_back(CollectionUtility::Random(array));
    platform::engine::EngineRandom::Seed(7);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(CollectionUtility::Random(array), first[static_cast<size_t>(i)]);
    for (int v : first) EXPECT_TRUE(CollectionUtility::Contains(array, v));
    // Seeing both the first and the last element guards against a range that is one short at
    // either end.
    EXPECT_TRUE(CollectionUtility::Contains(first, 10) && CollectionUtility::Contains(first, 30));
}
