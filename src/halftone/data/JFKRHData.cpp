#include "halftone/data/JFKRHData.h"

JFKRHData* JFKCreateRHData(const JFKResReadController*, const JFKHtController*, const _JFK_IMAGE_INFO*,
                           const JFKColorCvtSettings*, const JFKClrMgr*, JFKMemMgr*) {
  return nullptr;
}
