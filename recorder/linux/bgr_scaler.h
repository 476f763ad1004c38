#pragma once

#include "recorder/core/display_scaling.h"

#include <cstdint>
#include <vector>

namespace kelo::recorder {

// Scales 32-bit BGR pictures down by area averaging (each target pixel the mean of the
// source area it covers), as a halftone stretch does. Separable, in fixed point, and laid
// out for the compiler's vector units: the rows first, a whole source row at a time, then
// the columns four channels at once. The fourth byte of every target pixel is 0.
class BgrScaler {
public:
    // `target` is no larger than `source` on either side; both are above 0.
    BgrScaler(FrameSize source, FrameSize target);

    // Rows are `stride` bytes apart and may run either way (a negative stride for rows that
    // lie bottom-up).
    void scale(const std::uint8_t* source, int sourceStride, std::uint8_t* target,
               int targetStride);

    // The weights of one direction: for each target index, the first source index and
    // `taps` weights that sum to 256.
    struct Filter {
        int taps = 1;
        std::vector<int> first;
        std::vector<std::uint16_t> weights;
        // With two taps: each weight repeated for the four channels of its pixel.
        std::vector<std::uint16_t> spreadWeights;
    };
    static Filter areaFilter(int sourceLength, int targetLength);

private:
    FrameSize source_;
    FrameSize target_;
    Filter columns_;
    Filter rows_;
    std::vector<std::uint16_t> row_;               // one source row after the vertical pass
    std::vector<const std::uint8_t*> sourceRows_;  // the rows one target row reads
};

}  // namespace kelo::recorder
