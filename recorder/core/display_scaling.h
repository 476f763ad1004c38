#pragma once

namespace kelo::recorder {

struct FrameSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const FrameSize&, const FrameSize&) = default;
};

// The frame size of the self-test run and the largest frame of a live run.
inline constexpr FrameSize kFullFrame{1280, 720};

// The frame size for a display of `width` × `height` pixels (both above 0): scaled down,
// never up, to fit 1280 × 720 with the aspect kept, each side then made even for the encoder.
FrameSize fitDisplay(int width, int height);

}  // namespace kelo::recorder
