/*
 * Holds the process-wide error code in an atomic with relaxed ordering; the text is a fixed empty
 * string.
 */
#include "halftone/engine/JFKErrorInfo.h"

#include <atomic>

namespace {

std::atomic<uint32_t> glb_err_code{0};
char glb_err_str[1] = "";

}  // namespace

void JFKSetErrorInfo(uint32_t code) {
  if (code == 0) {
    glb_err_code.store(0, std::memory_order_relaxed);
    return;
  }
  uint32_t expected = 0;
  // Leaves the first code in place when the record is already non-zero.
  glb_err_code.compare_exchange_strong(expected, code, std::memory_order_relaxed);
}

uint32_t JFKGetErrorInfo(char** str) {
  if (str != nullptr) *str = glb_err_str;
  return glb_err_code.load(std::memory_order_relaxed);
}
