// Which state an animator shows and how far into its clip it is: the clip starts over whenever
// its state begins, never on the engine clock.
#include <gtest/gtest.h>

#include "platform/engine/Animator.h"

namespace {

using platform::engine::Animator;
using platform::engine::AnimatorParameterType;

// States get their index in the order they are added, so ShownState gives 0 for Idle, 1 for Run, 2
// for Attack and 3 for Die. Reordering the list would break the numbers the tests compare with.
Animator Creature() {
    Animator a;
    for (const char* s : {"Idle", "Run", "Attack", "Die"}) a.AddState(s);
    a.AddParameter("InMove", AnimatorParameterType::Bool);
    a.AddParameter("Attack", AnimatorParameterType::Bool);
    a.AddParameter("AttackTrigger", AnimatorParameterType::Trigger);
    a.AddParameter("MoveSpeedFactor", AnimatorParameterType::Float, 1);
    return a;
}

TEST(AnimatorClip, EachStateStartsItsClipWhenItBegins) {
    Animator a = Creature();
    // The step in which a state begins leaves its clip at 0 whatever the length of the step; the
    // next one is the first to add time. Hence 0.3 and 0.3 end at 0.3, not 0.6.
    a.Step(0.3f);
    EXPECT_EQ(a.ShownState(), 0) << "the first state at rest";
    EXPECT_FLOAT_EQ(a.StateTime, 0) << "it began in this step";
    a.Step(0.3f);
    EXPECT_FLOAT_EQ(a.StateTime, 0.3f);

    a.SetBool("InMove", true);
    // The factor is already 2 when Run begins, yet the first step still gives 0. The second adds
    // 0.1 * 2 = 0.2.
    a.SetFloat("MoveSpeedFactor", 2);
    a.Step(0.1f);
    EXPECT_EQ(a.ShownState(), 1);
    EXPECT_FLOAT_EQ(a.StateTime, 0);
    a.Step(0.1f);
    EXPECT_FLOAT_EQ(a.StateTime, 0.2f) << "the run clip goes at the speed factor";

    a.SetBool("Attack", true);
    a.Step(0.1f);
    EXPECT_EQ(a.ShownState(), 2) << "attacking wins over moving";
    EXPECT_FLOAT_EQ(a.StateTime, 0);
    // This step moves the attack clip off 0, so that the zero checked after the trigger shows a
    // restart and not a state that has only just begun.
    a.Step(0.1f);
    a.SetTrigger("AttackTrigger");
    a.Step(0.1f);
    EXPECT_FLOAT_EQ(a.StateTime, 0) << "a new attack starts its clip again";
    EXPECT_FALSE(a.IsTriggerSet("AttackTrigger")) << "the trigger is used up";

    a.SetBool("Attack", false);
    a.SetBool("InMove", false);
    a.Step(0.1f);
    EXPECT_EQ(a.ShownState(), 0);
    EXPECT_FLOAT_EQ(a.StateTime, 0) << "back at rest, from the start";
}

TEST(AnimatorClip, PlayingAStateShowsItFromItsStartAgain) {
    Animator a = Creature();
    // Play takes hold at the next step: that one starts the clip at 0 and the step of 0.2 brings
    // it to 0.2. Neither bool is set, and still the creature does not fall back to Idle.
    ASSERT_TRUE(a.Play("Die"));
    a.Step(0.1f);
    a.Step(0.2f);
    EXPECT_EQ(a.ShownState(), 3);
    EXPECT_FLOAT_EQ(a.StateTime, 0.2f);
    // Die is already shown, so only the time can tell that Play did something: without a restart
    // the clip would stand at 0.4.
    ASSERT_TRUE(a.Play("Die"));
    a.Step(0.2f);
    EXPECT_EQ(a.ShownState(), 3);
    EXPECT_FLOAT_EQ(a.StateTime, 0);
}

TEST(AnimatorClip, TheStepFollowsParametersAndStatesDeclaredLateOrAgain) {
    Animator a;
    a.AddParameter("InMove", AnimatorParameterType::Float, 1);
    a.AddState("Idle");
    a.Step(0.1f);
    EXPECT_EQ(a.ShownState(), 0);
    EXPECT_FALSE(a.SetBool("InMove", true)) << "declared as a float, not a bool";

    // Declaring a name again replaces its type and value. The last argument makes the bool true at
    // once, so no SetBool is needed before the next step.
    a.AddParameter("InMove", AnimatorParameterType::Bool, 1);
    a.Step(0.1f);
    EXPECT_EQ(a.ShownState(), 0) << "moving, but there is no run state yet";
    a.AddState("Run");
    // Run begins in the next step at 0, and the one after adds 0.1 * 3 = 0.3.
    a.AddParameter("MoveSpeedFactor", AnimatorParameterType::Float, 3);
    a.Step(0.1f);
    EXPECT_EQ(a.ShownState(), 1) << "the run state declared after the parameter";
    a.Step(0.1f);
    EXPECT_FLOAT_EQ(a.StateTime, 0.3f) << "at the factor declared last";

    a.AddParameter("Attack", AnimatorParameterType::Trigger, 1);
    a.AddState("Attack");
    a.Step(0.1f);
    EXPECT_EQ(a.ShownState(), 1) << "a trigger named Attack is not the attack bool";
    EXPECT_TRUE(a.IsTriggerSet("Attack")) << "and the step does not use it up";
    // As a bool with value 1 the same name now selects the attack state, and SetTrigger returns
    // false because the name is no longer a trigger.
    a.AddParameter("Attack", AnimatorParameterType::Bool, 1);
    a.Step(0.1f);
    EXPECT_EQ(a.ShownState(), 2);
    EXPECT_FALSE(a.SetTrigger("Attack"));
}

TEST(AnimatorClip, AResetInstanceStepsWithItsSourcesParameters) {
    // Parameters and states are declared in an order unlike the source's, with Run at index 0. An
    // index kept from before the reset would therefore read the wrong entry.
    Animator reused;
    reused.AddParameter("AttackTrigger", AnimatorParameterType::Trigger);
    reused.AddParameter("MoveSpeedFactor", AnimatorParameterType::Float, 5);
    reused.AddParameter("InMove", AnimatorParameterType::Bool, 1);
    reused.AddState("Run");

    Animator source = Creature();  // the same names, in another order, and an idle state first
    reused.ResetFrom(source);
    // InMove was true before the reset; showing state 0 proves that the old value is gone and that
    // index 0 now means Idle.
    reused.Step(0.1f);
    EXPECT_EQ(reused.ShownState(), 0) << "the source rests";
    ASSERT_TRUE(reused.SetBool("InMove", true));
    ASSERT_TRUE(reused.SetFloat("MoveSpeedFactor", 2));
    // Run begins at 0 and then gains 0.1 * 2 = 0.2; the factor of 5 from before the reset would
    // give 0.5.
    reused.Step(0.1f);
    reused.Step(0.1f);
    EXPECT_EQ(reused.ShownState(), 1);
    EXPECT_FLOAT_EQ(reused.StateTime, 0.2f);
    EXPECT_FLOAT_EQ(source.GetFloat("MoveSpeedFactor"), 1) << "the source keeps its own values";

    // The copy is taken from an animator that has already stepped, so whatever stepping has set up
    // must work for the copy without pointing back into the original.
    Animator copy = reused;
    ASSERT_TRUE(copy.SetTrigger("AttackTrigger"));
    ASSERT_TRUE(copy.SetBool("Attack", true));
    copy.Step(0.1f);
    EXPECT_EQ(copy.ShownState(), 2);
    EXPECT_FALSE(copy.IsTriggerSet("AttackTrigger"));
    EXPECT_FALSE(reused.GetBool("Attack")) << "a copy shares nothing";
}

TEST(AnimatorClip, WithoutStatesNothingIsShown) {
    Animator a;
    // Stepping with no states has to be harmless, and -1 is the index that stands for no state.
    a.Step(0.1f);
    EXPECT_EQ(a.ShownState(), -1);
}

}  // namespace
