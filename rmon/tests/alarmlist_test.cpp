#include <gtest/gtest.h>
TEST(AlarmListPlaceholder, Builds) { EXPECT_TRUE(true); }
