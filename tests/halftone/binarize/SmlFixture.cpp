/*
 * Turns test colour descriptions into an SML data manager. Colour tabulates each dot size's rate
 * for the 256 tones. Manager then serialises the colours into a resource, parses it with the
 * engine's parser, and builds the SML data and its correction data from it, in that order.
 */
#include "halftone/binarize/SmlFixture.h"

#include "halftone/engine/JfkFn.h"
#include "halftone/data/JFKSmlCorrect.h"
#include "halftone/resources/JFKSmlRes.h"

namespace smltest {

qztest::SmlColour Colour(uint8_t ink, std::vector<int16_t> weights10,
                         const std::function<uint16_t(uint32_t d, uint32_t t)>& rate) {
  qztest::SmlColour c;
  c.inkCode = ink;
  c.weights10 = std::move(weights10);
  c.rates.assign(c.weights10.size(), std::vector<uint16_t>(256, 0));
  for (uint32_t d = 0; d < c.weights10.size(); ++d) {
    for (uint32_t t = 0; t < 256; ++t) c.rates[d][t] = rate(d, t);
  }
  return c;
}

Manager::Manager(const std::vector<qztest::SmlColour>& colours, const JFKClrMgr* clr, JFKMemMgr* mem) {
  qztest::SmlResource res;
  res.toneCount = 256;
  res.colours = colours;
  const qztest::Blob blob = res.Bytes();
  bytes_.assign(blob.begin(), blob.end());
  JFKSmlResParser* parser =
      JFKCreateSmlResParser(bytes_.data(), static_cast<uint32_t>(bytes_.size()), JfkFn_memcmp, mem);
  // An early return leaves sml or correct null, so get() reports the manager as missing instead of
  // handing out a half-built one.
  if (parser == nullptr) return;
  mgr_.sml = JFKCreateZRAS2SmlData(parser, 0, clr, mem);
  if (mgr_.sml == nullptr) return;
  JFKSmlCorrectSource src{};
  mgr_.correct = JFKCreateZRAS2SmlCorrectData(mgr_.sml, src, clr, mem);
}

}  // namespace smltest
