/*
 * Drives one band through a full engine instance with JFK_ConvertColor and collects what a
 * per-pixel model needs to predict the same rows: copies of the instance's two LUT objects, the
 * kernel's seed for the band's line number, and zeroed model lines of the output's width.
 * ConvertThroughEngine needs an instance whose job has started, since EngineCvt follows its
 * halftone control to the conversion object; ExpectRowsOfModel then compares the engine's rows
 * with a model's lines over the written columns.
 */
#include "support/KernelFixtureEngine.h"

#include <gtest/gtest.h>

#include "halftone/colour/JFKRandNum.h"
#include "halftone/engine/JFKHtCtrl.h"
#include "halftone/engine/JFKInstance.h"
#include "jfk_engine.h"

namespace k3test {

JFKColorCvt* EngineCvt(void* handle) {
  return static_cast<JFKColorCvt*>(JFKInstanceOf(handle)->ht->colorCvt->object);
}

std::unique_ptr<TestLut> CopyOfLut(const JFKColorCvtLut& from, int inks, int components) {
  auto t = std::make_unique<TestLut>();
  t->words = (inks + 3) / 4;
  t->components = components;
  const size_t nodes = components == 4 ? kNodes4 : kNodes;
  // Copies nodes * words grid words into the test LUT's own vector, then the struct, whose grid
  // pointer is redirected to the copy on the next line but one.
  t->grid.assign(from.grid, from.grid + nodes * t->words);
  t->lut = std::make_unique<JFKColorCvtLut>(from);
  t->lut->grid = t->grid.data();
  return t;
}

qztest::Blob ThreeEntryUserTable(int inks) {
  std::vector<uint8_t> rows;
  for (int j = 0; j < 3; ++j) {
    // Rows run entry by entry: with 4 inks, entry 1 ink 2 is 40 + 20 + 5 = 65.
    for (int k = 0; k < inks; ++k) rows.push_back(static_cast<uint8_t>(40 * j + 10 * k + 5));
  }
  return qztest::UserColorTable(static_cast<uint8_t>(inks), 3, rows);
}

std::vector<PixelIn> GradientLine(int which, int width, int components) {
  std::vector<PixelIn> px;
  for (int i = 0; i < width; ++i) {
    const int v = (i * 13 + which * 7) % 256;
    const uint32_t intent = i % 9 == 4 ? 1 : 0;
    PixelIn p{v, 255 - v, (v * 3) % 256, intent, (v * 5) % 256};
    if (i % 7 == 3) {
      p.intent |= 4;
      (components == 3 ? p.c2 : p.c3) = (i / 7) % 4;
    }
    px.push_back(p);
  }
  return px;
}

EngineRows ConvertThroughEngine(void* handle, const EngineBand& b, const std::vector<PixelIn>& line0,
                                const std::vector<PixelIn>& line1) {
  EngineRows r;
  BandRecipe recipe;
  recipe.components = b.components;
  recipe.end = b.width;
  recipe.layout = Layout::kPlanar;
  recipe.intentStep = 1;
  recipe.sameLine = b.lines == 1;
  r.band = std::make_unique<TestBand>(recipe, line0, b.lines == 1 ? line0 : line1);
  const uint8_t* const* comps = *r.band->Input();
  std::vector<unsigned char*> in(2 * static_cast<size_t>(b.components));
  // The engine call takes non-const pointers, hence the casts of the band's const pointers.
  for (size_t i = 0; i < in.size(); ++i) in[i] = const_cast<unsigned char*>(comps[i]);
  unsigned char* intent[2] = {const_cast<unsigned char*>(r.band->Intent()[0]),
                              const_cast<unsigned char*>(r.band->Intent()[1])};
  // Halving takes width / 2 rounded down (7 pixels give 3); other scales multiply; 8 spare zeroed
  // columns follow the written ones.
  r.written = b.scale == 0x20001 ? b.width / 2 : b.width * static_cast<int>(b.scale);
  const int outWidth = r.written + 8;
  r.rows.assign(2 * static_cast<size_t>(b.inks), std::vector<uint8_t>(outWidth, 0));
  std::vector<unsigned char*> out(r.rows.size());
  for (size_t i = 0; i < out.size(); ++i) out[i] = r.rows[i].data();
  // Starting at -1 makes an output the call never set fail the checks below.
  int left = -1, width = -1;
  EXPECT_EQ(JFK_ConvertColor(handle, out.data(), &left, &width, in.data(), intent, b.width, 0,
                             static_cast<uint32_t>(b.lines), static_cast<uint32_t>(b.lineNumber)),
            0u);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(width, r.written);

  const JFKColorCvt* cvt = EngineCvt(handle);
  r.e0 = CopyOfLut(*cvt->lut[0], b.inks, b.components);
  r.e1 = CopyOfLut(*cvt->lut[1], b.inks, b.components);
  r.seed = JFKGetRandNum(JFKInstanceOf(handle)->ht->rand, static_cast<uint32_t>(b.lineNumber / 2));
  r.model.n = b.inks;
  r.model.width = outWidth;
  r.model.vexpand = b.lines == 1;
  for (int k = 0; k < b.inks; ++k) {
    for (int l = 0; l < 2; ++l) r.model.ink[k][l].assign(outWidth, 0);
  }
  return r;
}

void ExpectRowsOfModel(const EngineRows& r, const EngineBand& b, const OutputModel& m) {
  for (int l = 0; l < b.lines; ++l) {
    for (int k = 0; k < b.inks; ++k) {
      const std::vector<uint8_t>& row = r.rows[static_cast<size_t>(l * b.inks + k)];
      const std::vector<uint8_t>& want = m.ink[k][m.vexpand ? 0 : l];
      EXPECT_EQ(std::vector<uint8_t>(row.begin(), row.begin() + r.written),
                std::vector<uint8_t>(want.begin(), want.begin() + r.written))
          << "line " << l << " ink " << k;
    }
  }
}

void ExpectDifferInOrders02Only(const OutputModel& m, const OutputModel& other) {
  for (int k = 0; k < m.n; ++k) EXPECT_EQ(m.ink[k][0] != other.ink[k][0], k == 0 || k == 2) << "ink " << k;
}

}  // namespace k3test
