// The halftone engine set up as an engine host sets it up, behind the job's
// own band path: an engine binder maker for SetJobMakersForTest whose
// three-component instances are made by JFK_CreateInstanceEx with an intent
// plane and the recipe's user colour block, given the recipe's JFK_SetValue
// list and started by JFK_StartJob. Its Halftone and ConvertColor hand the
// engine intent rows made from the input pixels: a pixel whose components 0
// and 1 are both 1 carries the user mark (0x04), every other pixel 0. Other
// instances (the per-ink instances of hybrid error diffusion) are made and
// driven as the job makes them.
//
//   qztest::EngineSetup setup;
//   setup.userColor = qztest::UserColorTable(8, 2, entries);
//   qztest::SetEngineSetup(setup);
//   tagJOBMAKERS makers = DefaultJobMakers();
//   makers.EngineBinder = &qztest::ConfiguredEngineBinder;
#ifndef QZ_TESTS_SUPPORT_CONFIGUREDENGINE_H
#define QZ_TESTS_SUPPORT_CONFIGUREDENGINE_H

#include <cstdint>
#include <utility>
#include <vector>

class CJFKDLL;

namespace qztest {

struct EngineSetup {
  uint32_t intentStep = 1;
  std::vector<uint8_t> userColor;  // the option's user colour block; empty: none
  // JFK_SetValue calls in order: value id and its words (a value that takes
  // an address carries it in its words; its memory must outlive the job).
  std::vector<std::pair<uint32_t, std::vector<uint32_t>>> values;
};

// The setup the binders made from now on use (copied).
void SetEngineSetup(const EngineSetup& setup);

// The maker: the library's binder with its create, delete, halftone and
// conversion entries replaced.
CJFKDLL* ConfiguredEngineBinder(const char* path);

}  // namespace qztest

#endif
