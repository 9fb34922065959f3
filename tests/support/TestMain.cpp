// tests/support/TestMain.cpp: the test runner: quiet engine log unless a test asks for it.
#include "engine/log.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::Log::SetEchoToStderr(false);
    return RUN_ALL_TESTS();
}
