// A readable dump of the four engine tables, shared by the resource
// reader's tests, and the module built from a served resource.
#ifndef QZ_TESTS_PASSENGINE_RSCFIXTURE_H
#define QZ_TESTS_PASSENGINE_RSCFIXTURE_H

#include <sstream>
#include <string>

#include "passengine/resources/Rsc.h"
#include "passengine/complement/ComplementResource.h"
#include "support/EngineHost.h"
#include "support/PassEngineResourceBuilder.h"

namespace rsctest {

using namespace qztest;

// Passes the version and the gatedExtras flag straight to the builder's full resource, so every
// test in this namespace starts from the same full input.
inline PeResource FullResource(uint16_t major, uint16_t minor, bool gatedExtras) {
  return FullPassEngineResource(major, minor, gatedExtras);
}

// Engine id 9, paper source 2: the second unit and the second entry of
// every paper-source list.
inline constexpr IRAC_JOB_IDENTITY kIdentity = {9, 2};

// Prints n elements as "[a,b,...]", or "[null]" when the pointer is null whatever n says; n of
// zero or less gives "[]". The tests match these exact strings, so the brackets, commas and "null"
// spelling must not change.
template <typename T>
std::string List(const T* p, int64_t n) {
  std::ostringstream o;
  o << "[";
  if (p == nullptr) o << "null";
  // The unary plus promotes char-sized elements to int so bytes print as numbers, not characters;
  // for example two bytes 10 and 11 give "[10,11]".
  for (int64_t i = 0; p != nullptr && i < n; ++i) o << (i ? "," : "") << +p[i];
  o << "]";
  return o.str();
}

// Every field of the four tables and the complement records, as text.
inline std::string Describe(const RSC_CONTEXT* c) {
  std::ostringstream o;
  const RSC_ICM_TABLE& i = *c->icm;
  o << "icm " << i.horizontalResolution << " " << i.verticalResolution << " " << i.dotBits << " " << i.mirNum << " "
    << i.modelResolution << " " << i.ignoreRasterTop << " " << i.ignoreRasterBottom << " groups";
  for (int k = 0; k < i.nozzleGroupNum; ++k) {
    const RSC_NOZZLE_GROUP& g = i.nozzleGroups[k];
    o << " {" << g.groupFlags << " " << g.valueNum << List(g.values, g.valueNum);
    // Each optional group part is printed only when its pointer is set, so a group's text shows
    // which parts were read.
    if (g.part40) o << " 40:" << g.part40->a << "," << +g.part40->b << "," << +g.part40->c;
    if (g.part4000) o << " 4000:" << g.part4000->a << "," << g.part4000->b << "," << g.part4000->c;
    if (g.part200) o << " 200:" << g.part200->a << "," << +g.part200->b;
    o << "}";
  }
  o << " w" << List(i.modelWords0, i.modelWords0Num) << List(i.modelWords1, i.modelWords1Num)
    << List(i.modelWords2, i.modelWords2Num) << " b" << List(i.modelBytes3, i.modelBytes3Num)
    << List(i.modelBytes4, i.modelBytes4Num) << List(i.modelBytes5, i.modelBytes5Num)
    << List(i.modelBytes6, i.modelBytes6Num) << " matrices";
  // A matrix lists rows times columns bytes; a 0x5 matrix with no bytes prints "0x5[null]".
  for (int k = 0; k < i.modelMatrixNum; ++k)
    o << " " << +i.modelMatrices[k].rows << "x" << +i.modelMatrices[k].columns
      << List(i.modelMatrices[k].bytes, i.modelMatrices[k].rows * i.modelMatrices[k].columns);
  o << " patterns";
  for (int k = 0; k < i.modelPatternNum; ++k) {
    const RSC_MODEL_PATTERN& p = i.modelPatterns[k];
    // Each pattern holds planes times n bytes plus n extra values; a 2x2 pattern prints four bytes
    // and two extras.
    o << " " << +p.planes << "x" << p.n << List(p.bytes, p.planes * p.n) << List(p.extra, p.n);
  }
  o << " unitBytes" << List(i.unitBytes, i.unitBytesNum);
  if (i.record2000)
    o << " r2000 " << i.record2000->value << List(i.record2000->values, i.record2000->n)
      << List(i.record2000->overlaps, i.record2000->n * i.overlapNum);
  if (i.record400)
    o << " r400 " << i.record400->value1 << "," << i.record400->value2 << "," << i.record400->value3 << ","
      << i.record400->value4 << List(i.record400->bytes, i.record400->n);
  if (i.splitRecord)
    o << " split " << +i.splitRecord->value << "," << i.splitRecord->splitNum
      << List(i.splitRecord->codes, int64_t{i.colorNum} * c->mle->headNum * i.splitRecord->splitNum);
  if (i.record100) o << " r100 " << i.record100->value << List(i.record100->values, i.record100->n);
  // Colour codes number colorNum when unit flag 0x200 is set, otherwise colorNum times the head
  // count, so 2 colours on 2 heads without 0x200 print four codes.
  o << " kinds " << i.modeKindValue1 << "," << i.modeKindValue2 << " 800" << List(i.unitBytes800, 8) << " colors "
    << i.colorNum << List(i.colorCodes, (i.unitFlags & 0x200) ? i.colorNum : i.colorNum * c->mle->headNum)
    << " multirow " << +i.multiRowRaster << " margin " << i.bufferingMargin << " change"
    << List(i.changeInkFrom, i.changeInkNum) << List(i.changeInkTo, i.changeInkNum) << " U " << i.unitFlags
    << " overlap " << i.overlapNum << " array " << i.unitArrayWidth;
  // The unit array has one row unless flag 0x80 is set; then it has record40's count of rows when
  // 0x40 is also set, or one row per colour. Two colours at width 3 give six entries.
  const int64_t rows = (i.unitFlags & 0x80) ? ((i.unitFlags & 0x40) ? i.record40->n : i.colorNum) : 1;
  o << List(i.unitArray, rows * i.unitArrayWidth) << " use " << i.useHeadNum << List(i.useHead, i.useHeadNum)
    << " stacked " << +i.stackedHTEachNozzleLine;
  // The complement holder and each block inside it are optional, so an empty holder adds no text.
  if (const LNC_RESOURCE_HOLDER* h = i.complementResources) {
    if (h->cms) o << " cms" << List(h->cms->thresholds, h->cms->count) << List(h->cms->types, h->cms->count);
    if (const PMC_RESOURCE* p = h->pmc) {
      o << " pmc " << +p->entryCount;
      for (int k = 0; k < p->entryCount; ++k) {
        const PMC_MODEL_ENTRY& e = p->entries[k];
        o << " {" << e.kind1DimA << "x" << e.kind1DimB << "*" << +e.kind1Count;
        // Each entry holds kind1Count tables, each DimA times DimB values; a 2x1 entry with one
        // table prints two values.
        for (int t = 0; t < e.kind1Count; ++t) o << List(e.kind1Tables[t], e.kind1DimA * e.kind1DimB);
        o << " " << e.kind2DimA << "x" << e.kind2DimB << "*" << +e.kind2Count;
        for (int t = 0; t < e.kind2Count; ++t) o << List(e.kind2Tables[t], e.kind2DimA * e.kind2DimB);
        o << "}";
      }
      // The mask table holds rows times width bytes.
      o << " mask " << +p->maskWidth << "," << p->maskLines << "," << p->maskRows << "," << +p->maskRepeat
        << List(p->maskTable, p->maskRows * p->maskWidth) << " unit " << +p->unitValue
        << List(p->kindTable, p->kindCount);
    }
  }
  const RSC_MLE_TABLE& m = *c->mle;
  // Overlaps sit between adjacent heads, so headNum minus 1 are printed: two heads give one
  // overlap.
  o << "\nmle " << m.colorNum << List(m.colorCodes, m.colorNum) << " index " << m.modeIndex[0] << ","
    << m.modeIndex[1] << "," << m.modeIndex[2] << "," << m.modeIndex[3] << " heads " << m.headNum
    << List(m.headNozzles, m.headNum) << List(m.headOverlaps, m.headNum - 1) << " lines " << m.nozzleLineNum
    << List(m.nozzleLineOffsets, m.nozzleLineNum) << " lengths " << m.headLengthA << "," << m.headLengthB
    << " values" << List(m.colorValues, m.colorNum) << " res " << m.modelResolution << "," << m.verticalResolution
    << " mir " << m.mirNum << " src " << m.sourceValueA << "," << m.sourceValueB << " f1000 " << +m.unitFlag1000
    << " f800 " << +m.unitFlag800 << " auto " << m.autoBottomLength << "," << m.autoBottomOffset;
  if (m.record40)
    o << " r40 " << m.record40->value << List(m.record40->codes, m.record40->n)
      << List(m.record40->values, m.record40->n) << List(m.record40->shifts, m.record40->n);
  o << " footer " << +m.footerSplitEnable << "," << +m.footerSplitRepeat << " sched " << m.scheduleFlags << " U "
    << m.unitFlags << " ht " << m.htMaskSwitchStart << "," << m.brsCalcMethod << "," << m.htMaskSwitchOffset
    << " min " << m.minimumLength << " pre " << m.preBufferRaster;
  // Each mode is printed on its own line, its layers on indented lines below it.
  for (int k = 0; k < m.modeNum; ++k) {
    const MLE_MW_MODE& d = m.modes[k];
    o << "\nmode " << d.nozzlePitch << " " << d.topOffset << " " << d.modeFlags << "," << d.modeFlags2 << " null "
      << d.nullPassNum << List(d.nullPassKinds, d.nullPassNum) << List(d.nullPassIndexes, d.nullPassNum) << " "
      << d.nullPassFTransNum << "," << d.nullPassOtherNum << " base " << d.baseFeed << "," << d.ftransPassNum
      << " ext" << List(d.extents, d.extentNum) << " normal" << List(d.normalFeeds, d.normalFeedNum)
      << List(d.normalRemainders, d.normalFeedNum) << List(d.normalValues, d.normalFeedNum)
      << List(d.normalLayers, d.normalFeedNum) << " ftrans" << List(d.ftransFeeds, d.ftransFeedNum)
      << List(d.ftransRemainders, d.ftransFeedNum) << List(d.ftransValues, d.ftransFeedNum)
      << List(d.ftransLayers, d.ftransFeedNum) << " mwsw" << List(d.mwswFeeds, d.mwswFeedNum)
      << List(d.mwswValues, d.mwswFeedNum) << List(d.mwswLayers, d.mwswFeedNum);
    for (int j = 0; j < d.layerNum; ++j) {
      const MLE_MW_LAYER& l = d.layers[j];
      // Nozzle ranges come in pairs, two per feed.
      o << "\n  layer " << l.layerKind << " " << l.startRaster << ".." << l.endRaster << List(l.feeds, l.feedNum)
        << List(l.nozzleRanges, l.feedNum * 2) << List(l.masks, l.maskNum) << List(l.subMasks, l.subMaskNum)
        << " alt " << l.alternateFlag << List(l.alternates, l.feedNum);
    }
  }
  const RSC_ZRAS_TABLE& z = *c->zras;
  o << "\nzras " << +z.dotSize << " " << z.commandMValue << List(z.commandFBytes, z.commandFNum) << " "
    << z.resolutionBase << "," << z.resolutionH << "," << z.resolutionV << " rle " << +z.rleParameter << " bits "
    << +z.dotBits << " flags " << z.commandFlags;
  if (z.colorRemap) o << " remap" << List(z.colorRemap->codes, z.colorRemap->num) << List(z.colorRemap->replacements, z.colorRemap->num);
  const RSC_RBM_TABLE& b = *c->rbm;
  // The RBM table has only four scalar fields, so it closes the text.
  o << "\nrbm " << b.horizontalResolution << "," << b.dotBits << "," << b.overlapNum << "," << b.commandResolution;
  return o.str();
}

// Builds the module from the resource served by the host; the code.
inline uint32_t Construct(EngineHost& host, const PeBytes& resource, RSC_CONTEXT** out,
                          const IRAC_JOB_IDENTITY& identity = kIdentity) {
  // The resource must be registered before the constructor runs, because the constructor fetches
  // it from the host by this id.
  host.SetResource(kRscResourceId, resource);
  *out = nullptr;
  // The output is cleared first, so a refused construction leaves null to check; the constructor's
  // return code is passed through unchanged.
  return RSC_Constructor(out, &identity, &host.Engine());
}

}  // namespace rsctest

#endif
