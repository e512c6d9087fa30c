// The display's pacing in processor cycles: 228 lines of 1,232 cycles a frame, the last 68 of
// them the vertical blank.
#pragma once
#include <stdint.h>

namespace hw {

inline constexpr uint32_t LINE_CYCLES = 1232;
inline constexpr uint32_t FRAME_CYCLES = 228 * LINE_CYCLES;
inline constexpr uint32_t VBLANK_CYCLES = 68 * LINE_CYCLES;

}  // namespace hw
