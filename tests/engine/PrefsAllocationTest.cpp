// tests/engine/PrefsAllocationTest.cpp: a match writes the same few keys again and again between saves
// (who last hit whom), and that allocates nothing once each key has been written and saved once.
#include "engine/prefs.h"

#include "support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PrefsAllocation, RewritingSavedKeysBetweenSavesAllocatesNothing) {
    engine::PrefStore store;
    const auto credit = [&store](int round) {
        for (int slot = 0; slot < 9; ++slot) {
            store.SetString(std::to_string(slot), std::to_string((slot + round) % 9));
        }
        store.SetString("player", round % 2 ? "3" : "player");
    };
    credit(0);
    ASSERT_TRUE(store.Save());
    test::allocations::Start();
    for (int round = 1; round <= 3; ++round) {
        credit(round);
        EXPECT_TRUE(store.HasUnsavedChanges());
        EXPECT_TRUE(store.Save());
        EXPECT_FALSE(store.HasUnsavedChanges());
    }
    EXPECT_EQ(test::allocations::Stop(), 0);
    EXPECT_EQ(store.GetString("0"), "3");
    EXPECT_EQ(store.GetString("player"), "3");
}

} // namespace
