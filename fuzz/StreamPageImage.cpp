// qz_streaminfo's reader on page-image jobs that the input describes rather
// than spells: pages, each with its print area and its image objects, and
// each object either coded here from a few parameters (a flat 8- or 12-bit
// JPEG or flat RHV2 strips of any size the print area allows, then mutated
// at given bytes) or given byte for byte. So a few input bytes state an
// object of hundreds of millions of pixels or a thousand pages, which the
// stream of a plain byte-level target never reaches. Every job is read
// without previews and, unless it has more than 32 pages, again with them
// (into a folder of its own under the test scratch folder); both reads must
// agree.
//
// Input, little-endian (FuzzInput; past the end every value reads 0):
//   u8 page count - 1 (of 4): per page
//     u16 area width - 1, u16 area height - 1, u8 flags (bit 0: ended by
//     `term`; bit 1: repeated), u16 repeats (with bit 1 the page appears
//     1 + repeats % 1024 times: a flag of its own, so that one corrupted
//     byte of the replay's variants does not make a thousand pages),
//     u8 object count (of 16): per object
//       u8 kind: bits 0-1 JPEG 8-bit, JPEG 12-bit, RHV2, given bytes;
//                bit 2 one component (gray); bit 3 JPEG luma sampled 2 x 2;
//                bit 4 place as given (else x, y inside the area and the
//                size up to its edge); bits 5-7 JPEG chunks of 256 << k
//                bytes (0: one chunk)
//       u16 x, u16 y, u16 width - 1, u16 height - 1, u8 gray level
//       given bytes: u8 chunk count - 1 (of 8), per chunk u16 length and
//       its bytes (the last chunk closes the object)
//       coded here: u8 mutation count (of 8), per mutation u32 offset
//       into the object's bytes and a u8 XORed there
//   u8 mutation count (of 8) of the whole stream, as above.
// The stream stops growing at kMaxStreamBytes: an object or a repeated
// page that would take it past is left out.
//
// The reader's limits are those of the tool; run it with the memory limit
// the reader promises (any page-image stream under 1 MB in 300 MB):
//   scripts/fuzz 600 StreamPageImage
// which runs, after building build-fuzz/,
//   ASAN_OPTIONS=quarantine_size_mb=16 build-fuzz/bin/fuzz_StreamPageImage
//     build-fuzz/corpus/StreamPageImage -max_total_time=600 -timeout=10
//     -rss_limit_mb=300 -malloc_limit_mb=300
#include <algorithm>
#include <filesystem>
#include <string>

#include "FuzzTarget.h"
#include "JpegObject.h"
#include "StreamReader.h"
#include "support/HandPageImageJob.h"
#include "support/Rhv2Streams.h"
#include "support/TempDir.h"

namespace {

using qztest::ImageObjectBytes;

// Large enough for a flat 8192 x 8192 JPEG object (0.8 MB), a far-corner
// object on a page of any size or a thousand small pages; small enough that
// the reader's work, which follows the stream's bytes (up to 4 JPEG blocks a
// scan byte), stays within the fuzzer's timeout in the sanitizer build.
constexpr size_t kMaxStreamBytes = size_t{1} << 20;
// The pixels of the JPEG objects coded here, over all pages and repeats. A
// JPEG object is decoded a pixel at a time (up to 4 blocks a scan byte), and
// in the fuzzing build every compare of those per-pixel loops is traced,
// about 60 times the plain build's cost, so 4 million pixels (a 2048 x 2048
// object) keep an input read twice within the timeout. RHV2 objects are read
// by their runs, their work following their bytes, so the flat ones coded
// here take any size the print area allows. Where the objects lie, and so
// the extent a page declares, is not bounded by it.
constexpr uint64_t kMaxCodedPixels = uint64_t{1} << 22;

// A chunk's bytes are mutated as the object's bytes in order.
void Mutate(FuzzInput& in, std::vector<std::vector<uint8_t>>& chunks)
{
    size_t total = 0;
    for (const auto& c : chunks) total += c.size();
    const int n = in.U8() % 8;
    for (int i = 0; i < n; ++i) {
        size_t at = in.U32();
        const uint8_t bits = in.U8();
        if (total == 0) continue;
        at %= total;
        for (auto& c : chunks) {
            if (at < c.size()) {
                c[at] ^= bits;
                break;
            }
            at -= c.size();
        }
    }
}

// A flat baseline JPEG of the frame the encoder writes for a w x h object
// (widened by its white columns), as small as such a frame codes: one DC
// table of categories 0 and `c` (codes 0 and 10), one AC table of EOB
// alone (code 0), so every block after the first takes two bits. Sample
// `level` everywhere (neutral gray in three components); quantiser 8, so
// the DC difference is the level's offset from mid-gray in samples of the
// precision. Zero-filled to a multiple of 16 bytes as the encoder fills.
std::vector<uint8_t> FlatJpeg(uint32_t w, uint32_t h, bool twelve, bool gray, bool subsampled, uint8_t level,
                              size_t budget)
{
    const uint32_t frameW = static_cast<uint32_t>(std::min<uint64_t>(w + 8 * pageimage::JpegPadColumns(w, h), 0xFFFF));
    const uint32_t frameH = std::min<uint32_t>(h, 0xFFFF);
    const int comps = gray ? 1 : 3;
    const int lumaH = subsampled ? 2 : 1;
    const uint64_t mcusX = (frameW + 8 * lumaH - 1) / (8 * lumaH), mcusY = (frameH + 8 * lumaH - 1) / (8 * lumaH);
    const uint64_t blocks = mcusX * mcusY * (lumaH * lumaH + (comps - 1));
    const int32_t diff = twelve ? level * 16 - 2048 : level - 128;
    int c = 0;
    while ((diff < 0 ? -diff : diff) >> c) ++c;
    const uint64_t bits = 2 * blocks + (c > 0 ? 1 + c : 0);
    if (bits / 8 + 400 > budget) return {};

    std::vector<uint8_t> j = {0xFF, 0xD8};
    const auto segment = [&j](uint8_t marker, const std::vector<uint8_t>& payload) {
        const size_t length = payload.size() + 2;
        j.insert(j.end(), {0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
        j.insert(j.end(), payload.begin(), payload.end());
    };
    for (uint8_t table = 0; table < 2; ++table) {
        std::vector<uint8_t> dqt(65, 8);
        dqt[0] = table;
        segment(0xDB, dqt);
    }
    std::vector<uint8_t> sof = {static_cast<uint8_t>(twelve ? 12 : 8), static_cast<uint8_t>(frameH >> 8),
                                static_cast<uint8_t>(frameH), static_cast<uint8_t>(frameW >> 8),
                                static_cast<uint8_t>(frameW), static_cast<uint8_t>(comps)};
    for (int k = 0; k < comps; ++k)
        sof.insert(sof.end(), {static_cast<uint8_t>(k), static_cast<uint8_t>(k == 0 && subsampled ? 0x22 : 0x11),
                               static_cast<uint8_t>(k == 0 ? 0 : 1)});
    segment(twelve ? 0xC1 : 0xC0, sof);
    // Table class and id, the code counts of lengths 1 to 16, the symbols.
    std::vector<uint8_t> dht(2 * 17, 0);
    dht[0] = 0x00, dht[1] = 1, dht[2] = c > 0 ? 1 : 0;
    dht.insert(dht.begin() + 17, 0);
    if (c > 0) dht.insert(dht.begin() + 18, static_cast<uint8_t>(c));
    dht[dht.size() - 17] = 0x10, dht[dht.size() - 16] = 1;
    dht.push_back(0x00);
    segment(0xC4, dht);
    std::vector<uint8_t> sos = {static_cast<uint8_t>(comps)};
    for (int k = 0; k < comps; ++k) {
        sos.push_back(static_cast<uint8_t>(k));
        sos.push_back(0x00);
    }
    for (uint8_t v : {0, 63, 0}) sos.push_back(v);
    segment(0xDA, sos);

    // The first block's DC code and difference, then zeros; the last byte
    // completed by 1 bits; an FF byte stuffed.
    std::vector<uint8_t> scan((bits + 7) / 8, 0);
    const auto set = [&scan](uint64_t bit) { scan[bit / 8] |= static_cast<uint8_t>(0x80 >> bit % 8); };
    if (c > 0) {
        set(0);
        const uint32_t value = diff < 0 ? static_cast<uint32_t>(diff + (1 << c) - 1) : static_cast<uint32_t>(diff);
        for (int b = 0; b < c; ++b)
            if (value >> (c - 1 - b) & 1) set(2 + static_cast<uint64_t>(b));
    }
    for (uint64_t b = bits; b < scan.size() * 8; ++b) set(b);
    for (uint8_t byte : scan) {
        j.push_back(byte);
        if (byte == 0xFF) j.push_back(0x00);
    }
    j.insert(j.end(), {0xFF, 0xD9});
    j.resize((j.size() + 15) / 16 * 16, 0);
    return j;
}

// Flat RHV2 strips of 8 rows (the last one shorter) as the codec writes
// them, one chunk each, and the empty closing chunk.
std::vector<std::vector<uint8_t>> FlatRhv2(uint32_t w, uint32_t h, bool gray, uint8_t level, size_t budget)
{
    const uint32_t comps = gray ? 1 : 3, mode = gray ? 0 : 2;
    const auto strip = [&](uint32_t rows) {
        return qztest::Rhv2Compress(mode, w, rows, w * comps, std::vector<uint8_t>(size_t{w} * comps * rows, level));
    };
    const std::vector<uint8_t> full = h >= 8 ? strip(8) : std::vector<uint8_t>{};
    const std::vector<uint8_t> last = h % 8 ? strip(h % 8) : std::vector<uint8_t>{};
    if (uint64_t{h / 8} * (full.size() + 16) + last.size() > budget) return {};
    std::vector<std::vector<uint8_t>> chunks(h / 8, full);
    if (h % 8) chunks.push_back(last);
    chunks.emplace_back();
    return chunks;
}

// One object of the page: false when it is left out (a JPEG object coded
// here of more than `pixels`, or an object of more bytes than `budget`);
// `jpeg` says whether it is a JPEG object coded here.
bool Object(FuzzInput& in, uint32_t areaW, uint32_t areaH, size_t budget, uint64_t pixels, ImageObjectBytes* o,
            bool* jpeg)
{
    const uint8_t kind = in.U8();
    *jpeg = (kind & 3) < 2;
    uint32_t x = in.U16(), y = in.U16(), w = in.U16() + 1u, h = in.U16() + 1u;
    const uint8_t level = in.U8();
    if (!(kind & 0x10)) {
        x %= areaW;
        y %= areaH;
        w = 1 + (w - 1) % (areaW - x);
        h = 1 + (h - 1) % (areaH - y);
    }
    *o = {x, y, w, h, {}};
    if (*jpeg && uint64_t{w} * h > pixels) return false;
    const bool gray = kind & 0x4;
    switch (kind & 3) {
    case 0:
    case 1: {
        std::vector<uint8_t> jpeg = FlatJpeg(w, h, (kind & 3) == 1, gray, kind & 0x8, level, budget);
        const size_t chunk = kind >> 5 ? size_t{256} << (kind >> 5) : jpeg.size();
        for (size_t at = 0; at < jpeg.size(); at += chunk)
            o->chunks.emplace_back(jpeg.begin() + static_cast<long>(at),
                                   jpeg.begin() + static_cast<long>(std::min(jpeg.size(), at + chunk)));
        break;
    }
    case 2: o->chunks = FlatRhv2(w, h, gray, level, budget); break;
    default: {
        const int n = 1 + in.U8() % 8;
        for (int i = 0; i < n; ++i) o->chunks.push_back(in.Take(in.U16()));
        return true;
    }
    }
    Mutate(in, o->chunks);
    return !o->chunks.empty();
}

// The bytes a page adds to the job (make to endp), made by the same
// builder as a one-page job, cut from its job's start and end.
std::vector<uint8_t> PageBytes(uint32_t areaW, uint32_t areaH, const std::vector<ImageObjectBytes>& objects,
                               bool cancelled)
{
    const size_t head = qztest::JobHead(true).size(), tail = qztest::JobTail().size();
    std::vector<uint8_t> job = qztest::HandPageImageJob(areaW, areaH, objects);
    std::vector<uint8_t> page(job.begin() + static_cast<long>(head), job.end() - static_cast<long>(tail));
    if (cancelled) std::copy_n("term", 4, page.end() - 7);  // the name of the closing endp
    return page;
}

std::vector<uint8_t> Job(FuzzInput& in)
{
    const std::vector<uint8_t> head = qztest::JobHead(true), tail = qztest::JobTail();
    std::vector<uint8_t> stream = head;
    uint64_t pixels = 0;  // of the JPEG objects coded here, in the stream so far
    const int pages = 1 + in.U8() % 4;
    for (int p = 0; p < pages; ++p) {
        const uint32_t areaW = in.U16() + 1u, areaH = in.U16() + 1u;
        const uint8_t flags = in.U8();
        const uint16_t repeatWord = in.U16();
        const int repeats = flags & 2 ? 1 + repeatWord % 1024 : 1;
        const int count = in.U8() % 16;
        std::vector<ImageObjectBytes> objects;
        size_t budget = kMaxStreamBytes - std::min(kMaxStreamBytes, stream.size());
        uint64_t pagePixels = 0;
        for (int i = 0; i < count; ++i) {
            ImageObjectBytes o;
            bool jpeg = false;
            if (!Object(in, areaW, areaH, budget, kMaxCodedPixels - pixels - pagePixels, &o, &jpeg)) continue;
            size_t bytes = 0;
            for (const auto& c : o.chunks) bytes += c.size() + 16;
            if (bytes > budget) continue;
            budget -= bytes;
            if (jpeg) pagePixels += uint64_t{o.w} * o.h;
            objects.push_back(std::move(o));
        }
        const std::vector<uint8_t> page = PageBytes(areaW, areaH, objects, flags & 1);
        for (int r = 0; r < repeats && stream.size() + page.size() <= kMaxStreamBytes &&
                        pixels + pagePixels <= kMaxCodedPixels;
             ++r) {
            stream.insert(stream.end(), page.begin(), page.end());
            pixels += pagePixels;
        }
    }
    stream.insert(stream.end(), tail.begin(), tail.end());
    std::vector<std::vector<uint8_t>> whole{std::move(stream)};
    Mutate(in, whole);
    return std::move(whole[0]);
}

streaminfo::ReadStatus Read(const std::vector<uint8_t>& stream, const std::string& prefix, streaminfo::StreamReport* report)
{
    streaminfo::ReadOptions options;
    options.prefix = prefix;
    std::string text;
    const streaminfo::ReadStatus status = streaminfo::Inspect("fuzz.prn", stream, options, &text, report);
    FuzzCheck(status == streaminfo::kReadClean || status == streaminfo::kReadFailed ||
                  status == streaminfo::kReadProblems,
              "a known status");
    FuzzCheck((status == streaminfo::kReadFailed) == !report->failure.empty(), "a failure says why, and only then");
    return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const std::vector<uint8_t> stream = Job(in);

    streaminfo::StreamReport plain;
    const streaminfo::ReadStatus status = Read(stream, "", &plain);
    FuzzCheck(plain.files.empty(), "no preview without a prefix");
    // Each page's preview is up to 1200 x 1200 pixels written twice (PPM and
    // PNG) whatever the page holds, so a job of hundreds of repeated pages
    // spends the input's time writing files: such a job is read without
    // previews alone.
    constexpr size_t kMaxPreviewPages = 32;
    if (plain.pages.size() > kMaxPreviewPages) return 0;

    // The previews go to a folder of this input alone, which must hold
    // nothing but the listed files afterwards (a preview is written beside
    // its name and renamed, or removed).
    namespace fs = std::filesystem;
    const fs::path dir = qztest::TempPath("previews");
    fs::create_directories(dir);
    streaminfo::StreamReport previewed;
    const streaminfo::ReadStatus withPreviews = Read(stream, (dir / "job").string(), &previewed);
    FuzzCheck(withPreviews == status, "previews change no outcome");
    FuzzCheck(previewed.pages.size() == plain.pages.size(), "previews change no page");
    for (const std::string& file : previewed.files) {
        std::error_code ec;
        FuzzCheck(status == streaminfo::kReadFailed || fs::file_size(file, ec) > 0, "a listed preview is written");
        fs::remove(file, ec);
    }
    FuzzCheck(fs::is_empty(dir), "nothing but the listed previews is written");
    fs::remove(dir);
    return 0;
}

std::vector<FuzzBytes> FuzzSeeds()
{
    // A page: area, flags, repeats, objects as Object() reads them.
    struct Obj {
        uint8_t kind;
        uint16_t x, y, w, h;
        uint8_t level;
        std::vector<std::vector<uint8_t>> given;  // kind 3 only
    };
    const auto page = [](FuzzBytes& s, uint16_t areaW, uint16_t areaH, uint16_t repeats, const std::vector<Obj>& objects,
                         uint8_t flags = 0) {
        PutU16(s, static_cast<uint16_t>(areaW - 1));
        PutU16(s, static_cast<uint16_t>(areaH - 1));
        PutU8(s, flags);
        PutU16(s, repeats);
        PutU8(s, static_cast<uint8_t>(objects.size()));
        for (const Obj& o : objects) {
            PutU8(s, o.kind);
            for (uint16_t v : {o.x, o.y, static_cast<uint16_t>(o.w - 1), static_cast<uint16_t>(o.h - 1)}) PutU16(s, v);
            PutU8(s, o.level);
            if ((o.kind & 3) == 3) {
                PutU8(s, static_cast<uint8_t>(o.given.size() - 1));
                for (const auto& c : o.given) {
                    PutU16(s, static_cast<uint16_t>(c.size()));
                    PutBytes(s, c);
                }
            } else {
                PutU8(s, 0);  // no mutation
            }
        }
    };
    const auto job = [&page](const std::vector<std::vector<Obj>>& pages, uint16_t areaW = 600, uint16_t areaH = 400,
                             uint16_t repeats = 0) {
        FuzzBytes s{static_cast<uint8_t>(pages.size() - 1)};
        for (const auto& objects : pages) page(s, areaW, areaH, repeats, objects);
        PutU8(s, 0);  // no mutation of the stream
        return s;
    };
    const qztest::ImageObjectBytes jpeg8 = qztest::JpegObject(0, 0, 24, 16, false);
    const qztest::ImageObjectBytes rhv2 = qztest::Rhv2Object(0, 0, 20, 12);
    // The objects stay small and the pages few: the replay runs every
    // input and its corrupted variants, twice each, under the sanitizers.
    // A JPEG object, however small, is widened to 1440 blocks, and a 12-bit
    // one is the dearest to decode: one of each is enough to start from.
    return {
        // Each encoding coded here: 8-bit JPEG of one component, luma
        // 2 x 2, in chunks of 512 bytes; RHV2 in RGB and gray; two pages.
        job({{{0x2C, 0, 0, 33, 17, 90, {}}, {0x02, 100, 100, 21, 13, 255, {}}}, {{0x06, 0, 200, 5, 3, 17, {}}}}),
        // 12-bit JPEG in RGB.
        job({{{0x01, 0, 0, 8, 8, 200, {}}}}),
        // The encoder's own objects, byte for byte.
        job({{{0x13, 0, 0, 24, 16, 0, jpeg8.chunks}, {0x13, 30, 0, 20, 12, 0, rhv2.chunks}}}),
        // Many pages: 24 of one small RHV2 object, then a cancelled one.
        [&page] {
            FuzzBytes s{1};
            page(s, 64, 64, 23, {{0x02, 3, 5, 2, 2, 128, {}}}, 2);
            page(s, 64, 64, 0, {{0x02, 0, 0, 8, 8, 0, {}}}, 1);
            PutU8(s, 0);
            return s;
        }(),
        // One pixel at the far corner of the print area.
        job({{{0x12, 199, 99, 1, 1, 255, {}}}}, 200, 100),
        // Objects that overlap.
        job({{{0x02, 0, 0, 16, 16, 255, {}}, {0x06, 8, 8, 16, 16, 255, {}}}}),
    };
}
