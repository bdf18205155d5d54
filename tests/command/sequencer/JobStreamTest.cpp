// The test-side job reader (support/JobStream.h) on real sequencer output:
// every byte of a document of each route is placed, and what it cannot
// place is reported.
#include "SequencerFixture.h"

#include "command/EncodeRhv2Buffer.h"
#include "command/MWCmd_ZRAS3.h"
#include "command/MWCmd_ZRPAGE.h"

using namespace seqtest;
using jobstream::JobItem;
using jobstream::JobItemKind;

namespace {

// The printer bytes of a packet-mode capture, markers dropped.
Bytes Printer(Job& job)
{
    // Spoolers may hold data back, so each is flushed first; otherwise the tail of the job would
    // be missing from job.cap.calls when the calls are decoded.
    for (auto& sp : job.spoolers) sp->Flush();
    std::vector<jobstream::PacketPiece> pieces;
    std::string error;
    // EXPECT is used instead of ASSERT because gtest's ASSERT macros only work in functions that
    // return void, and this helper returns the joined bytes.
    EXPECT_TRUE(jobstream::DecodePackets(job.cap.calls, &pieces, &error)) << error;
    return jobstream::JoinPackets(pieces);
}

// A failed parse is returned as an "error: ..." string instead of being asserted, so it shows up
// as a mismatch in the caller's EXPECT_EQ. raster is passed on to the parser and stays null unless
// a test supplies a reader.
std::string Names(const Bytes& s, jobstream::RasterReader* raster = nullptr)
{
    std::vector<JobItem> items;
    std::string error;
    if (!jobstream::ParseJobStream(s, &items, &error, raster)) return "error: " + error;
    return jobstream::ItemNames(items);
}

}  // namespace

// The capability values are set before the sequencer is made. The whole document, from start to
// end, must parse into exactly the listed items.
TEST(JobStreamReader, RasterRouteDocument)
{
    Job job;
    job.Remote(0x8000);  // newer set
    job.RemoteCmd(0x2 | 0x20 | 0x2000);
    job.Mech(0x1);
    auto seq = job.Make<CMWCmd_ZRAS2>();
    seq->SendStartDocCmd(0);
    seq->SendStartPageCmd(0);
    seq->SendEndPageCmd();
    seq->SendEndDocCmd();
    EXPECT_EQ(Names(Printer(job)),
              "11 language header ESC @ ESC @ ESC ( R ESC 00 ESC ( G ESC ( U ESC U ESC ( c "
              "FF ESC @ ESC ( R LD JE ESC 00 00");
}

TEST(JobStreamReader, PageImageDocumentWithAnImageObject)
{
    Job job;
    auto* sp = job.AddSpooler();
    // The real encoder is used here, so the dsnd objects checked below come from actual encoding.
    CZRAS3V1_1 t{{360, 360}, {720, 720}, {16, 4}, {16, 4}, tagPOINT{0, 0}};
    CEncodeRhv2Buffer enc(sp, &t, 1000);
    ASSERT_TRUE(enc.bInitEncodeBuffa(360, 0, 0, tagPOINT{0, 0}));
    auto seq = job.MakeOn<CMWCmd_ZRAS3>(sp, static_cast<CZRAS3V1*>(&t), static_cast<CEncodeBuffer*>(&enc));
    seq->SendStartDocCmd(0);
    // The page's make block goes straight from the templates to the spooler, between start of
    // document and the image data. It appears as the "make" item in the expected list.
    sp->SendData(static_cast<const char*>(t.pvGet_MakePage()), t.uiGetLength_MakePage());
    // Four rows of 16 bytes, 64 bytes in all, each 0x40, so the encoder has non-empty data to
    // send.
    std::vector<uint8_t> rows(4 * 16, 0x40);
    ZRAS3_tagBitmapParam p{rows.data(), 64, 0, 0, 16, 4};
    ZRAS3_tagTargetPositionForBitmap tp{0, 0, 16, 4, 0, 4};
    ASSERT_TRUE(enc.bWriteENCODEBuff(&p, 16, &tp, true));
    seq->SendEndPageCmd();
    seq->SendEndDocCmd();

    const Bytes s = Printer(job);
    std::vector<JobItem> items;
    std::string error;
    ASSERT_TRUE(jobstream::ParseJobStream(s, &items, &error)) << error;
    EXPECT_EQ(jobstream::ItemNames(items),
              "ESC @ ESC @ ESC ( R PM ESC 00 ESC @ ESC ( R make mkim proc dsnd dsnd endp ESC @ ESC ( R LD ESC 00");
    // The first dsnd carries the object's data, the closing one none.
    std::vector<const JobItem*> sends;
    for (const JobItem& it : items)
        if (it.name == "dsnd") sends.push_back(&it);
    // Exactly two dsnd items must appear. The first holds the encoded rows in mode 2, and the
    // closing one holds nothing.
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[0]->mode, 2);
    EXPECT_FALSE(sends[0]->data.empty());
    EXPECT_TRUE(sends[1]->data.empty());
}

TEST(JobStreamReader, PageLanguageDocument)
{
    Job job;
    auto seq = job.Make<CMWCmd_ZRPAGE>();
    seq->SendStartDocCmd(0);
    seq->SetColorOption(0, 0, 0, 0, 0, 0, 0);
    seq->SendStartPageCmd(0);
    seq->SendEndPageCmd();
    seq->SendEndDocCmd();
    EXPECT_EQ(Names(Printer(job)),
              "ESC @ ESC @ ESC ( R PM ESC 00 ESC ( R 2mw{E 1di{E 1ds{E 4inkd{E 7;0;2;3cam{E FF ESC 01 "
              "ESC ( R LD ESC 00");
}

TEST(JobStreamReader, WhatItCannotPlace)
{
    struct Case {
        const char* name;
        std::string hex;
        const char* error;
    } const cases[] = {
        {"stray byte", "41", "unknown byte at byte 0"},
        {"unknown ESC", "1B 7A", "unknown ESC command at byte 0"},
        {"ESC ( past the end", "1B 28 76 04 00 01 02", "ESC ( parameters run past the end at byte 0"},
        {"unknown mode", "1B 28 52 02 00 00 58", "unknown ESC ( R mode at byte 0"},
        {"open remote block", kStartRemote + " \"LD\" 00 00", "the stream ends inside a mode block at byte 17"},
        {"remote past the end", kStartRemote + " \"JS\" 04 00 00", "remote command runs past the end at byte 13"},
        {"raster without reader", "1B 69 00 01 01 01 00 01 00", "a raster command without a raster reader at byte 0"},
        {"dsnd data past the end",
         "1B 28 52 03 00 00 \"P3\" 1B 64 00 0E \"dsnd\" 23 3A 00 00 53 3A 00 01 2B 3A 00 00 00 09 01",
         "dsnd data run past the end at byte 8"},
    };
    // No raster reader is given. Each case must fail with exactly its message, byte offset
    // included, so any change to where the parser stops is caught as well as any change to the
    // wording.
    for (const Case& c : cases) {
        const Bytes s = qztest::Hex(c.hex);
        std::vector<JobItem> items;
        std::string error;
        EXPECT_FALSE(jobstream::ParseJobStream(s, &items, &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(JobStreamReader, RasterCommandsThroughTheReader)
{
    // A reader for raw rows: header 9 bytes, row bytes at 5, rows at 7.
    struct RawRows : jobstream::RasterReader {
        std::size_t Measure(const uint8_t* p, std::size_t n, std::size_t* header, std::string* error) override
        {
            if (n < 9) {
                *error = "short header";
                return 0;
            }
            *header = 9;
            const std::size_t bytes = 9 + std::size_t(p[5] | (p[6] << 8)) * (p[7] | (p[8] << 8));
            if (bytes > n) *error = "data past the end";
            return bytes > n ? 0 : bytes;
        }
    } reader;
    // Traced through RawRows: the first 9 bytes form one ESC ( command (bytes 0–8). The raster
    // command at 9 measures 9 + 2 × 1 = 11 bytes and ends at 19. 0D at 20 is CR. The raster
    // command at 21 has only 3 bytes left, so Measure reports "short header" there.
    const Bytes s = qztest::Hex("1B 28 76 04 00 0A 00 00 00 1B 69 00 00 01 02 00 01 00 AA BB 0D 1B 69 00");
    std::vector<JobItem> items;
    std::string error;
    EXPECT_FALSE(jobstream::ParseJobStream(s, &items, &error, &reader));
    EXPECT_EQ(error, "raster command: short header at byte 21");
    // The items parsed before the failure are kept: the ESC ( command, the raster command with the
    // two data bytes after its header, and the CR.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].kind, JobItemKind::kRaster);
    EXPECT_EQ(items[1].data, Bytes({0xAA, 0xBB}));
    EXPECT_EQ(items[2].name, "CR");
}

TEST(JobStreamReader, PacketLayer)
{
    using jobstream::PacketPiece;
    // Five spool calls give four pieces. The call {2, 0x80} carries only a header, and its data
    // arrives in the next call {4, 5}; the two make one flushed piece.
    std::vector<Bytes> calls = {{0, 0, 9, 0}, {3, 0, 1, 2, 3}, {2, 0x80}, {4, 5}, {0, 0, 10, 0}};
    std::vector<PacketPiece> pieces;
    std::string error;
    ASSERT_TRUE(jobstream::DecodePackets(calls, &pieces, &error)) << error;
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].marker, 9);
    EXPECT_EQ(pieces[2].data, Bytes({4, 5}));  // header sent apart from its data
    EXPECT_TRUE(pieces[2].flush);
    // Joining keeps only data bytes, in order, so the marker-only calls add nothing.
    EXPECT_EQ(jobstream::JoinPackets(pieces), Bytes({1, 2, 3, 4, 5}));

    pieces.clear();
    // A call whose block length claims 5 bytes while only 2 follow must fail, and the message
    // names the call index.
    EXPECT_FALSE(jobstream::DecodePackets({{5, 0, 1, 2}}, &pieces, &error));
    EXPECT_EQ(error, "spool call 0: block length 5 for 2 bytes");
}
