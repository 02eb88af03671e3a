#pragma once

#include <cstdint>

namespace quillmap {

// A rectangle in diagram coordinates, as GDI keeps it.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

}  // namespace quillmap
