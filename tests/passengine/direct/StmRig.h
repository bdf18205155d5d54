// The direct band engine's test rig: a job started through the entry
// functions with option flag 0x8 over a resource 768 of the setup, lines
// handed over as rows of colours, and the bytes it sent.
#ifndef QZ_TESTS_PASSENGINE_DIRECT_STMRIG_H
#define QZ_TESTS_PASSENGINE_DIRECT_STMRIG_H

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "passengine/direct/Stm.h"
#include "passengine/frontend/IracEntry.h"
#include "support/EngineHost.h"
#include "support/PassEngineResourceBuilder.h"

namespace stmtest {

using Bytes = std::vector<uint8_t>;

struct JobSetup {
  uint32_t bits = 1;
  uint32_t width = 4;                // line width W in bytes
  Bytes inks = {1};                  // the page's ink codes; their count is the colour count
  qztest::StmResource resource;      // band height, RLE parameter, ink and colour codes
  uint32_t flags = kIracOptionDirectEngine;
  uint32_t paperSource = 0;          // 0 without flag 0x10
  int32_t pageLength = 100000;
  int8_t form = 1;                   // ESCiFORM; 1 is the engine's own default
};

// One line: a row of W bytes per colour.
using Line = std::vector<Bytes>;

class Job {
public:
  Job(qztest::EngineHost& host, const JobSetup& s) : host_(host), s_(s) {
    host.SetResource(kStrResourceId, qztest::BuildStmResource(s.resource));
  }
  ~Job() { End(); }
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  // IRAC_StartJob; then BITLEN and ESCiFORM when it succeeds.
  int Start() {
    IRACS_IDENTIFIER id = {1, s_.paperSource, 0, 0, 0};
    IRACS_PRINTDATA_INFO pd = {s_.width, s_.pageLength, static_cast<uint16_t>(s_.inks.size())};
    IRACS_OPTION op = {0, nullptr, s_.flags};
    IRACS_VALUE v = {0xFFFF, 0xFFFF};
    const int rc = IRAC_StartJob(&instance_, &id, &pd, &op, &v, &host_.Common());
    if (rc != 0) return rc;
    value_ = v;
    uint32_t bits = s_.bits;
    if (s_.bits != 0)
      if (int b = IRAC_SetValue(instance_, 2, &bits); b != 0) return b;
    if (s_.form != 1) return IRAC_SetValue(instance_, 100, &s_.form);
    return 0;
  }
  int StartPage(int left) {
    inkCodes_.assign(s_.inks.begin(), s_.inks.end());
    return IRAC_StartPage(instance_, left, reinterpret_cast<int8_t*>(inkCodes_.data()));
  }
  // Lines `first`, first + 1, ... in one call (1 or 2 lines), the colours
  // of a line W bytes apart.
  int Draw(uint32_t first, const std::vector<Line>& lines) {
    std::vector<Bytes> buffers;
    std::vector<uint8_t*> rows;
    buffers.reserve(lines.size());
    for (const Line& l : lines) {
      Bytes b;
      for (const Bytes& colour : l) b.insert(b.end(), colour.begin(), colour.end());
      buffers.push_back(std::move(b));
      rows.push_back(buffers.back().data());
    }
    IRACS_RASTERDATA d = {rows.data(), s_.width, static_cast<uint16_t>(lines.size()), first};
    return IRAC_DrawData(instance_, &d);
  }
  int EndPage() { return IRAC_EndPage(instance_); }
  void End() {
    IRAC_EndJob(instance_);
    instance_ = nullptr;
  }
  void Abort() {
    IRAC_AbortJob(instance_);
    instance_ = nullptr;
  }

  IRAC_INSTANCE_DEF* Instance() const { return instance_; }
  STM_CONTEXT* Stm() const { return reinterpret_cast<STM_CONTEXT*>(instance_); }
  const IRACS_VALUE& Value() const { return value_; }

private:
  qztest::EngineHost& host_;
  JobSetup s_;
  IRAC_INSTANCE_DEF* instance_ = nullptr;
  IRACS_VALUE value_{};
  std::vector<uint8_t> inkCodes_;
};

// A line of one colour.
inline Line One(Bytes row) { return Line{std::move(row)}; }

}  // namespace stmtest

#endif
