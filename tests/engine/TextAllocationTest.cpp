// tests/engine/TextAllocationTest.cpp: a text that changes while keeping its shape (a count in a coloured
// line) is parsed into rich runs again without allocating.
#include "engine/ui.h"

#include "support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextAllocation, ATextChangedWithinItsShapeParsesWithoutAllocating) {
    engine::Text label;
    label.text = "<color=yellow>Hana.k</color> knocked out <b>Tomasz</b>";
    ASSERT_EQ(label.runs().size(), 3u);
    test::allocations::Start();
    label.text = "<color=yellow>Rafael</color> knocked out <b>Amira</b>";
    const size_t richRuns = label.runs().size();
    label.text = "Lucas fell off";
    const size_t plainRuns = label.runs().size();
    label.richText = false;
    const size_t unparsedRuns = label.runs().size();
    EXPECT_EQ(test::allocations::Stop(), 0);
    EXPECT_EQ(richRuns, 3u);
    EXPECT_EQ(plainRuns, 1u);
    EXPECT_EQ(unparsedRuns, 1u);
    label.richText = true;
    label.text = "<color=yellow>Rafael</color> knocked out <b>Amira</b>";
    const std::vector<engine::TextRun>& runs = label.runs(); // written over the runs of shorter texts
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "Rafael");
    EXPECT_TRUE(runs[0].color.has_value());
    EXPECT_EQ(runs[1].text, " knocked out ");
    EXPECT_FALSE(runs[1].color.has_value());
    EXPECT_EQ(runs[2].text, "Amira");
    EXPECT_TRUE(runs[2].bold);
}

} // namespace
