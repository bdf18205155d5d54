// The halftone engine set up as an engine host sets it up, behind the job's
// own band path: an engine binder maker for SetJobMakersForTest whose
// instances of the setup's input colour type (three or four components) are
// made by JFK_CreateInstanceEx with an intent plane, the recipe's user
// colour block and the job's job mode with the recipe's bits added, given
// the recipe's JFK_SetValue list and started by JFK_StartJob. Its Halftone
// and ConvertColor hand the engine intent rows made from the input pixels:
// a pixel whose components 0 and 1 are both 1 carries the user mark (0x04),
// every other pixel 0. Before such an instance is deleted the recipe's
// inspector, if any, sees its handle (the RH blocks an instance holds live
// until then). Other instances (the per-ink instances of hybrid error
// diffusion) are made and driven as the job makes them.
//
//   qztest::EngineSetup setup;
//   setup.userColor = qztest::UserColorTable(8, 2, entries);
//   qztest::SetEngineSetup(setup);
//   tagJOBMAKERS makers = DefaultJobMakers();
//   makers.EngineBinder = &qztest::ConfiguredEngineBinder;
#ifndef QZ_TESTS_SUPPORT_CONFIGUREDENGINE_H
#define QZ_TESTS_SUPPORT_CONFIGUREDENGINE_H

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class CJFKDLL;

namespace qztest {

struct EngineSetup {
  uint32_t colourType = 3;  // the input colour type of the instances set up: 3 or 4
  uint32_t intentStep = 1;
  uint32_t jobModeBits = 0;  // added to the job's job mode (JFK_JOBMODE_RH: RH data)
  std::vector<uint8_t> userColor;  // the option's user colour block; empty: none
  // JFK_SetValue calls in order: value id and its words (a value that takes
  // an address carries it in its words; its memory must outlive the job).
  std::vector<std::pair<uint32_t, std::vector<uint32_t>>> values;
  // Called with each set-up instance's handle before it is deleted (under
  // the binder's lock: one call at a time).
  std::function<void(void* handle)> beforeDelete;
};

// The setup the binders made from now on use (copied).
void SetEngineSetup(const EngineSetup& setup);

// The white-print ink values (JFK_VALUE_WPRINT_INK, 27 words) that derive
// white under paper: weights 4096 and caps at the maximum for every ink, the
// full amount of the model LUT's double gamma (100, 100) as upper limit,
// lower limit 0, gain 1. Empty when the gamma table cannot be made.
std::vector<uint32_t> WhiteUnderPaperInk();

// The maker: the library's binder with its create, delete, halftone and
// conversion entries replaced.
CJFKDLL* ConfiguredEngineBinder(const char* path);

}  // namespace qztest

#endif
