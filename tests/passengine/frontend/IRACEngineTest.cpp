// The pass-engine wrapper over recording engine entries: records built from
// the init block, pixel-shift texts, job and page calls with their code
// conversion, the printed extent, the page queries, and resources served
// through the resource binder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "halftone/band/Halftone.h"
#include "passengine/frontend/IRACEngine.h"
#include "passengine/frontend/MWOutput.h"
#include "passengine/output/IcmValues.h"
#include "platform/Mem.h"
#include "platform/ResourceFile.h"
#include "printmode/DebugExport.h"
#include "printstream/TolvaBuffer.h"
#include "support/PassEngineResourceBuilder.h"
#include "support/RdmEncoder.h"
#include "support/ResourceFileBuilder.h"

namespace {

using namespace qztest;

// What the engine entries saw, and how they answer.
struct Engine {
  // Each entry appends its name to this log (GetValue and SetValue append the key as well), so
  // tests can compare the exact order of engine calls.
  static inline std::vector<std::string> calls;
  // Return codes the entries hand back. Zero is success; a nonzero value injects an engine failure
  // so a test can see how the wrapper converts it.
  static inline int startJob = 0, startPage = 0, endPage = 0, drawData = 0, getValue = 0, setValue = 0;
  // The raster record from the latest DrawData, copied by value.
  static inline IRACS_RASTERDATA lastDraw{};
  static inline int lastLeft = 0;
  static inline int8_t lastInk0 = 0;
  static inline int lastSetValue = 0;
  // Together with switchPositions, this is what GetValue key 7 writes: the count goes into the
  // first 32-bit word and the pointer is copied from the third word on.
  static inline uint32_t switchCount = 0;
  static inline uint32_t* switchPositions = nullptr;
  // Only its address is used: StartJob hands it out as the instance handle.
  static inline uint8_t instance[8] = {};

  // On success, stores the instance and fills value with 300 and 400, which the wrapper reports as
  // head length top and bottom.
  static int StartJob(IRAC_INSTANCE_DEF** inst, IRACS_IDENTIFIER*, IRACS_PRINTDATA_INFO*, IRACS_OPTION*,
                      IRACS_VALUE* value, QZF_COMMON*) {
    calls.push_back("StartJob");
    // A nonzero startJob returns before *inst is set, so the wrapper keeps a null instance and its
    // destructor has no job to end.
    if (startJob != 0) return startJob;
    *inst = reinterpret_cast<IRAC_INSTANCE_DEF*>(instance);
    *value = {300, 400};
    return 0;
  }
  static void EndJob(IRAC_INSTANCE_DEF*) { calls.push_back("EndJob"); }
  // Keeps the left offset and the first ink code so tests see what the wrapper passed on from the
  // page object.
  static int StartPage(IRAC_INSTANCE_DEF*, int left, int8_t* inks) {
    calls.push_back("StartPage");
    lastLeft = left;
    lastInk0 = inks[0];
    return startPage;
  }
  static int EndPage(IRAC_INSTANCE_DEF* inst) {
    calls.push_back("EndPage");
    // A null instance answers 2, and the wrapper turns that into -2002 when EndPage runs after an
    // abort.
    return inst == nullptr ? 2 : endPage;
  }
  static int DrawData(IRAC_INSTANCE_DEF*, IRACS_RASTERDATA* d) {
    calls.push_back("DrawData");
    lastDraw = *d;
    return drawData;
  }
  static void AbortJob(IRAC_INSTANCE_DEF*) { calls.push_back("AbortJob"); }
  // Answers key 6 with a minimum length of 1234, kIracKeyUnprintedRasters with 7 and key 7 with
  // the switching pair. Other keys, such as 8, are only logged.
  static int GetValue(void*, int key, void* value) {
    calls.push_back("GetValue " + std::to_string(key));
    if (getValue != 0) return getValue;
    if (key == 6) *static_cast<int*>(value) = 1234;
    if (key == kIracKeyUnprintedRasters) *static_cast<uint32_t*>(value) = 7;
    if (key == 7) {
      auto* pair = static_cast<uint32_t*>(value);
      pair[0] = switchCount;
      // pair[1] is left untouched; the pointer is copied with memcpy instead of being stored
      // through a cast.
      std::memcpy(pair + 2, &switchPositions, sizeof switchPositions);
    }
    return 0;
  }
  // The parameter block last received under key 10.
  static inline ICM_PMC_PARAM lastComplement{};
  static int SetValue(void*, int key, void* value) {
    calls.push_back("SetValue " + std::to_string(key));
    // Key 10 carries an ICM_PMC_PARAM; every other key is read as a single int.
    if (key == 10)
      lastComplement = *static_cast<ICM_PMC_PARAM*>(value);
    else
      lastSetValue = *static_cast<int*>(value);
    return setValue;
  }
  // lastDraw, lastLeft, lastInk0, lastSetValue and lastComplement are not cleared, so a test must
  // set up any call it reads them after.
  static void Reset() {
    calls.clear();
    startJob = startPage = endPage = drawData = getValue = setValue = 0;
    switchCount = 0;
    switchPositions = nullptr;
  }
};

// A halftone stub in which only GetHalftoneColor matters: it writes ink codes 9 and -1 and returns
// result, and a nonzero result ends the wrapper's StartPage before the engine is called.
class Page : public CHalftone {
public:
  int result = 0;
  // With n = 3 the wrapper takes every third row pointer as the start of a line, so rows 0 and 3
  // reach DrawData; 0 restores one pointer per line.
  void SetRowsPerLine(int n) { m_nOutColors = n; }
  int ResetPage(tagHTINITSTRUCT*) override { return 0; }
  int ResetPageLength(unsigned) override { return 1; }
  int BandOut(const tagRECT*, tagBANDBMP*, tagBANDBMP*, const tagRECT*, tagOSDEP3*) override { return 0; }
  int EmptyPageEndOut(int) override { return 0; }
  int EmptyPageEndFlush(int) override { return 0; }
  int GetFlipHBand(tagBANDBMP*, tagBANDBMP*, tagRECT*, tagRECT*) override { return 0; }
  int EndPage() override { return 0; }
  int StartPage() override { return 0; }
  int GetHalftoneColor(signed char* codes) override {
    codes[0] = 9;
    codes[1] = -1;
    return result;
  }
  int GetDotCount(tagSMLDATA*, tagSMLDATA*, unsigned, int) override { return 0; }
  int GetPrintedDotCount(tagSMLDATA*, tagSMLDATA*, unsigned, int, const uint64_t*) override { return 0; }
};

// The send callback of the init block; this file only compares it by address in the host table.
int SendNothing(void*, unsigned char*, unsigned, int) { return 1; }

class IRACEngineTest : public ::testing::Test {
protected:
  // With this geometry, lengths double in both directions: 1000 page lines become 2000, and a left
  // of 10 plus the layout offset 5 becomes 30.
  IRACEngineTest()
      : geometry(4, 2, 10, 100, {360, 360}, {720, 720}, 0, 0), binder("mw"), rsc(nullptr, 0) {
    // The engine state is static, so it is reset for each test; otherwise a code injected by an
    // earlier test would carry over.
    Engine::Reset();
    // The binder's entry table is overwritten so the wrapper reaches the recording Engine instead
    // of the library's own entries.
    binder.m_proc.StartJob = Engine::StartJob;
    binder.m_proc.EndJob = Engine::EndJob;
    binder.m_proc.StartPage = Engine::StartPage;
    binder.m_proc.EndPage = Engine::EndPage;
    binder.m_proc.DrawData = Engine::DrawData;
    binder.m_proc.AbortJob = Engine::AbortJob;
    binder.m_proc.GetValue = Engine::GetValue;
    binder.m_proc.SetValue = Engine::SetValue;
    init.ulPageLength = 1000;
    // Checked back as the host table's SendContext.
    init.pSendContext = this;
    init.pfnSend = SendNothing;
    init.pIRACDLL = &binder;
    init.pRscDLL = &rsc;
    init.pTolvaBuffer = &geometry;
    // Comes back unchanged as Option().value.
    init.cOptionValue = -3;
    init.ptLayoutOffset = {5, 0};
    // The identifier takes the low byte 0x11 as its id and the whole value as secondId.
    init.ulModeId = 0x44332211;
  }

  CTolvaBuffer geometry;
  CIRACDLL binder;
  CRscDLL rsc;
  tagIRACINITSTRUCT init{};
};

TEST_F(IRACEngineTest, RecordsBuiltFromTheInitBlock) {
  {
    CIRACEngine irac(&init);
    // Construction registers the wrapper with the resource binder, and destruction clears it again
    // (checked after the block).
    EXPECT_EQ(rsc.GetIRAC(), &irac);
    // With ulOptionFlag 0 the flags are 0x10; option flag 7 later gives 0x11.
    EXPECT_EQ(irac.Option().flags, 0x10u);
    EXPECT_EQ(irac.Option().value, -3);
    EXPECT_EQ(irac.Identifier().id, 0x11u);
    EXPECT_EQ(irac.Identifier().paperSource, 1u);
    EXPECT_EQ(irac.Identifier().kind, 1);
    EXPECT_EQ(irac.Identifier().subVersion, 4);
    EXPECT_EQ(irac.Identifier().secondId, 0x44332211u);
    EXPECT_EQ(irac.PrintData().lineWidth, geometry.GetLineBytes());
    EXPECT_EQ(irac.PrintData().pageLength, static_cast<int32_t>(geometry.GetVRatioValue(1000)));
    EXPECT_EQ(irac.PrintData().pageLength, 2000);
    EXPECT_EQ(irac.PrintData().colorNum, 4);
    EXPECT_EQ(irac.LeftOffset(), geometry.GetHConversionValue(10 + 5, 0));
    EXPECT_EQ(irac.LeftOffset(), 30u);
    const QZF_COMMON& h = irac.HostTable();
    EXPECT_EQ(h.Alloc, Mem_Alloc);
    EXPECT_EQ(h.Free, Mem_Free);
    EXPECT_EQ(h.Copy, Mem_Copy2);
    EXPECT_EQ(h.Send, SendNothing);
    EXPECT_EQ(h.SendContext, this);
    EXPECT_EQ(h.GetResource, IRAC_QZF_GetResource);
    EXPECT_EQ(h.ResourceContext, &rsc);
    EXPECT_EQ(h.FreeResource, QZF_FreeResource);
    EXPECT_EQ(h.Reserved[0], nullptr);
    EXPECT_EQ(h.LossNozzleQuery, CIRACEngine::QueryLossNozzles);
    EXPECT_EQ(h.ComplementNotify, CIRACEngine::NotifyComplement);
    EXPECT_EQ(irac.LossNozzles().count, 0);
    EXPECT_EQ(h.ResourceContext2, &rsc);
    // The first line starts at 0xFFFFFFFF before any raster is drawn.
    EXPECT_EQ(irac.GetFirstLine(), 0xFFFFFFFFu);
  }
  EXPECT_EQ(rsc.GetIRAC(), nullptr);
  // The second wrapper changes only these inputs, which move the option flags, the page length and
  // the paper source (1 to 3).
  init.ulOptionFlag = 7;
  init.ulBanner = 1;
  init.ulPaperSourceSwitch = 1;
  CIRACEngine irac(&init);
  EXPECT_EQ(irac.Option().flags, 0x11u);
  EXPECT_EQ(irac.PrintData().pageLength, 21543311);
  EXPECT_EQ(irac.Identifier().paperSource, 3u);
}

TEST_F(IRACEngineTest, PixelShiftTexts) {
  CIRACEngine irac(&init);
  struct Case {
    const char* text;
    std::vector<int8_t> first;  // the rest are zero
  };
  // Digits are read at most two per value, so 80 sevens fill all 32 slots with 77 and the
  // remaining digits are dropped.
  const std::string eighty = "PSX" + std::string(80, '7');
  const Case cases[] = {
      {nullptr, {}},          {"PSX", {}},          {"PSX-1 2+3", {-1, 2, 3}},
      {"PSX-1 2+", {-1, 2}},  {"PSX1x", {1}},       {"PSXx9", {0}},
      {eighty.c_str(), std::vector<int8_t>(32, 77)},
  };
  for (const Case& c : cases) {
    // Each call rewrites all 32 entries: after "PSX-1 2+3", the next text "PSX-1 2+" leaves slot 2
    // at zero. Parsing stops at the first non-digit, so "PSXx9" gives nothing.
    irac.SetPixelShift(c.text);
    std::vector<int8_t> expected = c.first;
    expected.resize(32, 0);
    EXPECT_EQ(std::vector<int8_t>(irac.Option().pixelShift, irac.Option().pixelShift + 32), expected)
        << (c.text ? c.text : "null");
  }
}

struct Export {
  int id, size;
};
std::vector<Export> g_exports;
// The debug export hook; it records the id and size of each exported record.
int RecordExport(int id, int size, void*) {
  g_exports.push_back({id, size});
  return 0;
}

TEST_F(IRACEngineTest, JobAndPageCallsWithCodeConversion) {
  g_exports.clear();
  // The recorder is installed only around StartJob, so exactly the three start records (2201 to
  // 2203) are captured.
  _DEBUG_SET_FUNCTION(RecordExport);
  CIRACEngine irac(&init);
  ASSERT_EQ(irac.StartJob(), 0);
  _DEBUG_SET_FUNCTION(nullptr);
  ASSERT_EQ(g_exports.size(), 3u);
  EXPECT_EQ(g_exports[0].id, 2201);
  EXPECT_EQ(g_exports[0].size, static_cast<int>(sizeof(IRACS_IDENTIFIER)));
  EXPECT_EQ(g_exports[1].id, 2202);
  EXPECT_EQ(g_exports[1].size, static_cast<int>(sizeof(IRACS_PRINTDATA_INFO)));
  EXPECT_EQ(g_exports[2].id, 2203);
  EXPECT_EQ(g_exports[2].size, static_cast<int>(sizeof(IRACS_OPTION)));
  EXPECT_EQ(irac.GetHeadLengthTop(), 300);
  EXPECT_EQ(irac.GetHeadLengthBottom(), 400);
  // A successful start is followed by the key 8 query and nothing else.
  EXPECT_EQ(Engine::calls, (std::vector<std::string>{"StartJob", "GetValue 8"}));

  Page page;
  page.result = -3001;
  EXPECT_EQ(irac.StartPage(&page), -3001);  // the page object's code passes unconverted
  page.result = 0;
  Engine::startPage = 14;
  // Engine codes convert as -(2000 + n): 14 becomes -2014. Zero and negative codes pass unchanged
  // (see PageQueries).
  EXPECT_EQ(irac.StartPage(&page), -2014);
  // 30 is the wrapper's LeftOffset computed at construction.
  EXPECT_EQ(Engine::lastLeft, 30);
  EXPECT_EQ(Engine::lastInk0, 9);
  EXPECT_EQ(irac.InkCodes()[1], -1);

  uint8_t row[8] = {};
  uint8_t* rows[4] = {row, row, row, row};
  EXPECT_EQ(irac.RasterOut(2, 40, rows, 8), 0);
  EXPECT_EQ(Engine::lastDraw.lineNum, 2);
  EXPECT_EQ(Engine::lastDraw.firstLine, 40u);
  EXPECT_EQ(Engine::lastDraw.bytesPerLine, 8u);
  // After draws at 40 and then 10, the first and end lines are 10 and 12 (10 plus 2 lines). The
  // failing draw at 2 below leaves both unchanged.
  EXPECT_EQ(irac.RasterOut(2, 10, rows, 8), 0);
  EXPECT_EQ(irac.GetFirstLine(), 10u);
  EXPECT_EQ(irac.GetEndLine(), 12u);
  Engine::drawData = 60;
  EXPECT_EQ(irac.RasterOut(2, 2, rows, 8), -2060);
  EXPECT_EQ(irac.GetFirstLine(), 10u);
  EXPECT_EQ(irac.GetEndLine(), 12u);
  // A line count of 0x10000 answers -2014, not the -2060 that DrawData would give now.
  EXPECT_EQ(irac.RasterOut(0x10000, 0, rows, 8), -2014);

  // A page object that hands one row per line and colour: the engine gets
  // the first colour of each line (the others follow it at the line width).
  uint8_t band[2][3][8] = {};
  uint8_t* perColour[6] = {band[0][0], band[0][1], band[0][2], band[1][0], band[1][1], band[1][2]};
  page.SetRowsPerLine(3);
  Engine::startPage = 0;
  Engine::drawData = 0;
  ASSERT_EQ(irac.StartPage(&page), 0);
  EXPECT_EQ(irac.RasterOut(2, 20, perColour, 8), 0);
  ASSERT_NE(Engine::lastDraw.rows, nullptr);
  EXPECT_EQ(Engine::lastDraw.rows[0], band[0][0]);
  EXPECT_EQ(Engine::lastDraw.rows[1], band[1][0]);
  // Back to one pointer per line before the wrapper is reused for the page end checks.
  page.SetRowsPerLine(0);
  ASSERT_EQ(irac.StartPage(&page), 0);
  Engine::calls.clear();

  // The output module forwards lines.
  Engine::drawData = 0;
  {
    // This wrapper never starts a job, so it has no instance. Only the RasterOut reaches the
    // engine: EmptyRasterOut and destruction make no engine call.
    CMWOutput out(new CIRACEngine(&init));
    EXPECT_EQ(out.RasterOut(1, 3, rows, 8), 0);
    EXPECT_EQ(out.EmptyRasterOut(4, 5), 0);
  }
  EXPECT_EQ(Engine::calls, (std::vector<std::string>{"DrawData"}));  // no instance: nothing to end
  Engine::calls.clear();

  // Each page end reads the engine's count of unprinted rasters (before an
  // abort); without an instance the count is 0.
  Engine::endPage = 0;
  // A normal page end calls the engine's EndPage and then queries key 12.
  EXPECT_EQ(irac.EndPage(0), 0);
  EXPECT_EQ(irac.GetUnprintedRasters(), 7u);
  // An abort end queries key 12, calls AbortJob instead of EndPage and drops the instance.
  EXPECT_EQ(irac.EndPage(1), 0);
  EXPECT_EQ(irac.GetInstance(), nullptr);
  EXPECT_EQ(irac.EndPage(0), -2002);
  EXPECT_EQ(irac.GetUnprintedRasters(), 0u);
  // With no instance left, EndJob returns 0 and calls nothing.
  EXPECT_EQ(irac.EndJob(), 0);
  EXPECT_EQ(Engine::calls,
            (std::vector<std::string>{"EndPage", "GetValue 12", "GetValue 12", "AbortJob", "EndPage"}));
}

TEST_F(IRACEngineTest, StartJobFailuresAndTheBuiltInEngine) {
  {
    CIRACEngine irac(&init);
    Engine::startJob = 801;
    // A failed start converts 801 to -2801 and leaves no instance.
    EXPECT_EQ(irac.StartJob(), -2801);
    EXPECT_EQ(irac.GetInstance(), nullptr);
  }
  Engine::startJob = 0;
  // The start itself succeeds but the key 8 query fails, so the start returns -2022 while the
  // instance stays set.
  Engine::getValue = 22;
  {
    CIRACEngine irac(&init);
    EXPECT_EQ(irac.StartJob(), -2022);
    EXPECT_NE(irac.GetInstance(), nullptr);
  }
  EXPECT_EQ(Engine::calls.back(), "EndJob");  // the destructor ends the job
  // With the library's own entries and no engine resource to read: the band
  // engine's resource module reports it missing.
  CIRACDLL real("mw");
  init.pIRACDLL = &real;
  CIRACEngine irac(&init);
  EXPECT_EQ(irac.StartJob(), -2103);
  IRACS_USE_HEAD* use = nullptr;
  EXPECT_EQ(irac.GetUseHead(&use), -2022);
}

// Link value 11039 of the print mode reaches the wrapper through the init
// block: the engine is started as the direct one and given the bits per
// dot before the use-head query; a refused bit length fails the start.
TEST_F(IRACEngineTest, DirectEngineSelectedByTheInitBlock) {
  // Direct engine with option flag 1: the flags become 0x19, that is 0x10 plus 0x01 from the
  // option flag plus 0x08 for the direct engine.
  init.ulDirectEngine = 1;
  init.ulBitLength = 2;
  init.ulOptionFlag = 1;
  {
    CIRACEngine irac(&init);
    EXPECT_EQ(irac.Option().flags, 0x19u);
    ASSERT_EQ(irac.StartJob(), 0);
    // The bit length 2 reaches the engine as key 2 between the start and the key 8 query.
    EXPECT_EQ(Engine::calls, (std::vector<std::string>{"StartJob", "SetValue 2", "GetValue 8"}));
    EXPECT_EQ(Engine::lastSetValue, 2);
  }
  Engine::Reset();
  Engine::setValue = 610;
  {
    CIRACEngine irac(&init);
    // The engine refuses the bit length with 610, giving -2610. The job was already started, so
    // the destructor still calls EndJob.
    EXPECT_EQ(irac.StartJob(), -2610);
  }
  EXPECT_EQ(Engine::calls, (std::vector<std::string>{"StartJob", "SetValue 2", "EndJob"}));
}

// The host's missing nozzles: after the use-head query the complement goes
// on with room for 32 pass offsets of the ink with the most of them in each
// of the four colours, and the engine's query answers the job's copy.
TEST_F(IRACEngineTest, MissingNozzlesSwitchTheComplementOn) {
  std::vector<qzcgMissingNozzle> host = {{0, 1, 3}, {0, 1, 60}, {1, 1, 7}, {0, 5, 44}};
  init.pMissingNozzles = host.data();
  init.ulMissingNozzleCount = static_cast<uint32_t>(host.size());
  {
    CIRACEngine irac(&init);
    // Changed after construction, yet the list keeps nozzle 3, so the entries were copied when the
    // wrapper was built.
    host[0].nozzle = 99;  // the wrapper keeps its own copy
    ASSERT_EQ(irac.StartJob(), 0);
    EXPECT_EQ(Engine::calls, (std::vector<std::string>{"StartJob", "GetValue 8", "SetValue 10"}));
    // Colour code 1 has three entries (heads 0 and 1) and code 5 has one, so the maximum is 4
    // colours times 32 times 3 = 384.
    EXPECT_EQ(Engine::lastComplement.lossNozzleMax, 4 * 32 * 3);
    EXPECT_EQ(Engine::lastComplement.modules, 2 | 4 | 8);

    void* answer = nullptr;
    ASSERT_NE(irac.HostTable().LossNozzleQuery, nullptr);
    // The query returns nonzero and points answer at the wrapper's own list, whose entries all
    // carry state 1.
    EXPECT_NE(irac.HostTable().LossNozzleQuery(0, 0, &answer, 1, 2, 0), 0);
    ASSERT_EQ(answer, &irac.LossNozzles());
    const auto* list = static_cast<const CCMN_LOSS_NOZZLE_LIST*>(answer);
    ASSERT_EQ(list->count, 4);
    const int expected[4][3] = {{0, 1, 3}, {0, 1, 60}, {1, 1, 7}, {0, 5, 44}};
    for (int i = 0; i < 4; ++i) {
      const CCMN_LOSS_NOZZLE_ENTRY& e = list->entries[i];
      EXPECT_EQ((std::vector<int>{e.head, e.colorCode, e.nozzle, e.state}),
                (std::vector<int>{expected[i][0], expected[i][1], expected[i][2], 1}));
    }
    NHC_COMPLEMENT_LIST rasters{};
    rasters.count = 3;
    EXPECT_NE(irac.HostTable().ComplementNotify(2, &rasters, nullptr), 0);
  }
  // No job runs: the query answers with no list.
  void* answer = &init;
  // The static query, called with no job running, writes null into answer.
  EXPECT_NE(CIRACEngine::QueryLossNozzles(0, 0, &answer, 0, 0, 0), 0);
  EXPECT_EQ(answer, nullptr);

  // The maximum stops at 32767; a refusal of the engine fails the start.
  std::vector<qzcgMissingNozzle> many(300, qzcgMissingNozzle{0, 2, 0});
  init.pMissingNozzles = many.data();
  init.ulMissingNozzleCount = 300;
  Engine::Reset();
  {
    CIRACEngine irac(&init);
    ASSERT_EQ(irac.StartJob(), 0);
    EXPECT_EQ(Engine::lastComplement.lossNozzleMax, 32767);
  }
  Engine::Reset();
  Engine::setValue = 954;
  {
    CIRACEngine irac(&init);
    EXPECT_EQ(irac.StartJob(), -2954);
  }
  EXPECT_EQ(Engine::calls, (std::vector<std::string>{"StartJob", "GetValue 8", "SetValue 10", "EndJob"}));
}

TEST_F(IRACEngineTest, PageQueries) {
  CIRACEngine irac(&init);
  ASSERT_EQ(irac.StartJob(), 0);
  int minimum = 0;
  EXPECT_EQ(irac.GetMinimumLength(&minimum), 0);
  EXPECT_EQ(minimum, 1234);
  Engine::getValue = 55;
  // A failed query converts 55 to -2055 and writes 0x7FFFFFFF as the minimum.
  EXPECT_EQ(irac.GetMinimumLength(&minimum), -2055);
  EXPECT_EQ(minimum, 0x7FFFFFFF);
  Engine::getValue = 0;
  int positions[4] = {-9, -9, -9, -9};
  Engine::switchCount = 3;
  EXPECT_EQ(irac.GetSwitchingPosition(positions), 0);
  EXPECT_EQ(positions[0], -9);  // {3, null}: nothing written
  uint32_t at[2] = {100, 200};
  Engine::switchCount = 2;
  Engine::switchPositions = at;
  EXPECT_EQ(irac.GetSwitchingPosition(positions), 0);
  // The count is written first, followed by one position per entry.
  EXPECT_EQ(std::vector<int>(positions, positions + 3), (std::vector<int>{2, 100, 200}));
  EXPECT_EQ(irac.SetSkipLength(500), 0);
  // The engine receives the remaining length: page length 2000 minus 500 = 1500.
  EXPECT_EQ(Engine::lastSetValue, 2000 - 500);
  EXPECT_EQ(irac.GetSkipLength(), 500);
  Engine::setValue = 20;
  EXPECT_EQ(irac.SetSkipLength(7), -2020);
  // A refused skip length keeps the previous value of 500.
  EXPECT_EQ(irac.GetSkipLength(), 500);
  EXPECT_EQ(CIRACEngine::ConvertIRACError(0), 0);
  EXPECT_EQ(CIRACEngine::ConvertIRACError(-5), -5);
  EXPECT_EQ(CIRACEngine::ConvertIRACError(801), -2801);
}

// Resources travel from the resource file through the binder and the
// wrapper to the engine's callback, decoded or copied.
TEST_F(IRACEngineTest, ResourcesServedThroughTheBinder) {
  const PeBytes plain = BuildPassEngineResource(SmallestPageReadyResource());
  const PeBytes packed = BuildPassEngineResource(SmallestPageReadyResource(), true);
  ResourceFileBuilder files;
  StmResource stm;
  stm.bandLines = 0x00010203;
  stm.inkCodes = {1, 2};
  const PeBytes direct = BuildStmResource(stm);
  // 256 holds the packed form, 257 the plain form, 258 only 5 bytes, and 768 the direct record;
  // 259 is not stored at all.
  files.Add(256, 4000, packed).Add(257, 4000, plain).Add(258, 4000, {1, 2, 3, 4, 5}).Add(768, 4000, direct);
  ASSERT_EQ(qzs_resLoadFile(files.Write().c_str()), 0);
  CIRACEngine irac(&init);
  for (int id : {256, 257}) {
    auto* got = static_cast<uint8_t*>(IRAC_QZF_GetResource(&rsc, id));
    ASSERT_NE(got, nullptr);
    // The packed and the plain resource both come back as the plain bytes.
    EXPECT_EQ(PeBytes(got, got + plain.size()), plain) << id;
    QZF_FreeResource(&rsc, got);
  }
  // Resource 768 byte for byte: its band line count is where a container's
  // size field would be.
  auto* got = static_cast<uint8_t*>(IRAC_QZF_GetResource(&rsc, 768));
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(PeBytes(got, got + direct.size()), direct);
  QZF_FreeResource(&rsc, got);
  EXPECT_EQ(IRAC_QZF_GetResource(&rsc, 258), nullptr);  // under 9 bytes: missing
  EXPECT_EQ(IRAC_QZF_GetResource(&rsc, 259), nullptr);
}

}  // namespace
