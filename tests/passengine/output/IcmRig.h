// The band engine's test rig: a page set-up over a small resource, an
// engine driven through the entry functions, random images, and the check
// that a decoded stream holds exactly the image's dots.
#ifndef QZ_TESTS_PASSENGINE_ICMRIG_H
#define QZ_TESTS_PASSENGINE_ICMRIG_H

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "passengine/output/Icm.h"
#include "passengine/output/IcmFakeSchedule.h"
#include "passengine/frontend/IracEntry.h"
#include "support/EngineHost.h"
#include "support/PassEngineResourceBuilder.h"
#include "RasterStream.h"

namespace icmtest {

using qztest::EngineHost;
using qztest::FakeSchedule;

// StartPage passes kInk + i as colour i's ink, and Adapt's default change table maps those same
// values to colour codes i + 1, so the two must stay in step.
constexpr int8_t kInk = 5;  // the page's ink code, changed to colour code 1

// Defaults give one colour, 1-bit dots, pitch 2, no compression and no mask group; tests override
// single fields with designated initializers, e.g. {.pitch = 1, .rle = -3, .maskKind = 0x4}.
struct PageSetup {
  uint16_t dotBits = 1;
  uint16_t pitch = 2;
  int8_t rle = 0;
  uint32_t margin = 0;
  uint32_t paperSource = 1;
  uint32_t ignoreTop = 0;
  uint32_t unitFlags = 0;
  int colors = 1;
  uint8_t multiRow = 0;  // command flag 0x4
  int16_t maskKind = 0;  // kind word of nozzle group 0 (with a fixed-dispersion pattern)
  // The change-ink table (from, to); empty: ink kInk + i to colour i + 1.
  std::vector<std::pair<uint8_t, uint8_t>> changeInk = {};
};

// The setup's printer values on a resource: dot bits, paper source,
// ignored rasters, unit flags, compression, margin, command flags, the
// change-ink table of its colours and a fixed-dispersion mask kind.
inline qztest::PeResource Adapt(qztest::PeResource r, const PageSetup& s) {
  // Only unit 0, its source 0 and command 0 are edited; anything else in the resource passes
  // through unchanged.
  qztest::PeUnit& u = r.units[0];
  u.dotBits = s.dotBits;
  u.sources[0].ignoreTop = s.ignoreTop;
  u.sources[0].unitFlags = s.unitFlags;
  r.changeFrom.clear();
  r.changeTo.clear();
  // The default table is built first and replaced whole when changeInk is given: colors 2 gives
  // (5, 1), (6, 2), but a non-empty changeInk discards both pairs and uses only its own.
  for (int i = 0; i < s.colors; ++i) {
    r.changeFrom.push_back(static_cast<uint8_t>(kInk + i));
    r.changeTo.push_back(static_cast<uint8_t>(i + 1));
  }
  if (!s.changeInk.empty()) {
    r.changeFrom.clear();
    r.changeTo.clear();
    for (const auto& [from, to] : s.changeInk) {
      r.changeFrom.push_back(from);
      r.changeTo.push_back(to);
    }
  }
  // Source 1 keeps the resource's own source mask; any other source n sets only bit n, e.g. 3
  // gives 0x8.
  if (s.paperSource != 1) {
    u.sourceMask = static_cast<uint16_t>(1u << s.paperSource);
  }
  r.commands[0].rle = s.rle;
  r.commands[0].bufferingMargins = {s.margin};
  // Any nonzero multiRow yields exactly 0x4, and a zero clears every command flag the base
  // resource had.
  r.commands[0].flags = s.multiRow != 0 ? 0x4 : 0;
  // A zero kind leaves unit 0's nozzle groups as the base resource has them; a nonzero one
  // replaces them with this single group and installs the shared tables below.
  if (s.maskKind != 0) {
    qztest::PeNozzleGroup g;
    g.flags = s.maskKind;
    // Pattern tables: record 0, 4 table bytes per row; 16 rows, the
    // complement half the NOT of the mask half.
    g.p200a = 0;
    g.p200b = 4;
    // Gradation and threshold kinds: 8 rows, levels or thresholds 1 .. 2
    // (pairs) or 40 .. 200 (matrix 0, row step 1).
    if ((s.maskKind & 0x43) != 0) {
      g.n = 3;
      g.values = {8, static_cast<uint16_t>(s.maskKind == 0x40 ? 40 : 1),
                  static_cast<uint16_t>(s.maskKind == 0x40 ? 200 : 2)};
    }
    g.p40a = 0;
    g.p40b = 1;
    u.groups = {g};
    u.unitArray = {0};
    // ORed, so table flags the base resource already set stay set.
    r.tableFlags |= 0x1 | 0x2 | 0x4 | 0x100 | 0x200;
    r.words[0] = {0xAAAA5555u, 0x3333CCCCu, 0x0F0F0F0Fu, 0x12345678u};
    r.matrices = {{{4, 4}, {10, 200, 90, 150, 30, 250, 70, 120, 180, 5, 220, 60, 130, 40, 100, 240}}};
    r.words[1] = {0xF0F0A5A5u, 0x0F0F5A5Au};
    r.words[2] = {0x3C3C3C3Cu, 0xC3C3C3C3u};
    qztest::PeResource::Pattern p;
    p.planes = 1;
    p.n = 128;
    // The 128 bytes are 64 values of (i * 37 + 11) mod 256 followed by their 64 complements, so
    // p.n matches bytes.size().
    for (int i = 0; i < 64; ++i) p.bytes.push_back(static_cast<uint8_t>(i * 37 + 11));
    for (int i = 0; i < 64; ++i) p.bytes.push_back(static_cast<uint8_t>(~p.bytes[static_cast<size_t>(i)]));
    r.patterns = {p};
  }
  return r;
}

// Colour codes 1 .. colors match the change-to values of Adapt's default table; Adapt runs last so
// the setup overrides the base resource.
inline qztest::PeResource Resource(const PageSetup& s) {
  qztest::PeResource r = qztest::SmallestPageReadyResource();
  qztest::PeUnit& u = r.units[0];
  u.colors = static_cast<int16_t>(s.colors);
  u.colorCodes.clear();
  u.colorValues.clear();
  for (int i = 0; i < s.colors; ++i) {
    u.colorCodes.push_back(static_cast<uint8_t>(i + 1));
    u.colorValues.push_back(0);
  }
  r.modes[0].pitch = s.pitch;
  return Adapt(r, s);
}

class Engine {
public:
  // The resource is registered on the host before any job starts; a given resource is adapted with
  // the same setup, otherwise one is built. Calls go StartJob, StartPage, Draw or DrawAll,
  // EndPage, and the destructor ends the job.
  Engine(EngineHost& host, const PageSetup& s, int32_t lines, uint32_t width,
         const qztest::PeResource* resource = nullptr)
      : host_(host), setup_(s), width_(width) {
    host.SetResource(256, qztest::BuildPassEngineResource(resource != nullptr ? Adapt(*resource, s) : Resource(s)));
    identifier_ = {1, s.paperSource, 0, 0, 0};
    printData_ = {width, lines, static_cast<uint16_t>(s.colors)};
    option_ = {0, nullptr, 0x10};
  }
  // Forget clears instance_, so the destructor then passes null to IRAC_EndJob instead of the
  // instance.
  ~Engine() { IRAC_EndJob(instance_); }

  int StartJob() {
    IRACS_VALUE value{};
    // StartJob stores the new instance into instance_; the returned value struct is discarded.
    return IRAC_StartJob(&instance_, &identifier_, &printData_, &option_, &value, &host_.Common());
  }
  int StartPage(int left = 0) {
    std::vector<int8_t> inks;
    for (int i = 0; i < setup_.colors; ++i) inks.push_back(static_cast<int8_t>(kInk + i));
    const int rc = IRAC_StartPage(instance_, left, inks.data());
    // Recorded only on success, so after a failed StartPage Start() keeps its previous value (0 at
    // first).
    if (rc == 0) start_ = Icm()->qzc->currentPosition;
    return rc;
  }
  // Lines [first, first + count) of `image` (width x colours bytes each).
  int Draw(const std::vector<std::vector<uint8_t>>& image, uint32_t first, uint16_t count) {
    std::vector<uint8_t*> rows;
    for (uint16_t k = 0; k < count; ++k)
      rows.push_back(const_cast<uint8_t*>(image[std::min<size_t>(first + k, image.size() - 1)].data()));
    IRACS_RASTERDATA d{rows.data(), width_, count, first};
    return IRAC_DrawData(instance_, &d);
  }
  int DrawAll(const std::vector<std::vector<uint8_t>>& image) {
    // Lines go in pairs with a single last line when the count is odd: 9 lines are drawn at 0, 2,
    // 4, 6 (two each) and 8 (one). The first nonzero code is returned and no later lines are sent.
    for (uint32_t line = 0; line < image.size(); line += 2) {
      const auto count = static_cast<uint16_t>(std::min<size_t>(2, image.size() - line));
      if (int rc = Draw(image, line, count); rc != 0) return rc;
    }
    return 0;
  }
  int EndPage() { return IRAC_EndPage(instance_); }
  void Forget() { instance_ = nullptr; }

  // The instance handle is read as the ICM context, so fields such as headLanes can be set only
  // after StartJob has filled instance_.
  ICM_CONTEXT* Icm() const { return reinterpret_cast<ICM_CONTEXT*>(instance_); }
  IRAC_INSTANCE_DEF* Instance() const { return instance_; }
  uint32_t Start() const { return start_; }
  IRACS_PRINTDATA_INFO& PrintData() { return printData_; }
  IRACS_IDENTIFIER& Identifier() { return identifier_; }
  IRACS_OPTION& Option() { return option_; }

private:
  EngineHost& host_;
  PageSetup setup_;
  uint32_t width_;
  IRACS_IDENTIFIER identifier_{};
  IRACS_PRINTDATA_INFO printData_{};
  IRACS_OPTION option_{};
  IRAC_INSTANCE_DEF* instance_ = nullptr;
  uint32_t start_ = 0;
};

inline jobstream::RasterGeometry Geometry(uint32_t bits, int32_t pitch, uint32_t start, int32_t left, int32_t dots,
                                 int32_t lines) {
  jobstream::RasterGeometry g;
  g.bits = bits;
  g.pitch = pitch;
  g.startLine = static_cast<int32_t>(start);
  g.leftOffset = left;
  g.dots = dots;
  g.lines = lines;
  return g;
}

// Each bit is set independently with probability density, most significant bit first; a fixed seed
// makes the same image every call.
inline std::vector<std::vector<uint8_t>> Image(int lines, uint32_t bytes, double density, uint32_t seed) {
  std::mt19937 rng(seed);
  std::bernoulli_distribution on(density);
  std::vector<std::vector<uint8_t>> image(static_cast<size_t>(lines), std::vector<uint8_t>(bytes));
  for (auto& line : image)
    for (auto& b : line)
      for (int bit = 0; bit < 8; ++bit)
        if (on(rng)) b = static_cast<uint8_t>(b | (0x80 >> bit));
  return image;
}

// Use keeps the schedule in the fixture so the pointer handed to UseFakeSchedule stays valid for
// the test, and TearDown unhooks it before schedule_ is destroyed.
class FakeScheduleTest : public ::testing::Test {
protected:
  void Use(FakeSchedule s) {
    schedule_ = std::move(s);
    qztest::UseFakeSchedule(&schedule_);
  }
  void TearDown() override { qztest::UseFakeSchedule(nullptr); }
  FakeSchedule schedule_;
};

// Every input dot printed once, none where the input has none.
inline void ExpectImage(const jobstream::RasterStream& s, const std::vector<std::vector<uint8_t>>& image, int colors,
                 uint32_t width, uint32_t bits, uint32_t firstLine = 0) {
  // Dots per byte: 8 for 1-bit dots, 4 for 2-bit; bits must divide 8.
  const uint32_t perByte = 8 / bits;
  int wrong = 0;
  for (int c = 0; c < colors; ++c) {
    for (size_t line = firstLine; line < image.size(); ++line) {
      for (uint32_t x = 0; x < width * perByte; ++x) {
        const uint8_t byte = image[line][c * width + x / perByte];
        // Colour c's bytes start at c * width in each line. For bits 2 and x 5: byte 1, shift 8 -
        // 2 * (1 + 1) = 4, mask 3, so bits 5 .. 4.
        const auto want = static_cast<uint8_t>((byte >> (8 - bits * (x % perByte + 1))) & ((1u << bits) - 1));
        const auto code = static_cast<uint8_t>(c + 1);
        const int32_t at = static_cast<int32_t>(line - firstLine);
        // Each dot must carry the image's value and be hit exactly once where it is nonzero, never
        // where it is zero.
        if (s.Dot(code, at, static_cast<int32_t>(x)) != want || s.Hits(code, at, static_cast<int32_t>(x)) != (want != 0 ? 1 : 0)) {
          // At most four mismatches are printed; the full count is checked at the end.
          if (++wrong < 5)
            ADD_FAILURE() << "colour " << c << " line " << line << " dot " << x << ": want " << int(want) << ", got "
                          << int(s.Dot(code, at, static_cast<int32_t>(x))) << " x" << s.Hits(code, at, static_cast<int32_t>(x));
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace icmtest

#endif
