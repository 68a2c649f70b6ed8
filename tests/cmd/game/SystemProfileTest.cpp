/*
 * Runs a group of two sleeping systems under a profile set as the world's UpdateObserver resource,
 * then checks update counts, accumulated time and ranking. The systems exist before Track sees the
 * world, and the resource is cleared before a third update that must not count.
 */
#include "SystemProfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/ecs/World.h"

namespace game {
namespace {

class Sleeper : public platform::ecs::SystemBase {
public:
    // The sleep lasts at least the given microseconds, so 3000 makes one system reliably costlier
    // than 0.
    explicit Sleeper(std::string name, int micros) : SystemBase(std::move(name)), Micros_(micros) {}

protected:
    void OnUpdate() override { std::this_thread::sleep_for(std::chrono::microseconds(Micros_)); }

private:
    int Micros_;
};

TEST(SystemProfile, TimesEverySystemInsideItsGroupAndRanksTheCostliest) {
    platform::ecs::World world;
    auto& group = world.CreateSystem<platform::ecs::SystemGroup>("group");
    auto& slow = world.CreateSystem<Sleeper>("slow", 3000);
    auto& quick = world.CreateSystem<Sleeper>("quick", 0);
    // The quick system joins first, so ranking by insertion order would fail below.
    group.Add(quick);
    group.Add(slow);
    SystemProfile profile;
    profile.Track(world);
    world.SetResource<platform::ecs::UpdateObserver>(&profile);
    group.Update();
    group.Update();
    world.SetResource<platform::ecs::UpdateObserver>(nullptr);
    group.Update();  // not observed

    ASSERT_NE(profile.Find(group), nullptr);
    EXPECT_EQ(profile.Find(group)->Updates, 2u);
    EXPECT_EQ(profile.Find(slow)->Updates, 2u);
    // The group's time spans its children's updates, so it cannot be below the slow one's.
    EXPECT_GE(profile.Find(group)->Nanoseconds, profile.Find(slow)->Nanoseconds);
    const auto ranked = profile.Costliest(10);
    ASSERT_EQ(ranked.size(), 2u);  // groups are left out
    EXPECT_EQ(ranked[0].System, &slow);
    EXPECT_EQ(ranked[1].System, &quick);
    EXPECT_EQ(profile.Costliest(1).size(), 1u);
}

}  // namespace
}  // namespace game
