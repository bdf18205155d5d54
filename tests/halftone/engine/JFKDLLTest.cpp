// The halftone engine's binder: its callback table, and what its forwarders
// add to a call (user context, scratch buffers, the output row size).
#include <gtest/gtest.h>

#include <cstring>

#include "halftone/engine/JFKDLL.h"
#include "halftone/engine/JfkFn.h"

namespace {

// What the stamp entries saw.
struct Seen {
  // One global shared by every stub and test; each stub overwrites only the fields it records, so
  // checks see just the latest call.
  const _JFK_CALLBACK_FUNC* callbacks = nullptr;
  void* context = nullptr;
  signed char* codes = nullptr;
  signed char firstCode = -1;
  uint32_t rc = 0;
} seen;

// Records what the binder forwarded, writes 7 into the first code so the caller can tell whose
// buffer was used, and returns 3 for the forwarder to pass back.
int32_t StampRough(uint32_t, signed char* codes, const _JFK_CALLBACK_FUNC* cb) {
  seen.callbacks = cb;
  seen.context = cb->pvUserContext;
  seen.codes = codes;
  seen.firstCode = codes[0];
  codes[0] = 7;
  return 3;
}
// Hands back &seen as the handle, so the test can check that the handle reaches the caller
// unchanged.
uint32_t StampCreate(void** handle, const _JFK_IMAGE_INFO*, const _JFK_HALFTONE_INFO*, const _JFK_OPTION_INFO*,
                     const _JFK_CALLBACK_FUNC* cb, uint32_t) {
  seen.callbacks = cb;
  seen.context = cb->pvUserContext;
  *handle = &seen;
  return 0;
}
int32_t StampOrder(void*, signed char* codes) {
  seen.codes = codes;
  seen.firstCode = codes[0];
  return 4;
}
// Checks that all 12 entries arrive zeroed, fills the first four with 251 and returns seen.rc, so
// the test chooses success or failure.
uint32_t StampSizes(void*, int* sizes) {
  for (int i = 0; i < 12; ++i) EXPECT_EQ(sizes[i], 0);
  for (int i = 0; i < 4; ++i) sizes[i] = 251;
  return seen.rc;
}

TEST(JFKDLL, CallbackTableHoldsTheHostServices) {
  CJFKDLL dll("jfk");
  const _JFK_CALLBACK_FUNC& cb = dll.Callbacks();
  EXPECT_EQ(cb.pfCalloc, &JfkFn_calloc);
  EXPECT_EQ(cb.pfFree, &JfkFn_free);
  EXPECT_EQ(cb.pfGetResource, &JfkFn_GetResource);
  EXPECT_EQ(cb.pfFreeResource, &JfkFn_FreeResource);
  // There is no user context until a forwarder supplies one.
  EXPECT_EQ(cb.pvUserContext, nullptr);
  EXPECT_EQ(cb.pfMemcpy, &JfkFn_memcpy);
  EXPECT_EQ(cb.pfMemset, &JfkFn_memset);
  EXPECT_EQ(cb.pfMemcmp, &JfkFn_memcmp);
  EXPECT_EQ(cb.pfStrcpy, &JfkFn_strcpy);
  EXPECT_EQ(cb.pfStrcmp, &JfkFn_strcmp);
  EXPECT_EQ(cb.pfStrncmp, &JfkFn_strncmp);
  EXPECT_EQ(cb.pfStrlen, &JfkFn_strlen);
  EXPECT_EQ(cb.pfAtoi, &JfkFn_atoi);
  EXPECT_EQ(dll.GetLibCount(), 1u);
}

TEST(JFKDLL, ForwardersPassTheContextAndScratchBuffers) {
  CJFKDLL dll("jfk");
  dll.m_proc.GetOutputColorOrderRough = StampRough;
  dll.m_proc.CreateInstance = StampCreate;
  dll.m_proc.GetOutputColorOrder = StampOrder;
  int ctx1 = 0, ctx2 = 0;

  // A null code buffer becomes a zeroed scratch area; the count comes back.
  EXPECT_EQ(dll.JFK_GetOutputColorOrderRough(1, nullptr, &ctx1), 3);
  EXPECT_EQ(seen.callbacks, &dll.Callbacks());
  EXPECT_EQ(seen.context, &ctx1);
  EXPECT_NE(seen.codes, nullptr);
  // The stub saw 0, not leftover data: the forwarder replaced the null buffer with a zeroed
  // scratch one.
  EXPECT_EQ(seen.firstCode, 0);
  // The first code is -5 and the stub overwrites it with 7, which shows the caller's own buffer
  // went through.
  signed char codes[12] = {-5};
  EXPECT_EQ(dll.JFK_GetOutputColorOrderRough(1, codes, &ctx1), 3);
  EXPECT_EQ(seen.codes, codes);
  EXPECT_EQ(codes[0], 7);

  void* handle = nullptr;
  EXPECT_EQ(dll.JFK_CreateInstance(&handle, nullptr, nullptr, nullptr, &ctx2, 1), 0u);
  EXPECT_EQ(handle, &seen);
  EXPECT_EQ(seen.context, &ctx2);
  // The context stays in the binder's table after the call returns.
  EXPECT_EQ(dll.Callbacks().pvUserContext, &ctx2);

  EXPECT_EQ(dll.JFK_GetOutputColorOrder(handle, nullptr), 4);
  EXPECT_NE(seen.codes, nullptr);
  EXPECT_EQ(seen.firstCode, 0);
}

// The row size of colour 0 on success; the caller's int untouched on failure.
TEST(JFKDLL, OutputBufferSizeStoresColourZerosRow) {
  CJFKDLL dll("jfk");
  dll.m_proc.GetOutputBufferSize = StampSizes;
  int size = -1;
  seen.rc = 0;
  EXPECT_EQ(dll.JFK_GetOutputBufferSize(&seen, &size), 0u);
  EXPECT_EQ(size, 251);
  size = -1;
  // A nonzero code from the engine comes back as it is, and size keeps its -1.
  seen.rc = 1003;
  EXPECT_EQ(dll.JFK_GetOutputBufferSize(&seen, &size), 1003u);
  EXPECT_EQ(size, -1);
}

}  // namespace
