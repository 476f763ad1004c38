#include "recorder/linux/primary_display_area.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelo::recorder {
namespace {

TEST(PrimaryDisplayArea, ThePrimaryMonitorElseTheOneAtTheOriginElseTheWholeRoot) {
    const FrameSize twoSideBySide{3840, 1080};
    const ScreenArea left{0, 0, 1920, 1080};
    const ScreenArea right{1920, 0, 1920, 1080};
    const struct {
        const char* name;
        std::vector<ScreenArea> monitors;
        std::optional<std::size_t> primary;
        FrameSize root;
        ScreenArea area;
    } cases[] = {
        {"one monitor", {{0, 0, 1600, 900}}, std::nullopt, {1600, 900}, {0, 0, 1600, 900}},
        {"primary on the right", {left, right}, 1, twoSideBySide, right},
        {"primary on the left", {left, right}, 0, twoSideBySide, left},
        {"no primary", {right, left}, std::nullopt, twoSideBySide, left},
        {"primary past the list", {right, left}, 2, twoSideBySide, left},
        {"primary below and smaller",
         {{0, 0, 2560, 1440}, {320, 1440, 1920, 1080}},
         1,
         {2560, 2520},
         {320, 1440, 1920, 1080}},
        {"primary left of the origin",
         {{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}},
         1,
         {1920, 1080},
         {0, 0, 1920, 1080}},
        {"primary partly outside",
         {left, {1920, 0, 2560, 1440}},
         1,
         twoSideBySide,
         {1920, 0, 1920, 1080}},
        {"clones at the origin",
         {{0, 0, 1280, 720}, {0, 0, 1920, 1080}},
         std::nullopt,
         {1920, 1080},
         {0, 0, 1280, 720}},
        {"none at the origin",
         {{100, 0, 800, 600}, {900, 0, 800, 600}},
         std::nullopt,
         {1700, 600},
         {0, 0, 1700, 600}},
        {"one reaching over the origin",
         {{-100, -50, 1000, 700}},
         std::nullopt,
         {1600, 900},
         {0, 0, 900, 650}},
        {"no monitors", {}, std::nullopt, {1024, 768}, {0, 0, 1024, 768}},
        {"no monitors but a primary", {}, 0, {1024, 768}, {0, 0, 1024, 768}},
    };
    for (const auto& c : cases) {
        const ScreenArea area = primaryDisplayArea(c.monitors, c.primary, c.root);
        EXPECT_EQ(area, c.area) << c.name << ": " << area.x << "," << area.y << " " << area.width
                                << "x" << area.height;
    }
}

}  // namespace
}  // namespace kelo::recorder
