// A job for the sequencer tests: job structure, print-mode values with every
// link value absent, media options, and a packet-mode spooler whose output is
// decoded back into marker-bracketed command lists.
//
// Streams are compared as text: markers as "[9]", bytes as upper-case hex
// pairs. Expected streams are written as lists of items, each a marker M(n)
// or a command in the notation of support/Hex.h.
#ifndef QZ_TEST_SEQUENCER_FIXTURE_H
#define QZ_TEST_SEQUENCER_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "command/MWCmd_ZRAS2.h"
#include "support/Hex.h"
#include "JobStream.h"

namespace seqtest {

using Bytes = std::vector<uint8_t>;

// Records every spool-function call.
struct Capture {
    std::vector<Bytes> calls;
    static int Spool(void* ctx, const void* buf, unsigned len)
    {
        auto* self = static_cast<Capture*>(ctx);
        const auto* b = static_cast<const uint8_t*>(buf);
        self->calls.emplace_back(b, b + len);
        return static_cast<int>(len);
    }
};

// Text of a stream: markers as "[n]", the data between them as hex pairs.
class StreamText {
public:
    void Marker(unsigned code)
    {
        FlushData();
        Separate();
        m_out += '[' + std::to_string(code) + ']';
    }
    void Data(const Bytes& b) { m_data.insert(m_data.end(), b.begin(), b.end()); }
    std::string Str()
    {
        FlushData();
        return m_out;
    }

private:
    void Separate()
    {
        if (!m_out.empty()) m_out += ' ';
    }
    void FlushData()
    {
        if (m_data.empty()) return;
        Separate();
        m_out += qztest::ToHex(m_data);
        m_data.clear();
    }
    std::string m_out;
    Bytes m_data;
};

// Decodes the packet stream (support/JobStream.h) into marker-bracketed text.
inline std::string Decode(const Capture& cap)
{
    std::vector<jobstream::PacketPiece> pieces;
    std::string error;
    EXPECT_TRUE(jobstream::DecodePackets(cap.calls, &pieces, &error)) << error;
    StreamText text;
    for (const jobstream::PacketPiece& p : pieces) {
        if (p.marker >= 0) text.Marker(static_cast<unsigned>(p.marker));
        else text.Data(p.data);
    }
    return text.Str();
}

struct M {
    uint16_t code;
};
// One expected entry: a marker or the bytes of a command.
struct Item {
    Item(M m) : marker(m.code) {}
    Item(const std::string& hex) : bytes(qztest::Hex(hex)) {}
    Item(const char* hex) : bytes(qztest::Hex(hex)) {}
    Item(Bytes b) : bytes(std::move(b)) {}
    int marker = -1;
    Bytes bytes;
};

inline std::string Expect(const std::vector<Item>& items)
{
    StreamText text;
    for (const Item& it : items) {
        if (it.marker >= 0) text.Marker(static_cast<unsigned>(it.marker));
        else text.Data(it.bytes);
    }
    return text.Str();
}

inline Bytes Rep(uint8_t v, std::size_t n) { return Bytes(n, v); }
inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Frequent commands.
inline const std::string kStartRemote = "1B 28 52 08 00 00 \"REMOTE1\"";
inline const std::string kEndRemote = "1B 00 00 00";
inline const std::string kReset = "1B 40";
inline const std::string kGraphics = "1B 28 47 01 00 01";
inline const std::string kD4Off = "00 00 00 1B 01 \"@VQZ 1284.4\" 0A \"@VQZ\" 20 20 20 20 20 0A";
inline const std::string kPM = "\"PM\" 02 00 00 00";
inline const std::string kFF = "0C";
inline const std::string kLF = "0A";

// One job. Defaults: 360 dpi source, 720 dpi printer (factors 20), paper
// 3000 x 4000 source lines, print area height 3800, top margin 100, cut
// sheets, older command set, no flags, every print-mode value absent.
struct Job {
    tagPRTSTRUCT3_12 prt{};
    tagPRTINFOSTRUCT info{};
    tagPRTCMDINFO& cmd = info.stCmd;
    tagMEDIAOPT_8 mediaRec{};
    CMediaOpt media;
    tagCUTCMD cut{};
    tagTRIMINFO trim{};
    tagJOBDATA_6 jobData{};
    std::list<std::string> texts;  // host texts the job data points into
    std::list<Bytes> blobs;
    tagMWPAGERESULT page{};  // copied into a sequencer by the tests that end pages
    tagMWPAGERESULT& PageResult() { return page; }
    bool withMedia = false, withCut = false, withTrim = false, withJob = false;
    Capture cap;
    // One spooler per sequencer made, all writing into cap.
    std::vector<std::unique_ptr<CTolvaSpooler>> spoolers;

    Job()
    {
        prt.version = 12;
        prt.prt_format = 1;
        prt.src_resolution = {360, 360};
        prt.prt_resolution = {720, 720};
        prt.src_paper_size = {3000, 4000};
        prt.src_print_area = {2900, 3800};
        prt.src_print_area_ex = {3000, 4000};
        prt.src_margin = {50, 100};
        prt.bin_ID = BIN_ID_CUT_SHEET;
        prt.num_copy = 1;
        prt.ex_option = EX_OPTION_DM;

        // Link values absent, flags clear, lists empty.
        std::memset(&info, 0xFF, sizeof info);
        std::memset(info.ulMwFlag, 0, sizeof info.ulMwFlag);
        std::memset(info.ulExFlag, 0, sizeof info.ulExFlag);
        std::memset(info.ulEx2Flag, 0, sizeof info.ulEx2Flag);
        info.lNumPlane = 4;
        info.ulConstOne = 1;
        info.ulFlagA = 0;
        info.ulLink10005 = 0;
        info.ulLink11022 = 0;
        info.ulModeFeature = 0;
        info.usLink11001 = 0;    // remote word
        info.usLink11002_3 = 0;  // remote-command word
        info.ulCustomCount = 0;
        info.lExtraLength = 0;
        info.lPageExtraLength = 0;
        info.sDotScale = 1;
        info.stList12200.ulCount = 0;
        info.stList12250.ulCount = 0;
        info.stRemoteList.ulCount = 0;
        cmd.ulTopMarginMinSwitch = 0;

        mediaRec.version = 8;
    }

    void Remote(uint16_t w) { info.usLink11001 = w; }
    void RemoteCmd(uint16_t w) { info.usLink11002_3 = w; }
    void Mech(uint32_t w) { info.ulModeFeature = w; }
    void Flag(PrtExFlag f) { info.ulExFlag[f] = 1; }
    // Sets a media option: field bit and value.
    template <typename T>
    void Option(uint32_t bit, T tagMEDIAOPT_8::*field, T value)
    {
        withMedia = true;
        mediaRec.field |= bit;
        mediaRec.*field = value;
    }
    static void Add(tagLINKSETTINGLIST& list, uint16_t code, uint16_t value)
    {
        if (list.ulCount < std::size(list.st)) list.st[list.ulCount++] = {code, value};
    }

    template <typename T>
    std::unique_ptr<T> Make()
    {
        return MakeOn<T>(AddSpooler());
    }

    // A further packet-mode spooler writing into cap.
    CTolvaSpooler* AddSpooler()
    {
        spoolers.push_back(std::make_unique<CTolvaSpooler>(1, &Capture::Spool, &cap));
        return spoolers.back().get();
    }

    // A sequencer on the given spooler; `extra` follows the seven common
    // arguments (the page-image objects of the page-image sequencers).
    template <typename T, typename... Extra>
    std::unique_ptr<T> MakeOn(CTolvaSpooler* spooler, Extra... extra)
    {
        media.Init(withMedia ? &mediaRec : nullptr);
        return std::make_unique<T>(&prt, &info, spooler, &media, withCut ? &cut : nullptr,
                                   withTrim ? &trim : nullptr, withJob ? &jobData : nullptr, extra...);
    }

    // Everything spooled so far, flushed and decoded.
    std::string Out()
    {
        for (auto& sp : spoolers) sp->Flush();
        std::string s = Decode(cap);
        cap.calls.clear();
        return s;
    }
};

}  // namespace seqtest

#endif
