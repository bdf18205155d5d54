// The engine resource module's lifecycle: fetch, check, parse, release.
#include "passengine/resources/Rsc.h"

#include "passengine/frontend/EngineMemory.h"
#include "passengine/complement/ComplementResource.h"

namespace {

// Sections start after the 9-byte container header, the three signature bytes and the four
// reserved bytes: 9 + 3 + 4 = 16.
constexpr unsigned kSectionsOffset = 16;

// Releases a table in whatever state a finished or failed parse left it: per-entry arrays are
// walked only when their parent array exists, using the stored counts, which the reader sets right
// after each allocation.
void FreeIcmTable(const IRACS_ENGINE_CALLBACKS* cb, RSC_ICM_TABLE*& t) {
  if (t == nullptr) return;
  if (t->nozzleGroups != nullptr) {
    for (int i = 0; i < t->nozzleGroupNum; ++i) {
      RSC_NOZZLE_GROUP& g = t->nozzleGroups[i];
      EngineFree(cb, g.values);
      EngineFree(cb, g.part40);
      EngineFree(cb, g.part4000);
      EngineFree(cb, g.part200);
    }
    EngineFree(cb, t->nozzleGroups);
  }
  EngineFree(cb, t->modelWords0);
  EngineFree(cb, t->modelWords1);
  EngineFree(cb, t->modelWords2);
  EngineFree(cb, t->modelBytes3);
  EngineFree(cb, t->modelBytes4);
  if (t->modelMatrices != nullptr)
    for (int i = 0; i < t->modelMatrixNum; ++i) EngineFree(cb, t->modelMatrices[i].bytes);
  EngineFree(cb, t->modelMatrices);
  if (t->modelPatterns != nullptr)
    for (int i = 0; i < t->modelPatternNum; ++i) {
      EngineFree(cb, t->modelPatterns[i].bytes);
      EngineFree(cb, t->modelPatterns[i].extra);
    }
  EngineFree(cb, t->modelPatterns);
  EngineFree(cb, t->modelBytes5);
  EngineFree(cb, t->modelBytes6);
  EngineFree(cb, t->unitBytes);
  if (t->record2000 != nullptr) {
    EngineFree(cb, t->record2000->values);
    EngineFree(cb, t->record2000->overlaps);
    EngineFree(cb, t->record2000);
  }
  if (t->record400 != nullptr) {
    EngineFree(cb, t->record400->bytes);
    EngineFree(cb, t->record400);
  }
  if (t->splitRecord != nullptr) {
    EngineFree(cb, t->splitRecord->codes);
    EngineFree(cb, t->splitRecord);
  }
  if (t->record100 != nullptr) {
    EngineFree(cb, t->record100->values);
    EngineFree(cb, t->record100);
  }
  EngineFree(cb, t->unitBytes800);
  EngineFree(cb, t->colorCodes);
  EngineFree(cb, t->changeInkFrom);
  EngineFree(cb, t->changeInkTo);
  EngineFree(cb, t->unitArray);
  EngineFree(cb, t->useHead);
  if (t->complementResources != nullptr) {
    // The complement module releases what the holder points to before the holder itself is freed.
    LNC_FreeResourceMemory(t->complementResources, cb);
    EngineFree(cb, t->complementResources);
  }
  t->record40 = nullptr;  // released with the scheduler's table
  EngineFree(cb, t);
}

// Frees one microweave mode: the five arrays of each of its layerNum layers, the mode-level
// arrays, then the eleven feed tables, four normal, four FTrans and three MWSW.
void FreeMode(const IRACS_ENGINE_CALLBACKS* cb, MLE_MW_MODE& m) {
  if (m.layers != nullptr)
    for (int32_t i = 0; i < m.layerNum; ++i) {
      MLE_MW_LAYER& l = m.layers[i];
      EngineFree(cb, l.feeds);
      EngineFree(cb, l.nozzleRanges);
      EngineFree(cb, l.masks);
      EngineFree(cb, l.subMasks);
      EngineFree(cb, l.alternates);
    }
  EngineFree(cb, m.layers);
  EngineFree(cb, m.extents);
  EngineFree(cb, m.nullPassKinds);
  EngineFree(cb, m.nullPassIndexes);
  uint16_t** feedTables[] = {&m.normalFeeds, &m.normalRemainders, &m.normalValues, &m.normalLayers,
                             &m.ftransFeeds, &m.ftransRemainders, &m.ftransValues, &m.ftransLayers,
                             &m.mwswFeeds,   &m.mwswValues,       &m.mwswLayers};
  for (uint16_t** a : feedTables) EngineFree(cb, *a);
}

// Frees the MLE table, including the record40 it shares with the ICM table (FreeIcmTable only
// detaches it), and each of its modeNum modes.
void FreeMleTable(const IRACS_ENGINE_CALLBACKS* cb, RSC_MLE_TABLE*& t) {
  if (t == nullptr) return;
  EngineFree(cb, t->colorCodes);
  EngineFree(cb, t->headNozzles);
  EngineFree(cb, t->headOverlaps);
  EngineFree(cb, t->nozzleLineOffsets);
  EngineFree(cb, t->colorValues);
  if (t->record40 != nullptr) {
    EngineFree(cb, t->record40->codes);
    EngineFree(cb, t->record40->values);
    EngineFree(cb, t->record40->shifts);
    EngineFree(cb, t->record40);
  }
  if (t->modes != nullptr)
    for (int i = 0; i < t->modeNum; ++i) FreeMode(cb, t->modes[i]);
  EngineFree(cb, t->modes);
  EngineFree(cb, t);
}

void FreeZrasTable(const IRACS_ENGINE_CALLBACKS* cb, RSC_ZRAS_TABLE*& t) {
  if (t == nullptr) return;
  if (t->colorRemap != nullptr) {
    EngineFree(cb, t->colorRemap->codes);
    EngineFree(cb, t->colorRemap->replacements);
    EngineFree(cb, t->colorRemap);
  }
  EngineFree(cb, t);
}

// Moves an attribute object to the caller and clears the context's slot, so RSC_Destructor's free
// call for that slot receives null and a second transfer hands out null. Always returns 0.
template <typename T>
uint32_t Transfer(T** out, T*& held) {
  *out = held;
  held = nullptr;
  return 0;
}

}  // namespace

// Copies the host callbacks into the context, so every later allocation and free goes through that
// copy, then fetches resource 256, checks its header, allocates the four tables and the five
// attribute objects, parses from byte 16 and returns the buffer to the host. Any failure destroys
// the partly built context and returns its code; *out is written only on success.
uint32_t RSC_Constructor(RSC_CONTEXT** out, const IRAC_JOB_IDENTITY* owner, const IRACS_ENGINE_CALLBACKS* callbacks) {
  RSC_CONTEXT* ctx = EngineAlloc<RSC_CONTEXT>(callbacks);
  if (ctx == nullptr) return kRscErrContext;
  ctx->callbacks = *callbacks;
  ctx->owner = owner;
  const IRACS_ENGINE_CALLBACKS* cb = &ctx->callbacks;

  auto* buffer = static_cast<const uint8_t*>(cb->GetResource(cb->ResourceContext, kRscResourceId));
  if (buffer == nullptr) {
    RSC_Destructor(ctx);
    return kRscErrMissing;
  }
  // Both words are little-endian and read as signed: bytes 01 00 03 00 give version 1.3, and a
  // word with its top bit set fails with kRscErrVersion.
  const auto major = static_cast<int16_t>(buffer[0] | buffer[1] << 8);
  const auto minor = static_cast<int16_t>(buffer[2] | buffer[3] << 8);
  uint32_t rc = 0;
  if (major < 0 || minor < 0)
    rc = kRscErrVersion;
  else if (buffer[4] != 0)
    rc = kRscErrMethod;  // the container was not decoded
  if (rc == 0) {
    ctx->icm = EngineAlloc<RSC_ICM_TABLE>(cb);
    // Each table is allocated only after the previous one was, so one null check on rbm covers all
    // four; RSC_Destructor releases whichever of them exist.
    ctx->mle = ctx->icm != nullptr ? EngineAlloc<RSC_MLE_TABLE>(cb) : nullptr;
    ctx->zras = ctx->mle != nullptr ? EngineAlloc<RSC_ZRAS_TABLE>(cb) : nullptr;
    ctx->rbm = ctx->zras != nullptr ? EngineAlloc<RSC_RBM_TABLE>(cb) : nullptr;
    if (ctx->rbm == nullptr) rc = kRscErrTables;
  }
  // Each attribute object is allocated only after the previous step succeeded, and all five must
  // exist before parsing, since the model block prepares YDS, NLM and RLS.
  if (rc == 0) rc = LHT_Allocate(&ctx->lht, cb);
  if (rc == 0) rc = SSS_Allocate(&ctx->sss, cb);
  if (rc == 0) rc = YDS_Allocate(&ctx->yds, cb);
  if (rc == 0) rc = NLM_Allocate(&ctx->nlm, cb);
  if (rc == 0) rc = RLS_Allocate(&ctx->rls, cb);
  if (rc == 0) {
    RSC_CURSOR cursor = RSC_ResourceCursor(buffer);
    // A resource too short to skip the 16 header bytes fails with kRscErrFormat before any section
    // is read.
    rc = cursor.Skip(kSectionsOffset) ? RSC_GetResourceData(ctx, &cursor, major, minor) : kRscErrFormat;
  }
  // The buffer goes back to the host on success and failure alike, before the context is destroyed
  // or handed out.
  cb->FreeResource(cb->ResourceContext, const_cast<uint8_t*>(buffer));
  if (rc != 0) {
    RSC_Destructor(ctx);
    return rc;
  }
  *out = ctx;
  return 0;
}

// A null context is ignored. Tables go first, then the attribute objects still held (transferred
// ones are null by now), then the context itself.
void RSC_Destructor(RSC_CONTEXT* context) {
  if (context == nullptr) return;
  // The table is copied out first: the context that holds it goes last.
  const IRACS_ENGINE_CALLBACKS cbCopy = context->callbacks;
  const IRACS_ENGINE_CALLBACKS* cb = &cbCopy;
  FreeIcmTable(cb, context->icm);
  FreeMleTable(cb, context->mle);
  FreeZrasTable(cb, context->zras);
  EngineFree(cb, context->rbm);
  // Objects not handed over (a failed construction) go with the module.
  LHT_Free(&context->lht, cb);
  SSS_Free(&context->sss, cb);
  YDS_Free(&context->yds, cb);
  NLM_Free(&context->nlm, cb);
  RLS_Free(&context->rls, cb);
  EngineFree(cb, context);
}

// The getters lend a table: the context keeps ownership and the pointer stays valid until
// RSC_Destructor. Each returns 0 and does not check the context.
uint32_t RSC_GetICMResourceData(RSC_CONTEXT* context, RSC_ICM_TABLE** out) {
  *out = context->icm;
  return 0;
}
uint32_t RSC_GetMLEResourceData(RSC_CONTEXT* context, RSC_MLE_TABLE** out) {
  *out = context->mle;
  return 0;
}
uint32_t RSC_GetESCResourceData(RSC_CONTEXT* context, RSC_ZRAS_TABLE** out) {
  *out = context->zras;
  return 0;
}
uint32_t RSC_GetRBMResourceData(RSC_CONTEXT* context, RSC_RBM_TABLE** out) {
  *out = context->rbm;
  return 0;
}

uint32_t RSC_TransferLht(LHT_TABLE** out, RSC_CONTEXT* context) { return Transfer(out, context->lht); }
uint32_t RSC_TransferSss(SSS_TABLE** out, RSC_CONTEXT* context) { return Transfer(out, context->sss); }
uint32_t RSC_TransferYds(YDS_TABLE** out, RSC_CONTEXT* context) { return Transfer(out, context->yds); }
uint32_t RSC_TransferNlm(NLM_MAP** out, RSC_CONTEXT* context) { return Transfer(out, context->nlm); }
uint32_t RSC_TransferRls(RLS_TABLE** out, RSC_CONTEXT* context) { return Transfer(out, context->rls); }
