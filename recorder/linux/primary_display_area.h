#pragma once

#include "recorder/core/display_scaling.h"

#include <cstddef>
#include <optional>
#include <span>

namespace kelo::recorder {

// A rectangle of the X root window, in its pixels.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ScreenArea&, const ScreenArea&) = default;
};

// The part of a root window of `root` size that shows the primary display. On a desktop of
// several monitors the root is their combined area, so the recording takes one monitor's
// part of it: the primary output's (`monitors[*primary]`), else the first that shows the
// root's top-left pixel, where desktops put their main panel, else the whole root.
// `monitors` are the areas of the active CRTCs in the server's order; each counts only with
// its part inside the root, so a CRTC that a mode change left outside it is passed over.
ScreenArea primaryDisplayArea(std::span<const ScreenArea> monitors,
                              std::optional<std::size_t> primary, FrameSize root);

}  // namespace kelo::recorder
