/*
 * Drives CTolvaSpooler through its C++ methods and through the SLSpoolerSendData and
 * SLSpoolerSendDataIRAC entry points. Capture records every spool-function call as a byte vector,
 * so each test compares exact output. In plain mode (first constructor argument 0) the tests
 * expect raw 32767-byte blocks. In packet mode (1) each run carries a two-byte little-endian
 * length header, and the run a flush closes has bit 15 set. Pattern gives position-dependent
 * bytes, Capture.failAt and Capture.result script failures, and ThrownText reads back thrown C
 * strings.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "printstream/TolvaSpooler.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Records every spool-function call; fails (returns 0) from call number failAt on.
struct Capture {
    // Each entry holds the bytes of one successful spool call; failed calls add nothing.
    std::vector<Bytes> calls;
    // Index of the first call that fails: SIZE_MAX keeps every call succeeding, 0 makes every call
    // fail.
    size_t failAt = SIZE_MAX;

    int result = 0;  // returned on failure

    // Has the spool-function shape the spooler is built with: ctx is the Capture, and success
    // returns len.
    static int Spool(void* ctx, const void* buf, unsigned len)
    {
        auto* self = static_cast<Capture*>(ctx);
        // Compares against the number of calls recorded so far, so failAt = 2 lets calls 0 and 1
        // through and fails every later one.
        if (self->calls.size() >= self->failAt) return self->result;
        const auto* b = static_cast<const unsigned char*>(buf);
        self->calls.emplace_back(b, b + len);
        return static_cast<int>(len);
    }
};

Bytes Pattern(size_t n)
{
    Bytes b(n);
    // (i * 7 + 3) % 251 gives 3, 10, 17, ... and repeats only every 251 bytes, so a byte taken
    // from the wrong offset rarely matches.
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>((i * 7 + 3) % 251);
    return b;
}

Bytes Slice(const Bytes& b, size_t from, size_t to) { return Bytes(b.begin() + from, b.begin() + to); }

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Zeros(size_t n) { return Bytes(n, 0); }

// Views the vector as the char pointer SendData takes; the vector must stay alive for the call.
const char* Chars(const Bytes& b) { return reinterpret_cast<const char*>(b.data()); }

// Runs f and returns the C string it throws, or an empty string when nothing is thrown; other
// exception types pass through.
std::string ThrownText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const char* text) {
        return text;
    }
    return "";
}

}  // namespace

TEST(Spooler, PlainModeBuffersAFullBlockUntilTheNextByte)
{
    Capture cap;
    CTolvaSpooler sp(0, &Capture::Spool, &cap);
    const Bytes in = Pattern(32768);

    // 32767 bytes exactly fill a plain block, and the test expects the spooler to hold a full
    // block until more data arrives.
    sp.SendData(Chars(in), 32767);
    EXPECT_TRUE(cap.calls.empty());  // exactly full: nothing sent yet
    sp.Flush();
    ASSERT_EQ(cap.calls.size(), 1u);
    EXPECT_EQ(cap.calls[0], Slice(in, 0, 32767));

    cap.calls.clear();
    // One byte past a full block pushes the block out and leaves that byte buffered, which
    // GetCount reports as 1.
    sp.SendData(Chars(in), 32768);
    ASSERT_EQ(cap.calls.size(), 1u);
    EXPECT_EQ(cap.calls[0], Slice(in, 0, 32767));
    EXPECT_EQ(sp.GetCount(), 1u);
    sp.Flush();
    ASSERT_EQ(cap.calls.size(), 2u);
    EXPECT_EQ(cap.calls[1], Slice(in, 32767, 32768));
}

TEST(Spooler, PacketModeFlushClosesTheRunWithBit15)
{
    Capture cap;
    CTolvaSpooler sp(1, &Capture::Spool, &cap);
    const Bytes in = Pattern(100);
    sp.SendData(Chars(in), 100);
    EXPECT_TRUE(cap.calls.empty());
    sp.Flush();
    ASSERT_EQ(cap.calls.size(), 1u);
    // 100 = 0x64, and the flush sets bit 15, giving header bytes 0x64, 0x80 with the low byte
    // first.
    EXPECT_EQ(cap.calls[0], Cat({{0x64, 0x80}, in}));
    sp.Flush();  // nothing buffered: no empty packet
    EXPECT_EQ(cap.calls.size(), 1u);
}

TEST(Spooler, PacketModeLongInputGoesThroughBlockThenDirectPieces)
{
    Capture cap;
    CTolvaSpooler sp(1, &Capture::Spool, &cap);
    const Bytes in = Pattern(70000);
    // Of the 70000 bytes, the first 32765 fill the packet block and the next 32765 go out as a
    // bare header call followed by the data itself; 70000 - 65530 = 4470 stay buffered.
    sp.SendData(Chars(in), 70000);
    ASSERT_EQ(cap.calls.size(), 3u);
    EXPECT_EQ(cap.calls[0], Cat({{0xFD, 0x7F}, Slice(in, 0, 32765)}));
    EXPECT_EQ(cap.calls[1], (Bytes{0xFD, 0x7F}));
    EXPECT_EQ(cap.calls[2], Slice(in, 32765, 65530));
    EXPECT_EQ(sp.GetCount(), 4470u);
    sp.Flush();
    ASSERT_EQ(cap.calls.size(), 4u);
    // 4470 + 0x8000 = 0x9176
    EXPECT_EQ(cap.calls[3], Cat({{0x76, 0x91}, Slice(in, 65530, 70000)}));
}

TEST(Spooler, SmallWritesAcrossABlockBoundaryKeepEveryByte)
{
    // 10 writes of 5000 bytes behind 3 buffered bytes in packet mode: the
    // seventh write completes the block (3 + 6 x 5000 + 2762 = 32765).
    Capture cap;
    CTolvaSpooler sp(1, &Capture::Spool, &cap);
    const Bytes head = Pattern(3);
    const Bytes piece = Pattern(5000);
    sp.SendData(Chars(head), 3);
    // After the seventh write 5000 - 2762 = 2238 bytes stay buffered, and the three later writes
    // add 15000, which the count check adds up.
    for (int i = 0; i < 10; ++i) sp.SendData(Chars(piece), 5000);
    ASSERT_EQ(cap.calls.size(), 1u);
    Bytes expected = Cat({{0xFD, 0x7F}, head});
    for (int i = 0; i < 6; ++i) expected = Cat({expected, piece});
    expected = Cat({expected, Slice(piece, 0, 2762)});
    EXPECT_EQ(cap.calls[0], expected);
    EXPECT_EQ(sp.GetCount(), 2238u + 3 * 5000u);
}

TEST(Spooler, MarkersOnlyInPacketMode)
{
    Capture plain;
    CTolvaSpooler sp0(0, &Capture::Spool, &plain);
    // In plain mode the start marker sends nothing.
    sp0.SendEscape(CTolvaSpooler::ESC_START_DOC_START);
    EXPECT_TRUE(plain.calls.empty());
    sp0.SendData("ab", 2);
    sp0.SendEscape(CTolvaSpooler::ESC_START_DOC_END);  // flush only
    ASSERT_EQ(plain.calls.size(), 1u);
    EXPECT_EQ(plain.calls[0], (Bytes{'a', 'b'}));

    Capture pk;
    CTolvaSpooler sp1(1, &Capture::Spool, &pk);
    // In packet mode an escape is four bytes: a zero length header, then the code with the low
    // byte first.
    sp1.SendEscape(9);
    ASSERT_EQ(pk.calls.size(), 1u);
    EXPECT_EQ(pk.calls[0], (Bytes{0x00, 0x00, 0x09, 0x00}));
    sp1.SendData("xyz", 3);
    // The escape first flushes the buffered xyz as a closed run (0x8003), so the data packet comes
    // before the marker.
    sp1.SendEscape(0x0102);
    ASSERT_EQ(pk.calls.size(), 3u);
    EXPECT_EQ(pk.calls[1], (Bytes{0x03, 0x80, 'x', 'y', 'z'}));
    EXPECT_EQ(pk.calls[2], (Bytes{0x00, 0x00, 0x02, 0x01}));

    sp1.SendHeader(0x10, 0);  // zero length: nothing
    // The second argument is combined with the flag bits: 0x8000 | 0x0234 = 0x8234, sent as 0x34,
    // 0x82.
    sp1.SendHeader(0x8000, 0x0234);
    ASSERT_EQ(pk.calls.size(), 4u);
    EXPECT_EQ(pk.calls[3], (Bytes{0x34, 0x82}));
}

// ESC ( d with a zero 1-byte parameter, sent with the flush flag, is followed by
// two blocks of ESC ( d FF 7F and 32767 zeros, once per spooler.
TEST(Spooler, DummyBlocksFollowTheFirstTriggerOnly)
{
    Bytes trigger = {0x1B, 0x28, 0x64, 0x01, 0x00, 0x00};
    const Bytes dummyHead = {0x1B, 0x28, 0x64, 0xFF, 0x7F};
    char* t = reinterpret_cast<char*>(trigger.data());

    {
        // Packet: 6 buffered; 32759 dummy bytes complete block 1, 13 stay;
        // 32752 bytes of dummy 2 complete block 2, 20 stay; flush 0x8014.
        Capture cap;
        CTolvaSpooler sp(1, &Capture::Spool, &cap);
        // The C entry takes data, length, flush flag and spooler, and returns 1 on success.
        EXPECT_EQ(SLSpoolerSendData(t, 6, 1, &sp), 1);
        ASSERT_EQ(cap.calls.size(), 3u);
        EXPECT_EQ(cap.calls[0], Cat({{0xFD, 0x7F}, trigger, dummyHead, Zeros(32754)}));
        EXPECT_EQ(cap.calls[1], Cat({{0xFD, 0x7F}, Zeros(13), dummyHead, Zeros(32747)}));
        EXPECT_EQ(cap.calls[2], Cat({{0x14, 0x80}, Zeros(20)}));
        EXPECT_TRUE(sp.DummySent());

        // A second trigger on the same spooler adds no dummy blocks: only the six bytes go out, as
        // a closed run with header 0x8006.
        EXPECT_EQ(SLSpoolerSendDataIRAC(&sp, trigger.data(), 6, 1), 1);
        ASSERT_EQ(cap.calls.size(), 4u);
        EXPECT_EQ(cap.calls[3], Cat({{0x06, 0x80}, trigger}));
    }
    {
        // Plain: block 1 = trigger + 32761 dummy bytes, 11 stay; block 2 =
        // 11 zeros + 32756 dummy bytes, 16 stay.
        Capture cap;
        CTolvaSpooler sp(0, &Capture::Spool, &cap);
        // The IRAC entry takes the spooler first, then data, length and flush flag.
        EXPECT_EQ(SLSpoolerSendDataIRAC(&sp, trigger.data(), 6, 1), 1);
        ASSERT_EQ(cap.calls.size(), 3u);
        EXPECT_EQ(cap.calls[0], Cat({trigger, dummyHead, Zeros(32756)}));
        EXPECT_EQ(cap.calls[1], Cat({Zeros(11), dummyHead, Zeros(32751)}));
        EXPECT_EQ(cap.calls[2], Zeros(16));
    }
}

TEST(Spooler, NoDummyBlocksWithoutFlushFlagOrForOtherBytes)
{
    Bytes trigger = {0x1B, 0x28, 0x64, 0x01, 0x00, 0x00};
    Bytes other = {0x1B, 0x28, 0x64, 0x01, 0x00, 0x01};
    Capture cap;
    CTolvaSpooler sp(0, &Capture::Spool, &cap);
    EXPECT_EQ(SLSpoolerSendData(reinterpret_cast<char*>(trigger.data()), 6, 0, &sp), 1);
    EXPECT_TRUE(cap.calls.empty());  // buffered, no flush
    // Same prefix but a nonzero final byte: the flush flag sends the twelve buffered bytes and
    // nothing more.
    EXPECT_EQ(SLSpoolerSendData(reinterpret_cast<char*>(other.data()), 6, 1, &sp), 1);
    ASSERT_EQ(cap.calls.size(), 1u);
    EXPECT_EQ(cap.calls[0], Cat({trigger, other}));
    EXPECT_FALSE(sp.DummySent());
}

TEST(Spooler, FailingSpoolFunctionThrowsAndKeepsBufferedBytes)
{
    Capture cap;
    // Every spool call now fails and returns 0, which the spooler must treat as a failure.
    cap.failAt = 0;
    CTolvaSpooler sp(1, &Capture::Spool, &cap);
    sp.SendData("abcd", 4);
    EXPECT_EQ(ThrownText([&] { sp.Flush(); }), "Spooler Exception");
    // The failed flush keeps all four bytes buffered.
    EXPECT_EQ(sp.GetCount(), 4u);
    EXPECT_EQ(ThrownText([&] { sp.SendEscape(3); }), "Spooler Exception");
    EXPECT_EQ(ThrownText([&] { sp.SendHeader(0, 5); }), "Spooler Exception");
    // The C entry reports the same failure as 0 instead of throwing, yet efgh is still buffered,
    // as the final eight-byte packet (0x8008) shows.
    EXPECT_EQ(SLSpoolerSendData(const_cast<char*>("efgh"), 4, 1, &sp), 0);

    cap.failAt = SIZE_MAX;
    // With the spool function working again, one flush sends everything kept across the failures.
    sp.Flush();
    ASSERT_EQ(cap.calls.size(), 1u);
    EXPECT_EQ(cap.calls[0], (Bytes{0x08, 0x80, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
}

TEST(Spooler, FailureInTheDirectPathIsReported)
{
    Capture cap;
    cap.failAt = 2;  // block and first header succeed, the direct piece fails
    cap.result = -1; // a negative result is a failure too
    CTolvaSpooler sp(1, &Capture::Spool, &cap);
    Bytes in = Pattern(70000);
    // Calls 0 and 1 are the block and the bare header of the direct piece; call 2, the piece
    // itself, returns -1, so the IRAC entry returns 0.
    EXPECT_EQ(SLSpoolerSendDataIRAC(&sp, in.data(), 70000, 0), 0);
    EXPECT_EQ(cap.calls.size(), 2u);
    // A null spooler gives 0 rather than a crash.
    EXPECT_EQ(SLSpoolerSendDataIRAC(nullptr, in.data(), 1, 0), 0);
}

TEST(Spooler, NullSpoolFunctionOrDataIsAFailureNotACrash)
{
    // With no spool function, buffering still works but any flush must fail.
    CTolvaSpooler sp(0, nullptr, nullptr);
    sp.SendData("a", 1);
    EXPECT_EQ(ThrownText([&] { sp.Flush(); }), "Spooler Exception");
    EXPECT_EQ(ThrownText([&] { sp.SendData(nullptr, 3); }), "Illegal Parameter Exception");
    sp.SendData(nullptr, 0);  // nothing to do
}

#include "qzf_common.h"

TEST(Spooler, IracShapeFitsTheEngineSendSlot)
{
    Capture cap;
    CTolvaSpooler sp(0, &Capture::Spool, &cap);
    QZF_COMMON table{};
    // The assignment compiles only if SLSpoolerSendDataIRAC has the type of the Send slot, and
    // calling through the table checks the argument order.
    table.Send = &SLSpoolerSendDataIRAC;
    table.SendContext = &sp;
    unsigned char bytes[3] = {1, 2, 3};
    EXPECT_EQ(table.Send(table.SendContext, bytes, 3, 0), 1);
    sp.Flush();
    ASSERT_EQ(cap.calls.size(), 1u);
    EXPECT_EQ(cap.calls[0], (Bytes{1, 2, 3}));
}

TEST(Spooler, BoundariesOfTheDirectPath)
{
    {
        // Plain, 70000 bytes: block of 32767, direct 32767 (no header), 4466 stay.
        Capture cap;
        CTolvaSpooler sp(0, &Capture::Spool, &cap);
        const Bytes in = Pattern(70000);
        // Plain mode has no headers, so the direct piece is the bare 32767 bytes, and 70000 -
        // 65534 = 4466 stay buffered.
        sp.SendData(Chars(in), 70000);
        ASSERT_EQ(cap.calls.size(), 2u);
        EXPECT_EQ(cap.calls[0], Slice(in, 0, 32767));
        EXPECT_EQ(cap.calls[1], Slice(in, 32767, 65534));
        EXPECT_EQ(sp.GetCount(), 4466u);
    }
    {
        // Packet, exactly 32765 bytes: buffered; the flush header is 0xFFFD.
        Capture cap;
        CTolvaSpooler sp(1, &Capture::Spool, &cap);
        const Bytes in = Pattern(32765);
        // Like a full plain block, a full packet block waits; its flush header is 32765 | 0x8000.
        sp.SendData(Chars(in), 32765);
        EXPECT_TRUE(cap.calls.empty());
        sp.Flush();
        ASSERT_EQ(cap.calls.size(), 1u);
        EXPECT_EQ(cap.calls[0], Cat({{0xFD, 0xFF}, in}));
    }
    {
        // Packet, 1 buffered + 2 x 32765: block (1 + 32764), then the remaining
        // 32766 > 32765 takes one direct piece and leaves 1 byte.
        Capture cap;
        CTolvaSpooler sp(1, &Capture::Spool, &cap);
        const Bytes in = Pattern(65530);
        sp.SendData("Z", 1);
        // 1 + 65530 = 65531 bytes: the block takes Z plus 32764 input bytes, and the remaining
        // 32766 exceed a block, so 32765 go direct and 1 stays.
        sp.SendData(Chars(in), 65530);
        ASSERT_EQ(cap.calls.size(), 3u);
        EXPECT_EQ(cap.calls[0], Cat({{0xFD, 0x7F, 'Z'}, Slice(in, 0, 32764)}));
        EXPECT_EQ(cap.calls[1], (Bytes{0xFD, 0x7F}));
        EXPECT_EQ(cap.calls[2], Slice(in, 32764, 65529));
        EXPECT_EQ(sp.GetCount(), 1u);
    }
}

// Writes of every size 0-300 (each width of the inline copy and its edges),
// twice over, so that some cross a block end: the blocks and the flush carry
// exactly the bytes written, in order.
TEST(Spooler, WritesOfEverySmallSizeKeepEveryByte)
{
    for (int packet : {0, 1}) {
        Capture cap;
        CTolvaSpooler sp(packet, &Capture::Spool, &cap);
        const Bytes source = Pattern(300);
        Bytes written;
        for (int round = 0; round < 2; ++round) {
            for (unsigned n = 0; n <= 300; ++n) {
                // Takes the last n bytes of source, so each size starts at a different pattern
                // offset.
                const Bytes piece = Slice(source, 300 - n, 300);
                sp.SendData(Chars(piece), n);
                written.insert(written.end(), piece.begin(), piece.end());
            }
        }
        sp.Flush();
        Bytes sent;
        // Packet calls start with a two-byte header, stripped here so both modes compare against
        // the same written bytes.
        for (const Bytes& call : cap.calls) sent.insert(sent.end(), call.begin() + (packet ? 2 : 0), call.end());
        ASSERT_EQ(cap.calls.size(), 3u);  // 90600 bytes: two full blocks and the flush
        EXPECT_EQ(sent, written) << "packet " << packet;
    }
}
