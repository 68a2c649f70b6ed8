#include "app/Resource/XResource.h"

#include <gtest/gtest.h>

TEST(XResource, CalcMD5CRC) {
    EXPECT_EQ(app::XResource::CalcMD5CRC(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(app::XResource::CalcMD5CRC("abc"), "900150983cd24fb0d6963f7d28e17f72");
}
