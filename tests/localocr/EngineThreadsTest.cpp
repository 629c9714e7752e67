/*
 * Checks how a core count becomes thread counts: detection and lines each get the full count,
 * while the kept recognisers stop at four, so 15 cores give 15, 15 and 4.
 */
#include <gtest/gtest.h>

#include "localocr/EngineThreads.h"

namespace glyphwell {
namespace {

TEST(EngineThreads, EveryCoreReadsLinesAndAtMostFourNetsAreKept) {
    const struct {
        unsigned cores;
        EngineThreads expected;
    } cases[] = {
        {0, {1, 1, 1}},  // an unknown count is one core
        {1, {1, 1, 1}}, {2, {2, 2, 2}}, {4, {4, 4, 4}}, {15, {15, 15, 4}}, {64, {64, 64, 4}},
    };
    for (const auto& c : cases) {
        const EngineThreads threads = EngineThreadsFor(c.cores);
        EXPECT_EQ(threads.detection, c.expected.detection) << c.cores;
        EXPECT_EQ(threads.lines, c.expected.lines) << c.cores;
        EXPECT_EQ(threads.keptRecognisers, c.expected.keptRecognisers) << c.cores;
    }
}

// The real count differs between machines, so only its lower bound is tested.
TEST(EngineThreads, UsableCoresIsAtLeastOne) {
    EXPECT_GE(UsableCores(), 1u);
}

}  // namespace
}  // namespace glyphwell
