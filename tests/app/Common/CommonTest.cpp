/*
 * Checks IsType with its two types in both orders, so swapped parameters fail, mostly at compile
 * time.
 */
#include "app/Common/Common.h"

#include <gtest/gtest.h>

namespace {

struct Base {};
struct Derived : Base {};
struct Unrelated {};

TEST(CommonTest, IsTypeHoldsForTheTypeItselfAndItsDerivedTypes) {
    static_assert(app::Common::IsType<Base, Base>());
    static_assert(app::Common::IsType<Base, Derived>());
    static_assert(!app::Common::IsType<Derived, Base>());
    static_assert(!app::Common::IsType<Base, Unrelated>());
    EXPECT_TRUE((app::Common::IsType<int, int>()));
    // These are distinct types even where they have the same size.
    EXPECT_FALSE((app::Common::IsType<int, long>()));
}

}  // namespace
