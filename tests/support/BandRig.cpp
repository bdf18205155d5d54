/*
 * Supplies the band-output test harness. StampEngine answers the JFKBinding procedure table with
 * deterministic, logged results, and RecordingIRAC and RecordingOutput record what the code under
 * test asks of them. BandRig wires a packet-mode spooler, a CTolvaBuffer, the output recorder and
 * an optional sequencer into one init block, and TestBand builds band bitmaps. Every StampProcs
 * procedure reaches the engine through s_current, so an engine must be alive while they run. A
 * mutex guards the call log, instance list and convert count, since procedures may run on several
 * threads, with Jitter varying their interleaving.
 */
#include "support/BandRig.h"

#include <cstring>
#include <random>
#include <thread>

namespace qztest {

StampEngine* StampEngine::s_current = nullptr;

namespace {

// Maps ulInputColorType to the number of source planes Stamp reads: 3 and 4 map to themselves, 110
// to 10, and any other value to itself minus 100, e.g. 104 to 4.
int Components(const _JFK_IMAGE_INFO& im)
{
    if (im.ulInputColorType == 3) return 3;
    if (im.ulInputColorType == 4) return 4;
    if (im.ulInputColorType == 110) return 10;
    return static_cast<int>(im.ulInputColorType) - 100;
}

// Types 101 and up, including 110, count as direct: blank is 0 and ink values pass unchanged;
// other types use 0xFF as blank and are XORed per colour.
bool Direct(const _JFK_IMAGE_INFO& im)
{
    return im.ulInputColorType >= 101;
}

}  // namespace

struct StampProcs {
    static StampEngine& E() { return *StampEngine::s_current; }
    static StampInstance* I(void* h) { return static_cast<StampInstance*>(h); }
    // Yields a random 0 to 15 times, from a per-thread generator, to shuffle how threads
    // interleave.
    static void Jitter()
    {
        thread_local std::minstd_rand rng(std::random_device{}());
        for (unsigned k = rng() % 16; k > 0; --k) std::this_thread::yield();
    }

    static uint32_t GetDefaultValue(_JFK_OPTION_INFO* o)
    {
        // With a null argument only 101 is returned and nothing is written.
        if (o == nullptr) return 101;
        std::memset(o, 0, sizeof *o);
        o->ulGamma = 0xFFFFFFFFu;
        o->ulMonoGamma = 220;
        for (int i = 0; i < 12; ++i) {
            const uint32_t v = 1024;
            // memcpy writes twelve 4-byte values of 1024 into the byte array regardless of its
            // alignment.
            std::memcpy(o->aucDutyFactor + 4 * i, &v, 4);
        }
        o->ulSecondDocType = 0xFFFFFFFFu;
        o->ulLast = 0xFFFFFFFFu;
        return 0;
    }
    static int32_t Rough(uint32_t, signed char*, const _JFK_CALLBACK_FUNC*) { return 0; }
    static uint32_t Create(void** h, const _JFK_IMAGE_INFO* im, const _JFK_HALFTONE_INFO* ht,
                           const _JFK_OPTION_INFO* op, const _JFK_CALLBACK_FUNC* cb, uint32_t mode)
    {
        StampEngine& e = E();
        std::lock_guard<std::mutex> lock(e.m_mutex);
        // Creation fails with 201 for any doc type in failDocTypes, logged with id -1; the lock
        // keeps the log and the id counter consistent across threads.
        for (uint32_t d : e.script.failDocTypes) {
            if (d == ht->ulDocType) {
                e.m_calls.push_back({"CreateFailed", -1, static_cast<int>(op->ulSecondDocType), 0,
                                     static_cast<int>(ht->ulDocType)});
                return 201;
            }
        }
        auto inst = std::make_unique<StampInstance>();
        inst->image = *im;
        inst->halftone = *ht;
        inst->option = *op;
        inst->jobMode = mode;
        inst->user = cb->pvUserContext;
        // Ids are handed out in creation order; Halftone treats id 0 as the main instance and id k
        // as channel k - 1.
        inst->id = e.m_nextId++;
        // Create writes to m_calls directly, so it is recorded even when script.log is off.
        e.m_calls.push_back({"Create", inst->id, static_cast<int>(op->ulSecondDocType), 0,
                             static_cast<int>(ht->ulDocType)});
        *h = inst.get();
        // m_instances owns the instance, and the raw handle stays valid until Delete.
        e.m_instances.push_back(std::move(inst));
        return 0;
    }
    static void Delete(void* h)
    {
        StampEngine& e = E();
        std::lock_guard<std::mutex> lock(e.m_mutex);
        // An unknown handle is ignored and leaves m_deleted unchanged.
        for (auto it = e.m_instances.begin(); it != e.m_instances.end(); ++it) {
            if (it->get() == h) {
                e.m_instances.erase(it);
                ++e.m_deleted;
                return;
            }
        }
    }
    static uint32_t SetBRS(void* h, const _JFK_BRS_FUNC*)
    {
        // Always returns the nonzero value 302.
        E().Log({"SetBRS", I(h)->id, 0, 0, 0});
        return 302;
    }
    static uint32_t StartPage(void* h, int* pos)
    {
        E().Log({"StartPage", I(h)->id, 0, 0, pos[0]});
        return 0;
    }
    // Writes the stamp of lines rows into out (lines x colours); ink: write
    // the ink values instead of the halftoned bytes.
    static void Stamp(StampInstance* s, uint8_t** out, int* anyDot, uint8_t** in, int pixels,
                      int lines, int line, bool ink, bool onlyPresent)
    {
        const StampScript& sc = E().script;
        const int colours = sc.colours;
        const int comps = Components(s->image);
        const bool direct = Direct(s->image);
        const uint32_t step = s->image.ulPixelStep;
        // n is the pixel count after horizontal scaling, from CHalftone::ScaledPixels, with a
        // negative pixel count clamped to 0.
        const uint32_t n = CHalftone::ScaledPixels(s->halftone.ulHScale, static_cast<uint32_t>(std::max(pixels, 0)));
        // Halftoned rows are cut to rowBytes, the buffer's line size; ink rows take all n values.
        const uint32_t limit = ink ? n : std::min(n, sc.rowBytes);
        const uint8_t blank = direct ? 0 : 0xFF;
        for (int i = 0; i < lines; ++i) {
            for (int c = 0; c < colours; ++c) {
                uint8_t* o = out[i * colours + c];
                // A null output row is skipped whatever onlyPresent says.
                if (o == nullptr) {
                    if (!onlyPresent) continue;
                    continue;
                }
                // Colours beyond the component count reuse source planes: with 3 components,
                // colour index 3 reads plane 0.
                const uint8_t* src = in[i * comps + (c % comps)];
                for (uint32_t j = 0; j < limit; ++j) {
                    // Maps output position j to source pixel j * pixels / n, rounding down; with
                    // 100 pixels scaled to 200, j = 5 reads x = 2.
                    const uint32_t x = n == static_cast<uint32_t>(pixels) ? j : j * pixels / n;
                    const uint8_t v = src[size_t{x} * step];
                    if (v != blank && anyDot != nullptr) *anyDot = 1;
                    // Non-direct input is XORed with 37 * c so each colour's output differs, and
                    // halftoned output also adds 7 * (line + i) so the row number shows in the
                    // bytes.
                    const uint8_t inkValue = direct ? v : static_cast<uint8_t>(v ^ (37 * c));
                    o[j] = ink ? inkValue : static_cast<uint8_t>(inkValue + 7 * (line + i));
                }
            }
        }
    }
    static uint32_t Halftone(void* h, uint8_t** out, int* anyDot, uint8_t** in, uint8_t**,
                             int pixels, int left, int lines, int line)
    {
        StampInstance* s = I(h);
        StampEngine& e = E();
        // The main instance, id 0, gives channel -1, which skips the channel failure checks and
        // the call count.
        const int channel = s->id - 1;
        // Records the last line asked for, shifted by the positions value stored by Reset.
        s->lastLine = line + s->positions;
        if (s->id == 0) e.Log({"Halftone", 0, lines, line, pixels});
        if (s->id == 0 && e.script.failMainHalftone) return 702;
        // A line in front of the page's first is refused, as the library's
        // engine refuses it.
        if (line < 0) return 702;
        (void)left;
        if (channel >= 0) {
            if (e.script.jitter) Jitter();
            // halftoneCalls counts only channel calls; failHalftoneAfter = 2 lets the first two
            // through and fails the third on that channel with 702.
            const int calls = ++s->halftoneCalls;
            if (channel == e.script.failHalftoneChannel && calls > e.script.failHalftoneAfter)
                return 702;
            if (line == e.script.failChannelLine) return 702;
        }
        // noop returns success without touching the output rows.
        if (e.script.noop) return 0;
        Stamp(s, out, anyDot, in, pixels, lines, line, false, true);
        return 0;
    }
    static uint32_t Convert(void* h, uint8_t** ink, int*, int*, uint8_t** in, uint8_t**, int pixels,
                            int, int lines, int line)
    {
        StampEngine& e = E();
        if (I(h)->id != 0 && e.script.jitter) Jitter();
        {
            std::lock_guard<std::mutex> lock(e.m_mutex);
            // The convert count is shared by all instances and also counts calls that then fail by
            // line or do nothing under noop; once it passes failConvertAfter every later call
            // returns 802.
            if (++e.m_converts > e.script.failConvertAfter) return 802;
        }
        if (line == e.script.failConvertLine) return 802;
        if (e.script.noop) return 0;
        // Writes ink values, with no dot flag.
        Stamp(I(h), ink, nullptr, in, pixels, lines, line, true, true);
        return 0;
    }
    static uint32_t EndPage(void* h)
    {
        E().Log({"EndPage", I(h)->id, 0, 0, 0});
        return 0;
    }
    static int32_t ColorOrder(void*, signed char* codes)
    {
        const int n = E().script.colours;
        // Reports colour codes 1 to n in order and returns the count.
        for (int c = 0; c < n; ++c) codes[c] = static_cast<signed char>(c + 1);
        return n;
    }
    static uint32_t BufferSize(void*, int*) { return 0; }
    static uint32_t DotCount(void* h, unsigned* counts, int)
    {
        const int n = E().script.colours;
        for (int c = 0; c < n && c < 12; ++c) {
            // Three counters per colour, at most 12 colours; e.g. instance 2, colour 0 gives 2001,
            // 10 and 100, so a test can tell which instance and colour a count came from.
            counts[3 * c] = static_cast<unsigned>(c + 1 + 1000 * I(h)->id);
            counts[3 * c + 1] = static_cast<unsigned>(10 * (c + 1));
            counts[3 * c + 2] = static_cast<unsigned>(100 * (c + 1));
        }
        return 0;
    }
    static uint32_t Slut(void* h, unsigned char** data, int* size)
    {
        StampEngine& e = E();
        e.Log({"GetSlut", I(h)->id, 0, 0, 0});
        // The first getSlutFailures calls return slutCode; after that the call hands out a pointer
        // into script.slut, which must outlive its use.
        if (e.script.getSlutFailures > 0) {
            --e.script.getSlutFailures;
            return e.script.slutCode;
        }
        *data = e.script.slut.data();
        *size = static_cast<int>(e.script.slut.size());
        return 0;
    }
    static uint32_t Reset(void* h, int* pos)
    {
        // Stores pos[0] for the lastLine that Halftone records.
        I(h)->positions = pos[0];
        E().Log({"Reset", I(h)->id, 0, 0, pos[0]});
        return 0;
    }
};

// Entries must follow the order of JFKBinding::Procs; the last slot is left null.
const JFKBinding::Procs StampEngine::kProcs = {
    &StampProcs::GetDefaultValue, &StampProcs::Rough,   &StampProcs::Create,
    &StampProcs::Delete,          &StampProcs::SetBRS,  &StampProcs::StartPage,
    &StampProcs::Halftone,        &StampProcs::Convert, &StampProcs::EndPage,
    &StampProcs::ColorOrder,      &StampProcs::BufferSize, &StampProcs::DotCount,
    &StampProcs::Slut,            &StampProcs::Reset,      nullptr};

StampEngine::StampEngine()
{
    // The newest engine replaces any earlier one as the engine every procedure uses.
    s_current = this;
    dll.m_proc = kProcs;
}

StampEngine::~StampEngine()
{
    // After this, any procedure call would dereference a null engine.
    s_current = nullptr;
}

void StampEngine::Log(StampCall c)
{
    // With script.log off nothing is recorded here; Create results bypass Log and are kept anyway.
    if (!script.log) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(std::move(c));
}

uint32_t StampEngine::Converts()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_converts;
}

std::vector<StampCall> StampEngine::Calls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy taken under the lock, so the caller reads a consistent snapshot while other
    // threads keep appending.
    return m_calls;
}

std::vector<StampInstance*> StampEngine::Instances()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<StampInstance*> v;
    // The pointers stay owned by m_instances and are freed when Delete removes them.
    for (auto& i : m_instances) v.push_back(i.get());
    return v;
}

// ---- recording output --------------------------------------------------

int RecordingIRAC::GetSwitchingPosition(int* out)
{
    ++switchQueries;
    // With no positions set, out is left untouched; otherwise out[0] is the count followed by each
    // position, so out needs room for count + 1 values.
    if (positions.empty()) return 0;
    out[0] = static_cast<int>(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) out[1 + i] = positions[i];
    return 0;
}

int RecordingIRAC::GetMinimumLength(int* out)
{
    *out = 0x7fffffff;
    // Without offersMinimum the answer stays at the int maximum.
    if (offersMinimum) *out = minimum;
    return 0;
}

int RecordingIRAC::SetSkipLength(uint32_t skip)
{
    // Each skip is kept in order and also stored as the current skip length.
    skips.push_back(skip);
    m_lSkipLength = static_cast<int32_t>(skip);
    return 0;
}

int RecordingOutput::RasterOut(uint32_t count, uint32_t first, uint8_t** rows, uint32_t width)
{
    if (failRasterAfter >= 0 || throwRasterAfter >= 0) {
        int n = 0;
        // n counts only recorded raster calls, so with record off it stays 0.
        for (const SinkCall& c : calls) n += c.kind == 'R';
        // failRasterAfter = 1 lets one call through and returns -2100 from the second on; the
        // throw uses the same text the spooler throws.
        if (failRasterAfter >= 0 && n >= failRasterAfter) return -2100;
        if (throwRasterAfter >= 0 && n >= throwRasterAfter) throw "Spooler Exception";
    }
    // lines counts every raster call that gets past the failure checks, recorded or not; empty
    // raster calls do not add to it.
    lines += count;
    if (!record) return 0;
    SinkCall c{'R', count, first, {}};
    // Rows arrive colour by colour for each line: count x m_colours pointers, each copied for
    // width bytes.
    for (uint32_t i = 0; i < count * static_cast<uint32_t>(m_colours); ++i)
        c.rows.emplace_back(rows[i], rows[i] + width);
    calls.push_back(std::move(c));
    return 0;
}

int RecordingOutput::EmptyRasterOut(uint32_t count, uint32_t first)
{
    if (record) calls.push_back({'E', count, first, {}});
    return 0;
}

std::string RecordingOutput::Sequence() const
{
    std::string s;
    for (const SinkCall& c : calls) {
        if (!s.empty()) s += ' ';
        // E.g. a two-line raster at 0 followed by four empty lines at 2 gives R2@0 E4@2.
        s += c.kind + std::to_string(c.count) + "@" + std::to_string(c.first);
    }
    return s;
}

// ---- rig ---------------------------------------------------------------

int BandRig::Spool(void* ctx, const void* data, unsigned n)
{
    auto* self = static_cast<BandRig*>(ctx);
    const auto* b = static_cast<const uint8_t*>(data);
    // Appends everything the spooler sends, packet headers included, and always reports full
    // success.
    self->spooled.insert(self->spooled.end(), b, b + n);
    return static_cast<int>(n);
}

BandRig::BandRig(const BandParams& p) : params(p)
{
    const int src = 360;
    prt.version = 12;
    prt.prt_format = 1;
    prt.src_resolution = {src, src};
    // Only the vertical printer resolution changes, by vRepeat; the horizontal one stays at 360.
    prt.prt_resolution = {src, src * p.vRepeat};
    std::memset(&info, 0xFF, sizeof info);
    // Packet mode (1), spooling into spooled.
    spooler = std::make_unique<CTolvaSpooler>(1, &BandRig::Spool, this);
    // Two bits per dot, left margin 0, the fixed 2, and a buffer allocated.
    buffer = std::make_unique<CTolvaBuffer>(p.planes, 2, 0, p.width, prt.src_resolution,
                                            prt.prt_resolution, 2, 1);
    out = std::make_unique<RecordingOutput>(p.planes);
    // Without withSequencer cmd stays null, so pMWCmd below is null.
    if (p.withSequencer) cmd = std::make_unique<RecordingCmd>(&prt, &info, spooler.get());
    ht.version = 5;
    ht.color_correction = p.colorCorrection;
    ht.halftone_type = p.halftoneType;
    ht.gamma = 220;
    init.ulInputFormat = p.format;
    init.ulPrinterFormat = 1;
    init.ulWidth = p.width;
    init.ulHeight = p.height;
    init.ulFlipV = p.flipV;
    init.lLink11014 = -1;
    init.lLink11015 = -1;
    init.lLink11030 = -1;
    init.ulLink12000 = p.colorType;
    init.pTolvaBuffer = buffer.get();
    init.pHtStruct = &ht;
    init.pOutModule = out.get();
    init.ulCB = p.cb;
    init.ulDeferredBlank = p.deferred;
    init.ulLineGroup = 2;
    init.ulLineStep = 2;
    init.pSpooler = spooler.get();
    init.ptSrcResolution = prt.src_resolution;
    init.ptPrtResolution = prt.prt_resolution;
    init.ulSPOption = p.sp;
    init.ulPrintModeSwitch = p.upperSkip;
    init.pMWCmd = cmd.get();
    init.lDotScale = p.dotScale;
    // When a StampEngine exists, init points at its table and the engine takes the plane count and
    // line size; buffer must already be built for GetLineBytes.
    if (StampEngine* e = StampEngine::Current()) {
        init.pJFKDLL = &e->dll;
        e->script.colours = p.planes;
        e->script.rowBytes = buffer->GetLineBytes();
    }
}

BandRig::~BandRig() = default;

TestBand::TestBand(uint32_t w, int rows, int b, bool d) : width(w), h(rows), bpp(b), direct(d)
{
    // Direct bands start all 0 and others all 0xFF, the same blank values Stamp compares against.
    bytes.assign(size_t{w} * static_cast<size_t>(b) * static_cast<size_t>(rows), direct ? 0 : 0xFF);
    // In non-direct 4-byte pixels the fourth byte of each is cleared to 0.
    if (!direct && bpp == 4)
        for (size_t i = 3; i < bytes.size(); i += 4) bytes[i] = 0;
}

void TestBand::Ink(int row)
{
    // Ink values run from 1 to 120, never 0 or 0xFF; e.g. row 0, x 1, channel 0 gives 1 + 3 = 4.
    // Non-direct 4-byte pixels keep their fourth byte.
    uint8_t* r = bytes.data() + size_t(row) * width * static_cast<size_t>(bpp);
    for (uint32_t x = 0; x < width; ++x)
        for (int c = 0; c < (direct ? bpp : std::min(bpp, 3)); ++c)
            r[size_t{x} * bpp + c] = static_cast<uint8_t>(1 + (row * 13 + x * 3 + c * 5) % 120);
}

int SendBlankBands(CHalftone& page, uint32_t width, int bandLines, int pageLines)
{
    const int right = static_cast<int>(width);
    // One band per bandLines rows: where places it on the page and clip covers the whole band, so
    // the last band runs past pageLines when bandLines does not divide it evenly.
    for (int top = 0; top < pageLines; top += bandLines) {
        TestBand band(width, bandLines);
        tagBANDBMP bmp = band.Bmp();
        const tagRECT where = {0, top, right, top + bandLines};
        const tagRECT clip = {0, 0, right, bandLines};
        // Stops at the first nonzero BandOut result and returns it.
        if (const int rc = page.BandOut(&clip, &bmp, nullptr, &where, nullptr); rc != 0) return rc;
    }
    return 0;
}

}  // namespace qztest
