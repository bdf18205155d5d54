/*
 * Wraps the engine library's create, delete, halftone and colour-conversion entries so that
 * instances matching the shared setup are made with the extended create call, given the setup's
 * values and started, and then remembered with their input layout. A mutex-guarded singleton holds
 * the setup and the map of set-up handles. Create adds handles to the map, Delete removes them,
 * and Halftone and ConvertColor look them up to replace the caller's intent rows with rows derived
 * from the pixels. SetEngineSetup only affects creates that come after it, because Create copies
 * the setup at call time.
 */
#include "support/ConfiguredEngine.h"

#include <map>
#include <mutex>

#include "halftone/colour/JFKDoubleGamma.h"
#include "halftone/engine/JFKDLL.h"
#include "jfk_engine.h"

namespace qztest {
namespace {

// Written into an intent row for a pixel whose first two components are both 1; every other pixel
// stays 0.
constexpr uint8_t kUserMark = 0x04;

// A set-up instance's input: components per pixel and the pixel step.
struct Input {
  uint32_t components = 3, step = 1;
};

struct State {
  std::mutex mutex;
  EngineSetup setup;
  std::map<void*, Input> inputs;  // the set-up instances
};

State& Shared() {
  static State state;
  return state;
}

// Copies the instance's layout out under the lock so the caller can use it without holding the
// lock; returns false for handles not in the map.
bool Configured(void* handle, Input* input) {
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  const auto it = s.inputs.find(handle);
  if (it == s.inputs.end()) return false;
  *input = it->second;
  return true;
}

uint32_t Create(void** handle, const _JFK_IMAGE_INFO* image, const _JFK_HALFTONE_INFO* halftone,
                const _JFK_OPTION_INFO* option, const _JFK_CALLBACK_FUNC* callbacks, uint32_t jobMode) {
  State& s = Shared();
  EngineSetup setup;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Copied under the lock so that a concurrent SetEngineSetup cannot change it halfway through a
    // create.
    setup = s.setup;
  }
  // Anything the setup does not cover, including null arguments, goes to the plain create
  // unchanged and is never registered.
  if (handle == nullptr || image == nullptr || option == nullptr || image->ulInputColorType != setup.colourType ||
      (setup.colourType != 3 && setup.colourType != 4))
    return JFK_CreateInstance(handle, image, halftone, option, callbacks, jobMode);
  _JFK_IMAGE_INFO withIntent = *image;
  withIntent.ulIntentStep = setup.intentStep;
  _JFK_OPTION_INFO withTable = *option;
  if (!setup.userColor.empty()) withTable.pucUserColor = setup.userColor.data();
  uint32_t rc = JFK_CreateInstanceEx(handle, &withIntent, halftone, &withTable, callbacks, jobMode | setup.jobModeBits);
  if (rc != 0) return rc;
  // Values are applied in list order; the first failing code stops the list and skips StartJob.
  for (const auto& [id, words] : setup.values) {
    rc = JFK_SetValue(*handle, id, words.data());
    if (rc != 0) break;
  }
  if (rc == 0) rc = JFK_StartJob(*handle);
  // A failed value or start deletes the half-made instance and nulls the handle, so the caller
  // never gets a live handle together with an error.
  if (rc != 0) {
    JFK_DeleteInstance(*handle);
    *handle = nullptr;
    return rc;
  }
  std::lock_guard<std::mutex> lock(s.mutex);
  // Components are the colour type (3 or 4); the step is the image's pixel step, which IntentRows
  // uses to index samples.
  s.inputs[*handle] = Input{setup.colourType, image->ulPixelStep};
  return 0;
}

void Delete(void* handle) {
  {
    State& s = Shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The inspector runs before deletion while the lock is held, so its calls are serialised;
    // plain instances are never passed to it.
    if (s.inputs.erase(handle) != 0 && s.setup.beforeDelete) s.setup.beforeDelete(handle);
  }
  JFK_DeleteInstance(handle);
}

// Intent rows of the band's lines: pixels [0, left + pixels) of each.
struct IntentRows {
  std::vector<uint8_t> rows[2];
  unsigned char* ptr[2] = {};
  IntentRows(unsigned char** in, int pixels, int left, int lines, const Input& input) {
    const int width = left + pixels;
    for (int l = 0; l < lines && l < 2 && width > 0 && in != nullptr; ++l) {
      rows[l].assign(static_cast<size_t>(width), 0);
      const unsigned char* c0 = in[input.components * l];
      const unsigned char* c1 = in[input.components * l + 1];
      // Pixels below left stay 0; the sample for pixel i is read at i times the step.
      for (int i = left; i < width; ++i) {
        const size_t at = static_cast<size_t>(i) * input.step;
        if (c0[at] == 1 && c1[at] == 1) rows[l][static_cast<size_t>(i)] = kUserMark;
      }
      ptr[l] = rows[l].data();
    }
  }
};

uint32_t Halftone(void* handle, unsigned char** out, int* anyDot, unsigned char** in, unsigned char** intent,
                  int pixels, int left, int lines, int lineNumber) {
  Input input;
  if (!Configured(handle, &input))
    return JFK_Halftone(handle, out, anyDot, in, intent, pixels, left, lines, lineNumber);
  IntentRows rows(in, pixels, left, lines, input);
  // Set-up instances get the derived rows, and the caller's intent is ignored.
  return JFK_Halftone(handle, out, anyDot, in, rows.ptr, pixels, left, lines, lineNumber);
}

uint32_t ConvertColor(void* handle, unsigned char** ink, int* leftOut, int* widthOut, unsigned char** in,
                      unsigned char** intent, int pixels, int left, int lines, int lineNumber) {
  Input input;
  if (!Configured(handle, &input))
    return JFK_ConvertColor(handle, ink, leftOut, widthOut, in, intent, pixels, left, lines, lineNumber);
  IntentRows rows(in, pixels, left, lines, input);
  return JFK_ConvertColor(handle, ink, leftOut, widthOut, in, rows.ptr, pixels, left, lines, lineNumber);
}

}  // namespace

void SetEngineSetup(const EngineSetup& setup) {
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.setup = setup;
}

std::vector<uint32_t> WhiteUnderPaperInk() {
  uint32_t decode[256];
  // A nonzero result from the table maker yields an empty vector.
  if (JFKGetDbgDecTable(decode, 100, 100) != 0) return {};
  std::vector<uint32_t> ink(27, 0);
  for (int k = 0; k < 12; ++k) {
    ink[k] = 4096;
    ink[12 + k] = 0xFF000;
  }
  // Index 25, the lower limit, stays 0.
  ink[24] = 16 * decode[255];
  ink[26] = 1;
  return ink;
}

CJFKDLL* ConfiguredEngineBinder(const char* path) {
  // The caller owns the returned binder; every entry other than the four assigned stays the
  // library's.
  auto* binder = new CJFKDLL(path);
  binder->m_proc.CreateInstance = &Create;
  binder->m_proc.DeleteInstance = &Delete;
  binder->m_proc.Halftone = &Halftone;
  binder->m_proc.ConvertColor = &ConvertColor;
  return binder;
}

}  // namespace qztest
