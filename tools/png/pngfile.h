// The project's PNG writer (libpng): the same bytes for the same pixels, no time or text chunks.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace png {

using Rgb = std::array<uint8_t, 3>;

// 8-bit RGB rows, from the top left.
void writeRgb(const std::string &path, const std::vector<uint8_t> &rgb, int width, int height);

// A pixel an index into `palette` (at most 256 colours, written with as few bits as they need);
// the colours from `opaque` on are transparent.
void writeIndexed(const std::string &path, const std::vector<uint8_t> &indices, int width, int height,
                  const std::vector<Rgb> &palette, std::size_t opaque);

}  // namespace png
