#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/MonitorGeometry.h"

namespace glyphwell {
namespace {

struct LayoutCase {
    std::string name;
    PixelSize primary;
    std::vector<PixelRect> monitors;  // in the system's order; index 0 is skipped
    std::int32_t width;
    std::int32_t height;
};

class MonitorSums : public testing::TestWithParam<LayoutCase> {};

TEST_P(MonitorSums, CoverThePrimaryAndTheMonitorsAfterTheFirst) {
    const LayoutCase& layout = GetParam();
    EXPECT_EQ(TotalMonitorWidth(layout.primary, layout.monitors), layout.width);
    EXPECT_EQ(MaxMonitorHeight(layout.primary, layout.monitors), layout.height);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MonitorSums,
    testing::Values(
        LayoutCase{"NoMonitorList", {1920, 1080}, {}, 1920, 1080},
        LayoutCase{"OneMonitor", {1920, 1080}, {{0, 0, 1920, 1080}}, 1920, 1080},
        LayoutCase{"TallerOneToTheRight",
                   {1920, 1080},
                   {{0, 0, 1920, 1080}, {1920, 0, 3120, 1920}},
                   3120,
                   1920},
        LayoutCase{
            "SmallerOneToTheRight", {800, 600}, {{0, 0, 800, 600}, {800, 0, 1440, 480}}, 1440, 600},
        // Only sizes count: a monitor to the left still adds its width, so the overlay
        // reaches past the right edge while the left monitor stays uncovered.
        LayoutCase{
            "OneToTheLeft", {1920, 1080}, {{0, 0, 1920, 1080}, {-1280, 0, 0, 1024}}, 3200, 1080},
        LayoutCase{"OneAbove", {1920, 1080}, {{0, 0, 1920, 1080}, {0, -1200, 1600, 0}}, 3520, 1200},
        LayoutCase{
            "TwoStacked", {1920, 1080}, {{0, 0, 1920, 1080}, {0, 1080, 1920, 2160}}, 3840, 1080},
        // The entry skipped is the first of the list, whichever display it is.
        LayoutCase{"PrimaryListedSecond",
                   {1920, 1080},
                   {{1920, 0, 3200, 1024}, {0, 0, 1920, 1080}},
                   3840,
                   1080},
        LayoutCase{"ThreeInARow",
                   {1280, 1024},
                   {{0, 0, 1280, 1024}, {1280, 0, 2560, 1440}, {2560, 0, 3840, 768}},
                   3840,
                   1440},
        LayoutCase{"SumBeyond32Bits",
                   {2000000000, 100},
                   {{0, 0, 1, 1}, {0, 0, 2000000000, 100}},
                   2147483647,
                   100}),
    [](const testing::TestParamInfo<LayoutCase>& tested) { return tested.param.name; });

}  // namespace
}  // namespace glyphwell
