// The RDM decoder core. Even first byte: untrusted code bits; the next bytes
// give the decoded length and how large the output is against it, the rest
// are the bits. The output holds exactly its capacity, so a write past it is
// reported; the result must agree with what was produced. Odd first byte:
// the rest of the input, coded by the test encoder (matches on or off), must
// decode to itself. Both decoders (the scalar reference and the fast one) run
// every input and must agree on status, bytes and the model they leave.
#include <cstring>
#include <memory>

#include "FuzzTarget.h"
#include "codec/rdm/RdmDecoder.h"
#include "support/RdmEncoder.h"

namespace {

constexpr uint32_t kMaxLength = 1u << 20;

uint64_t Capacity(uint8_t choice, uint64_t length)
{
    switch (choice % 4) {
    case 0: return length;
    case 1: return length / 2;
    case 2: return length + 16;
    default: return choice / 4;  // 0..63 bytes
    }
}

// Runs both decoders; checks that they agree and returns the reference's result.
RdmResult DecodeBoth(const FuzzBytes& bits, uint8_t* out, uint64_t capacity, uint64_t length)
{
    static RdmCodeModel model;
    static RdmCodeModel fastModel;
    const RdmResult r = RDM_DecodeScalar(model, bits.data(), bits.size(), out, capacity, length);
    std::unique_ptr<uint8_t[]> fastOut(new uint8_t[capacity]);
    if (capacity > 0) std::memcpy(fastOut.get(), out, capacity);
    // The fast decoder writes over the reference's bytes: where it stops early
    // or writes differently, the buffers part.
    const RdmResult f = RDM_DecodeFast(fastModel, bits.data(), bits.size(), fastOut.get(), capacity, length);
    FuzzCheck(f.status == r.status && f.produced == r.produced, "both decoders stop alike");
    FuzzCheck(capacity == 0 || std::memcmp(fastOut.get(), out, capacity) == 0, "both decoders write the same bytes");
    FuzzCheck(std::memcmp(&fastModel, &model, sizeof model) == 0, "both decoders leave the same model");
    return r;
}

void Decode(FuzzInput& in)
{
    const uint64_t length = in.U32() % (kMaxLength + 1);
    const uint64_t capacity = Capacity(in.U8(), length);
    const FuzzBytes bits = in.Take(in.Left());
    std::unique_ptr<uint8_t[]> out(new uint8_t[capacity]());
    const RdmResult r = DecodeBoth(bits, out.get(), capacity, length);
    FuzzCheck(r.produced <= capacity && r.produced <= length, "output stays inside its capacity and length");
    FuzzCheck((r.status == RdmStatus::Ok) == (r.produced == length), "Ok exactly when the length was produced");
}

void RoundTrip(FuzzInput& in)
{
    const bool matches = in.U8() & 1;
    const FuzzBytes data = in.Take(in.Left());
    const FuzzBytes bits = qztest::RdmEncodeBits(data, nullptr, matches);
    FuzzCheck(data.size() <= RDM_MaxDecodedLength(bits.size()), "coded data stays inside the decoded-length bound");
    FuzzBytes out(data.size());
    const RdmResult r = DecodeBoth(bits, out.data(), out.size(), out.size());
    FuzzCheck(r.status == RdmStatus::Ok && out == data, "coded data decodes to itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzEitherPath(data, size, Decode, RoundTrip);
}

std::vector<FuzzBytes> FuzzSeeds()
{
    std::vector<FuzzBytes> data;
    data.push_back({'a', 'b', 'c'});
    FuzzBytes text;
    for (int i = 0; i < 400; ++i) text.push_back(static_cast<uint8_t>("the quick brown fox "[i % 20]));
    data.push_back(text);
    // Enough symbols for several code rebuilds, with long and overlapping matches.
    FuzzBytes mixed;
    uint32_t x = 1;
    for (int i = 0; i < 12000; ++i) {
        x = x * 1103515245u + 12345u;
        mixed.push_back(static_cast<uint8_t>(i % 1000 < 300 ? x >> 24 : (i % 1000 < 600 ? 0 : i % 17)));
    }
    data.push_back(mixed);
    std::vector<FuzzBytes> seeds;
    for (const FuzzBytes& d : data) {
        FuzzBytes seed = {0};
        PutU32(seed, static_cast<uint32_t>(d.size()));
        PutU8(seed, 0);
        PutBytes(seed, qztest::RdmEncodeBits(d));
        seeds.push_back(seed);
    }
    // Literals only, and a stream that ends with the end symbol.
    FuzzBytes seed = {0};
    PutU32(seed, static_cast<uint32_t>(text.size()));
    PutU8(seed, 2);
    PutBytes(seed, qztest::RdmEncodeBits(text, nullptr, false));
    seeds.push_back(seed);
    qztest::RdmSymbolWriter w;
    w.Literal('x');
    w.Match(1, 10);
    w.End();
    seed = {0};
    PutU32(seed, 40);
    PutU8(seed, 0);
    PutBytes(seed, w.Finish());
    seeds.push_back(seed);
    // Round trips of text, with and without matches.
    for (uint8_t matches : {0, 1}) {
        seed = {1, matches};
        PutBytes(seed, text);
        seeds.push_back(seed);
    }
    return seeds;
}
