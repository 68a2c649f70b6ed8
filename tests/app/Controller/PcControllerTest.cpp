#include "app/Controller/PcController.h"

#include <gtest/gtest.h>

using app::PcController;
using app::RumbleCall;

TEST(PcControllerTest, RumbleReachesTheRecorderUntilABackendIsInstalled) {
    PcController::RumbleRecorder().Clear();
    PcController::Vibrate(1, 0.5f);
    PcController::Vibrate(0.25f, 2);
    EXPECT_EQ(PcController::RumbleRecorder().Calls(), (std::vector<RumbleCall>{{1, 0.5f}, {0.25f, 2}}));

    app::RecordingPadRumble mine;
    EXPECT_EQ(PcController::SetRumbleBackend(&mine), &PcController::RumbleRecorder());
    PcController::Vibrate(0.5f, 1);
    EXPECT_EQ(mine.Calls(), (std::vector<RumbleCall>{{0.5f, 1}}));
    EXPECT_EQ(PcController::SetRumbleBackend(nullptr), &mine);
    EXPECT_EQ(PcController::RumbleRecorder().Calls().size(), 2u);
    PcController::RumbleRecorder().Clear();
}
