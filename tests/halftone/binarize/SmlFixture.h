// SML data managers for the binariser's tests, built from a synthetic SML
// resource through the engine's own parser and correction (no correction
// configured, so the manager hands out the resource's rates).
#ifndef QZ_TESTS_HALFTONE_BINARIZE_SMLFIXTURE_H
#define QZ_TESTS_HALFTONE_BINARIZE_SMLFIXTURE_H

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "halftone/data/JFKZRAS2SmlDataMgr.h"
#include "support/EngineResourcesDither.h"

namespace smltest {

// A 256-tone colour whose dot d at tone t has rate(d, t).
qztest::SmlColour Colour(uint8_t ink, std::vector<int16_t> weights10,
                         const std::function<uint16_t(uint32_t d, uint32_t t)>& rate);

// Keeps the resource bytes alive for the manager's lifetime.
class Manager {
 public:
  Manager(const std::vector<qztest::SmlColour>& colours, const JFKClrMgr* clr, JFKMemMgr* mem);
  JFKZRAS2SmlDataMgr* get() { return mgr_.sml != nullptr && mgr_.correct != nullptr ? &mgr_ : nullptr; }

 private:
  std::vector<uint8_t> bytes_;
  JFKZRAS2SmlDataMgr mgr_{};
};

}  // namespace smltest

#endif
