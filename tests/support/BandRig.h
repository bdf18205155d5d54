// Test rig of the band front end: a stamp engine plugged into the entry-point
// table of a halftone engine binder, a recording output module (with a recording
// pass-engine wrapper behind it), a recording sequencer, and a page-init
// block built from a few parameters.
//
// The stamp engine halftones by copying: output byte j of colour c of a line
// is (ink value of pixel j + 7 x line number) & 0xFF, the ink value being the
// input sample XOR 37 c (colour conversion) or the input sample itself for
// direct ink input. Its colour conversion writes the ink values, so a
// channel instance halftoning the ink rows writes what the main instance
// writes from the pixels. A line with any sample other than the blank value
// (0xFF, or 0 for direct ink) sets the any-dot flag.
#ifndef QZ_TESTS_SUPPORT_BANDRIG_H
#define QZ_TESTS_SUPPORT_BANDRIG_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "command/MWCmd.h"
#include "halftone/band/Halftone.h"
#include "halftone/engine/JFKDLL.h"
#include "passengine/frontend/MWOutput.h"
#include "printstream/TolvaBuffer.h"
#include "printstream/TolvaSpooler.h"

namespace qztest {

// How the stamp engine answers; shared by every instance.
struct StampScript {
    int colours = 4;                        // output colours (and codes 1..n)
    std::vector<uint32_t> failDocTypes;     // CreateInstance fails (201) for these
    int failHalftoneChannel = -1;           // a channel instance's Halftone fails (702)
    int failHalftoneAfter = 0;              // ... after this many calls
    bool failMainHalftone = false;          // the main instance's Halftone fails (702)
    int failChannelLine = -1;               // any channel instance's Halftone of a group at this line fails (702)
    uint32_t failConvertAfter = 0xFFFFFFFF; // ConvertColor fails after this many calls
    int failConvertLine = -1;               // ConvertColor of a group at this line fails (802)
    bool jitter = false;                    // instances other than the main one yield a random number of times
    uint32_t slutCode = 0;                  // GetSlut's answer
    std::vector<uint8_t> slut = {0xA1, 0xA2, 0xA3};
    int getSlutFailures = 0;                // the first n GetSlut calls fail with slutCode
    bool noop = false;                      // Halftone and ConvertColor do nothing
    uint32_t rowBytes = 0;                  // bytes written per output row (set by BandRig)
    bool log = true;                        // keep the call log (off for benchmarks)
};

struct StampInstance {
    _JFK_IMAGE_INFO image;
    _JFK_HALFTONE_INFO halftone;
    _JFK_OPTION_INFO option;
    uint32_t jobMode;
    void* user;
    std::atomic<int> halftoneCalls{0};
    int id;
    // Touched without a lock by Halftone and ResetSwitchingPos, as an engine
    // instance's own state is: only one thread may use an instance at a time.
    int positions = 0;
    int lastLine = 0;
};

// One engine call as logged (calls of channel instances are not logged).
struct StampCall {
    std::string what;   // "Create", "StartPage", "Halftone", "Reset", "EndPage", ...
    int instance;       // id (creation order)
    int lines;
    int line;
    int value;          // DocType for Create, pixels for Halftone, positions count
};

class StampEngine {
public:
    StampEngine();   // a binder whose table is the stamp engine's
    ~StampEngine();

    StampScript script;
    std::vector<StampCall> Calls();
    std::vector<StampInstance*> Instances();  // live instances in creation order
    int Deleted() const { return m_deleted; }
    uint32_t Converts();                      // ConvertColor calls so far
    static StampEngine* Current() { return s_current; }

    // Entry points.
    static const JFKBinding::Procs kProcs;
    CJFKDLL dll{"stamp"};

private:
    friend struct StampProcs;
    void Log(StampCall c);
    static StampEngine* s_current;
    std::mutex m_mutex;
    std::vector<StampCall> m_calls;
    std::vector<std::unique_ptr<StampInstance>> m_instances;
    int m_deleted = 0;
    int m_nextId = 0;
    uint32_t m_converts = 0;
};

// One call into the output module.
struct SinkCall {
    char kind;            // 'R' raster, 'E' blank
    uint32_t count, first;
    std::vector<std::vector<uint8_t>> rows;  // count x colours rows of width bytes
    bool operator==(const SinkCall& o) const
    {
        return kind == o.kind && count == o.count && first == o.first && rows == o.rows;
    }
};

class RecordingIRAC : public CIRAC {
public:
    int StartJob() override { return 0; }
    int StartPage(CIRACPage*) override { return 0; }
    int GetUseHead(IRACS_USE_HEAD**) override { return 1; }
    int CountDroppedDots(uint64_t*, uint32_t) override { return 0; }
    int EndPage(int) override { return 0; }
    int EndJob() override { return 0; }
    int RasterOut(uint32_t, uint32_t, uint8_t**, uint32_t) override { return 0; }
    int GetSwitchingPosition(int* out) override;
    int GetMinimumLength(int* out) override;
    int SetSkipLength(uint32_t skip) override;
    void* GetInstance() const override { return nullptr; }
    IRACGetValueFunc GetValueEntry() const override { return nullptr; }

    std::vector<int> positions;       // empty: the engine offers none
    bool offersMinimum = true;
    int minimum = 0;
    std::vector<uint32_t> skips;      // SetSkipLength calls
    int switchQueries = 0;
};

class RecordingOutput : public CMWOutput {
public:
    explicit RecordingOutput(int colours) : CMWOutput(new RecordingIRAC), m_colours(colours) {}
    bool record = true;  // off: calls are counted, not kept
    uint64_t lines = 0;  // raster lines received
    int RasterOut(uint32_t count, uint32_t first, uint8_t** rows, uint32_t width) override;
    int EmptyRasterOut(uint32_t count, uint32_t first) override;
    RecordingIRAC& Irac() { return *static_cast<RecordingIRAC*>(GetIRAC()); }

    std::vector<SinkCall> calls;
    int failRasterAfter = -1;  // RasterOut fails (-2100) after this many calls
    int throwRasterAfter = -1;  // RasterOut throws (as a failing spooler does) after this many
    // "R<count>@<first>" / "E<count>@<first>" for each call.
    std::string Sequence() const;

private:
    int m_colours;
};

// Records the vertical moves instead of sending them.
class RecordingCmd : public CMWCmd {
public:
    RecordingCmd(const tagPRTSTRUCT3_12* prt, const tagPRTINFOSTRUCT* info, CTolvaSpooler* spooler)
        : CMWCmd(prt, info, spooler, nullptr, nullptr, nullptr, nullptr)
    {
    }
    void SendVPosCmd(unsigned n) override { moves.push_back(n); }
    std::vector<unsigned> moves;
};

// Page-init parameters.
struct BandParams {
    uint32_t format = 7;        // input format (RGBX)
    uint32_t colorType = 7;     // link 12000
    uint32_t width = 16;        // pixels
    uint32_t height = 100;      // page length, source lines
    int planes = 4;
    int vRepeat = 1;            // printer y / source y
    uint32_t halftoneType = 5;  // 6: hybrid
    uint32_t colorCorrection = 2;
    uint32_t sp = 0;
    uint32_t upperSkip = 0;     // print-mode switch
    uint32_t deferred = 0;
    uint32_t cb = 0;
    uint32_t flipV = 0;
    int dotScale = 1;
    bool withSequencer = true;
};

// Everything a page object needs, owned together.
struct BandRig {
    explicit BandRig(const BandParams& p);
    ~BandRig();
    BandParams params;
    tagPRTSTRUCT3_12 prt{};
    tagPRTINFOSTRUCT info{};
    std::vector<uint8_t> spooled;
    std::unique_ptr<CTolvaSpooler> spooler;
    std::unique_ptr<CTolvaBuffer> buffer;
    std::unique_ptr<RecordingOutput> out;
    std::unique_ptr<RecordingCmd> cmd;
    tagHTSTRUCT3_5 ht{};
    tagHTINITSTRUCT init{};
    static int Spool(void* ctx, const void* data, unsigned n);
};

// A band of pixels: h rows of width pixels of bpp bytes, all blank (0xFF
// RGB, spare byte 0) except the rows set with Ink (sample values from the row
// number and pixel so every row differs).
struct TestBand {
    // direct: n-channel ink samples, blank 0.
    TestBand(uint32_t width, int rows, int bpp = 4, bool direct = false);
    void Ink(int row);
    tagBANDBMP Bmp() { return {static_cast<uint32_t>(width * bpp), bytes.data()}; }
    uint32_t width;
    int h, bpp;
    bool direct;
    std::vector<uint8_t> bytes;
};

// Hands the page object bands of `bandLines` blank lines of `width` pixels
// (RGBX) from page line 0 to `pageLines`, each on a fresh copy (the band
// path converts rows in place); the first failing band's code, else 0.
int SendBlankBands(CHalftone& page, uint32_t width, int bandLines, int pageLines);

}  // namespace qztest

#endif
