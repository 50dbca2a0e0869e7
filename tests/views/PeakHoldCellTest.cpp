/*
 * Drives a PeakHoldCell by hand, one push per update, to pin how long a value stays the peak,
 * which slot a new value takes and what restart leaves behind.
 */
#include "views/PeakHoldCell.h"

#include <gtest/gtest.h>

namespace
{
TEST (PeakHoldCell, HeldValueShowsForItsUpdateAndTheNextHoldUpdates)
{
    PeakHoldCell cell;
    cell.push (0.5f, 200);
    EXPECT_EQ (cell.peak, 0.5f);

    // Update 1 was the push above; with a hold of 200, update 1 + 200 = 201 is the last to show
    // 0.5.
    for (int update = 2; update <= 201; ++update)
    {
        cell.push (0.0f, 200);
        ASSERT_EQ (cell.peak, 0.5f) << "update " << update;
    }

    cell.push (0.0f, 200);
    EXPECT_EQ (cell.peak, 0.0f) << "update 202";
}

TEST (PeakHoldCell, FullCellReplacesItsSmallestSlotAndPeakFallsToTheRest)
{
    PeakHoldCell cell;
    cell.restart (10);

    for (auto v : { 0.4f, 0.9f, 0.6f, 0.7f })
        cell.push (v, 100);

    // 0.4 is the smallest of the four: 0.8 takes its place, 0.3 fits nowhere.
    cell.push (0.8f, 100);
    EXPECT_EQ (cell.value[0], 0.8f);
    cell.push (0.3f, 100);
    EXPECT_EQ (cell.value, (std::array<float, 4> { 0.8f, 0.9f, 0.6f, 0.7f }));
    EXPECT_EQ (cell.peak, 0.9f);
}

TEST (PeakHoldCell, RestartEmptiesTheSlotsAndKeepsThePeak)
{
    PeakHoldCell cell;
    cell.push (0.7f, 50);
    cell.restart (10);
    // The slots are already empty; the old peak stays readable until a push works it out again.
    EXPECT_EQ (cell.peak, 0.7f);
    EXPECT_EQ (cell.value, (std::array<float, 4> {}));
    EXPECT_EQ (cell.countdown, (std::array<int, 4> { 10, 10, 10, 10 }));
}
} // namespace
