/*
 * Checks that the InFight flag is raised when a SceneFight component is added and falls only when
 * its object is really destroyed.
 */
#include "app/View/SceneFight.h"

#include <gtest/gtest.h>

#include "battle/UI/UIDataTransfer.h"
#include "platform/engine/Engine.h"

namespace {

TEST(SceneFightTest, ABattleSceneCountsAsAFightFromCreationToDestruction) {
    // The flag is static, so an earlier test could have left it set.
    battle::UIDataTransfer::InFight = false;
    platform::engine::Engine engine;
    platform::engine::SceneObject& marker = engine.CreateObject("Fight");
    marker.AddComponent<app::SceneFight>();
    EXPECT_TRUE(battle::UIDataTransfer::InFight);
    engine.RunFrame();
    EXPECT_TRUE(battle::UIDataTransfer::InFight);
    engine.Destroy(&marker);
    EXPECT_TRUE(battle::UIDataTransfer::InFight);  // the marker goes at the end of the frame
    engine.RunFrame();
    EXPECT_FALSE(battle::UIDataTransfer::InFight);
}

}  // namespace
