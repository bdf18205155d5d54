/*
 * Parses an index text of CR LF lines into a table of print-mode records, then looks records up by
 * an eight-value key. Parsing uses one temporary Work block. It builds a line table, then splits
 * the header, the halftone names, the media names (continued across lines by a trailing "@") and
 * the colour and mono doc-type lists. Each record line before the second section line becomes a
 * JFKIndexRecord. Text fields are copied in, so the parser outlives the input text.
 * JFKSearchPrintMode returns the n-th match, and JFKCreateIndexInfo turns that record into the ids
 * of one mode.
 */
#include "halftone/resources/JFKIndexRes.h"

#include <climits>
#include <cstring>

#include "halftone/engine/JFKErrorInfo.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
// More than 15 digits after the first "//" make the text invalid.
constexpr int kMaxSectionDigits = 15;
// Nine digits keep a value at or below 999,999,999, which fits int32_t.
constexpr uint32_t kMaxNumberDigits = 9;

// A field of a split line: offset and length in its buffer, NUL-terminated
// there.
struct Field {
  uint32_t at;
  uint32_t len;
};

// A split line: the fields written into buf, NUL after each.
template <uint32_t Capacity, uint32_t MaxFields>
struct Split {
  // Fields are packed back to back, each followed by a NUL, so Name(i) is a C string; used is the
  // next free byte.
  char buf[Capacity];
  uint32_t used;
  // SplitLine checks count against MaxFields before each write.
  Field field[MaxFields + 1];
  uint32_t count;
  const char* Name(uint32_t i) const { return buf + field[i].at; }
};

using LineSplit = Split<kJFKIndexLineBuffer, kJFKIndexMaxFields>;
using DocSplit = Split<kJFKIndexLineBuffer, kJFKIndexMaxDocTypes>;
using MediaSplit = Split<kJFKIndexMediaBuffer, kJFKIndexMaxMedia>;

// Work buffers of one parse, one block of the memory manager.
struct Work {
  // Indexed by line number; lines is how many entries are filled.
  uint32_t lineStart[kJFKIndexMaxLineStarts];
  uint32_t lineLen[kJFKIndexMaxLineStarts];
  uint32_t lines;
  LineSplit header;
  LineSplit halftones;
  MediaSplit media;
  // A record's DocType is looked up in both lists, giving separate colour and mono indices.
  DocSplit colorDocs;
  DocSplit monoDocs;
  LineSplit record;
};

// Through Report, kTooMany also records an error code; kMalformed only fails.
enum class Outcome { kOk, kMalformed, kTooMany };

// Builds the line table: lines end with CR LF; a lone CR or LF makes the
// text invalid. The text ends at a NUL byte or at its size.
bool BuildLines(const char* t, uint32_t size, Work& w) {
  w.lines = 1;
  w.lineStart[0] = 0;
  uint32_t i = 0;
  for (; i < size && t[i] != '\0'; ++i) {
    if (t[i] == '\n') return false;
    if (t[i] != '\r') continue;
    // A CR at the end of the text, or one not followed by LF, fails without an error code.
    if (i + 1 >= size || t[i + 1] != '\n') return false;
    w.lineLen[w.lines - 1] = i - w.lineStart[w.lines - 1];
    if (w.lines == kJFKIndexMaxLineStarts) {
      JFKSetErrorInfo(kJFKIndexErrLines);
      return false;
    }
    w.lineStart[w.lines++] = i + 2;
    // Steps over the LF so the loop resumes after the pair.
    ++i;
  }
  // The last line has no CR LF; it runs up to the NUL or to size.
  w.lineLen[w.lines - 1] = i - w.lineStart[w.lines - 1];
  return true;
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

bool IsSection(const char* t, const Work& w, uint32_t line) {
  const char* p = t + w.lineStart[line];
  uint32_t n = w.lineLen[line];
  while (n > 0 && Blank(*p)) ++p, --n;
  // A section line is one whose first non-blank characters are "//".
  return n >= 2 && p[0] == '/' && p[1] == '/';
}

// Splits line into s (appending to what it holds): the line and its CR LF
// must fit one line buffer; a last field with a glued "@" is split into
// the field and a separate "@".
template <uint32_t Capacity, uint32_t MaxFields>
Outcome SplitLine(const char* t, const Work& w, uint32_t line, Split<Capacity, MaxFields>& s) {
  const char* p = t + w.lineStart[line];
  const uint32_t n = w.lineLen[line];
  // Computed in 64 bits so that a length near 2^32 cannot wrap the test.
  if (uint64_t{n} + 2 > kJFKIndexLineBuffer) return Outcome::kMalformed;
  uint32_t i = 0;
  while (i < n) {
    while (i < n && Blank(p[i])) ++i;
    if (i == n) break;
    uint32_t len = 0;
    while (i + len < n && !Blank(p[i + len])) ++len;
    // Only a final field longer than one character is split. Example: "a b c@" gives "a", "b", "c"
    // and "@", while a lone "@" stays one field.
    const bool glued = i + len == n && len > 1 && p[i + len - 1] == '@';
    const uint32_t parts = glued ? 2 : 1;
    if (s.count + parts > MaxFields) return Outcome::kTooMany;
    // Room for the field(s) and their NULs.
    if (uint64_t{s.used} + len + parts > Capacity) return Outcome::kMalformed;
    const uint32_t first = glued ? len - 1 : len;
    s.field[s.count++] = {s.used, first};
    std::memcpy(s.buf + s.used, p + i, first);
    s.used += first;
    s.buf[s.used++] = '\0';
    if (glued) {
      s.field[s.count++] = {s.used, 1};
      s.buf[s.used++] = '@';
      s.buf[s.used++] = '\0';
    }
    i += len;
  }
  return Outcome::kOk;
}

bool Report(Outcome o, uint32_t code) {
  if (o == Outcome::kTooMany) JFKSetErrorInfo(code);
  return o == Outcome::kOk;
}

// Plain decimal digits, at most nine; anything else -1.
int32_t Number(const char* s, uint32_t len) {
  if (len == 0 || len > kMaxNumberDigits) return -1;
  int32_t v = 0;
  for (uint32_t i = 0; i < len; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    // At most nine digits, so v cannot overflow.
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

// Returns the first match's index counted from `from`, or -1 when there is none.
template <uint32_t C, uint32_t M>
int32_t Position(const Split<C, M>& s, const char* name, JFKStrcmpFunc cmp, uint32_t from = 0) {
  for (uint32_t i = from; i < s.count; ++i)
    if (cmp(s.Name(i), name) == 0) return static_cast<int32_t>(i - from);
  return -1;
}

// Media codes: a leading number B >= 1 numbers the names after it from B.
int32_t MediaCode(const MediaSplit& m, const char* name, JFKStrcmpFunc cmp) {
  // Example: with "3 plain photo", plain is 3 and photo is 4. Without a leading number of at least
  // 1, the code is the zero-based position in the whole list.
  const int32_t base = m.count > 0 ? Number(m.Name(0), m.field[0].len) : -1;
  if (base >= 1) {
    const int32_t pos = Position(m, name, cmp, 1);
    return pos < 0 ? -1 : base + pos;
  }
  return Position(m, name, cmp);
}

enum Column {
  kCmmId, kInkId, kCSmbId, kMSmbId, kSmbId, kBSmbId, kUbecDither, kUbecVinfo, kInkSet, kMicro, kHalftone,
  kMedia, kHRes, kVRes, kDocType, kSubType, kOutBit, kCDbG0, kCDbG255, kMDbg0, kMDbg255, kColumnCount
};
// Listed in Column order, so kColumnNames[c] is the header name of column c.
constexpr const char* kColumnNames[kColumnCount] = {
    "CMM-ID", "INK-ID",   "cSMB-ID", "mSMB-ID", "SMB-ID", "bSMB-ID", "ubec_dither",
    "ubec_vinfo", "ink_set", "Micro", "Halftone", "media", "H-RES", "V-RES",
    "DocType", "subType", "OUT_BIT", "cDbG0", "cDbG255", "mDbg0", "mDbg255"};

void CopyText(char (&dst)[32], const char* src, uint32_t len) {
  std::memset(dst, 0, sizeof dst);
  // Text is only copied when len is under 32, so the result stays NUL-terminated. Longer text
  // leaves all 32 bytes zero.
  if (len < sizeof dst) std::memcpy(dst, src, len);
}

void FillRecord(const Work& w, const int32_t (&col)[kColumnCount], JFKStrcmpFunc cmp, JFKIndexRecord& r) {
  const LineSplit& s = w.record;
  // False when the header lacks the column or the record has fewer fields than its position.
  auto has = [&](Column c) { return col[c] >= 0 && static_cast<uint32_t>(col[c]) < s.count; };
  auto text = [&](Column c) { return has(c) ? s.Name(static_cast<uint32_t>(col[c])) : nullptr; };
  auto num = [&](Column c) { return has(c) ? Number(text(c), s.field[col[c]].len) : -1; };
  // Listed in Column order from kCmmId to kUbecVinfo, so c also indexes this array.
  int32_t* const numbers[] = {&r.cmmId, &r.inkId, &r.cSmbId, &r.mSmbId, &r.smbId, &r.bSmbId, &r.ubecDither,
                              &r.ubecVinfo};
  for (int c = kCmmId; c <= kUbecVinfo; ++c) *numbers[c] = num(static_cast<Column>(c));
  CopyText(r.inkSet, has(kInkSet) ? text(kInkSet) : "", has(kInkSet) ? s.field[col[kInkSet]].len : 0);
  CopyText(r.micro, has(kMicro) ? text(kMicro) : "", has(kMicro) ? s.field[col[kMicro]].len : 0);
  r.halftone = has(kHalftone) ? Position(w.halftones, text(kHalftone), cmp) : -1;
  r.media = has(kMedia) ? MediaCode(w.media, text(kMedia), cmp) : -1;
  r.hRes = num(kHRes);
  r.vRes = num(kVRes);
  r.docTypeColor = has(kDocType) ? Position(w.colorDocs, text(kDocType), cmp) : -1;
  r.docTypeMono = has(kDocType) ? Position(w.monoDocs, text(kDocType), cmp) : -1;
  r.subType = num(kSubType);
  r.outBit = num(kOutBit);
  r.cDbG0 = num(kCDbG0);
  r.cDbG255 = num(kCDbG255);
  r.mDbg0 = num(kMDbg0);
  r.mDbg255 = num(kMDbg255);
}

// Parses the text with the work buffers; null on any malformed layout.
JFKIndexResParser* Parse(const char* t, uint32_t size, Work& w, JFKMemMgr* mem, JFKStrcmpFunc cmp) {
  if (!BuildLines(t, size, w)) return nullptr;
  uint32_t s1 = 0;
  while (s1 < w.lines && !IsSection(t, w, s1)) ++s1;
  if (s1 == w.lines) return nullptr;
  // Digits right after "//" are a number nobody reads; 16 or more are refused.
  const char* sec = t + w.lineStart[s1];
  while (Blank(*sec)) ++sec;
  const char* end = t + w.lineStart[s1] + w.lineLen[s1];
  int digits = 0;
  for (const char* d = sec + 2; d < end && *d >= '0' && *d <= '9'; ++d) ++digits;
  if (digits > kMaxSectionDigits) return nullptr;

  // The line after the section line is skipped, and the header is the one after it.
  const uint32_t headerLine = s1 + 2;
  uint32_t s2 = headerLine + 1;
  while (s2 < w.lines && !IsSection(t, w, s2)) ++s2;
  // Needs a header before the second section line and at least one line after it.
  if (s2 + 1 >= w.lines || headerLine >= s2) return nullptr;
  if (!Report(SplitLine(t, w, headerLine, w.header), kJFKIndexErrFields)) return nullptr;

  uint32_t line = s2 + 1;
  if (!Report(SplitLine(t, w, line++, w.halftones), kJFKIndexErrFields)) return nullptr;
  // The media names may span several lines. Each line ending in "@" pulls in the next line,
  // appended to the same split, and the text must not end inside this chain.
  for (;;) {
    if (line >= w.lines) return nullptr;
    if (!Report(SplitLine(t, w, line++, w.media), kJFKIndexErrMedia)) return nullptr;
    const bool more = w.media.count > 0 && std::strcmp(w.media.Name(w.media.count - 1), "@") == 0;
    if (!more) break;
    --w.media.count;  // the "@" is no name and takes no room
    // Removes the "@" and its NUL.
    w.media.used -= 2;
  }
  // Two lines are needed here: the colour doc types, then the mono doc types.
  if (line + 1 >= w.lines) return nullptr;
  if (!Report(SplitLine(t, w, line, w.colorDocs), kJFKIndexErrDocTypes)) return nullptr;
  if (!Report(SplitLine(t, w, line + 1, w.monoDocs), kJFKIndexErrDocTypes)) return nullptr;

  int32_t col[kColumnCount];
  // A column missing from the header gets -1, so its record values come out as -1 or empty text.
  for (int c = 0; c < kColumnCount; ++c) col[c] = Position(w.header, kColumnNames[c], cmp);

  auto* parser = static_cast<JFKIndexResParser*>(JFKAllocMem(mem, sizeof(JFKIndexResParser)));
  if (parser == nullptr) return nullptr;
  // An upper bound, since empty lines are skipped below.
  const uint32_t maxRecords = s2 - headerLine - 1;
  if (maxRecords > 0) {
    parser->records = static_cast<JFKIndexRecord*>(JFKAllocMem(mem, maxRecords * sizeof(JFKIndexRecord)));
    if (parser->records == nullptr) {
      JFKFreeMem(mem, parser);
      return nullptr;
    }
  }
  for (uint32_t l = headerLine + 1; l < s2; ++l) {
    w.record.used = w.record.count = 0;
    if (!Report(SplitLine(t, w, l, w.record), kJFKIndexErrFields)) {
      JFKFreeMem(mem, parser->records);
      JFKFreeMem(mem, parser);
      return nullptr;
    }
    if (w.record.count == 0) continue;  // an empty line holds no mode
    FillRecord(w, col, cmp, parser->records[parser->count++]);
  }
  return parser;
}

// key[0] chooses the colour doc-type index when nonzero and the mono index when zero. key[1..7]
// must equal media, doc type, subType, halftone, hRes, vRes and outBit.
bool Matches(const JFKIndexRecord& r, const uint32_t key[8]) {
  const int32_t doc = key[0] != 0 ? r.docTypeColor : r.docTypeMono;
  // A -1 field compares as 0xFFFFFFFF, so it only matches a key of ~0. Slot 0 is never compared.
  const int32_t fields[8] = {0, r.media, doc, r.subType, r.halftone, r.hRes, r.vRes, r.outBit};
  for (int i = 1; i < 8; ++i)
    if (static_cast<uint32_t>(fields[i]) != key[i]) return false;
  return true;
}

// The "ink_set" text's value as atoi reads it, or none when the digits do
// not fit an int.
uint32_t BlackInkCode(const char* text, JFKAtoiFunc atoiFn) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    // Stops once the value exceeds INT_MAX+1, which is still allowed for a negative value.
    if (v > int64_t{INT_MAX} + 1) return kNone;
  }
  if (!negative && v > INT_MAX) return kNone;
  // Example: "2147483648" gives kNone, while "-2147483648" reaches atoiFn.
  return static_cast<uint32_t>(atoiFn(text));
}

}  // namespace

JFKIndexResParser* JFKCreateIndexResParser(const void* text, uint32_t size, JFKMemMgr* mem, JFKStrcmpFunc strcmpFn,
                                           JFKStrcpyFunc strcpyFn, JFKAtoiFunc atoiFn, JFKStrlenFunc strlenFn) {
  if (text == nullptr || strcmpFn == nullptr || strcpyFn == nullptr || atoiFn == nullptr || strlenFn == nullptr)
    return nullptr;
  // One Work block is used per call and freed right after parsing, since records hold copies and
  // keep no pointers into it.
  auto* w = static_cast<Work*>(JFKAllocMem(mem, sizeof(Work)));
  if (w == nullptr) return nullptr;
  JFKIndexResParser* parser = Parse(static_cast<const char*>(text), size, *w, mem, strcmpFn);
  JFKFreeMem(mem, w);
  return parser;
}

uint32_t JFKDeleteIndexResParser(JFKIndexResParser* parser, JFKMemMgr* mem) {
  if (parser == nullptr) return kJFKIndexErrNull;
  // The records are freed first; the parser is freed only when that succeeds.
  const uint32_t rc = JFKFreeMem(mem, parser->records);
  return rc != 0 ? rc : JFKFreeMem(mem, parser);
}

uint32_t JFKCountMatchedMode(const JFKIndexResParser* parser, const uint32_t key[8]) {
  if (parser == nullptr || key == nullptr) return 0;
  uint32_t n = 0;
  for (uint32_t i = 0; i < parser->count; ++i)
    if (Matches(parser->records[i], key)) ++n;
  return n;
}

uint32_t JFKGetMatchedPrintMode(const JFKIndexResParser* parser, const uint32_t key[8]) {
  return JFKCountMatchedMode(parser, key);
}

// n counts from 1: with n = 2, the second matching record in file order is returned.
const JFKIndexRecord* JFKSearchPrintMode(const JFKIndexResParser* parser, const uint32_t key[8], uint32_t n) {
  if (parser == nullptr || key == nullptr || n == 0) return nullptr;
  for (uint32_t i = 0; i < parser->count; ++i)
    if (Matches(parser->records[i], key) && --n == 0) return &parser->records[i];
  return nullptr;
}

JFKIndexInfo* JFKCreateIndexInfo(const JFKIndexResParser* parser, const uint32_t key[8], uint32_t n,
                                 JFKMemMgr* mem, JFKStrcpyFunc strcpyFn, JFKAtoiFunc atoiFn) {
  const JFKIndexRecord* r = JFKSearchPrintMode(parser, key, n);
  if (r == nullptr || strcpyFn == nullptr || atoiFn == nullptr) return nullptr;
  auto* info = static_cast<JFKIndexInfo*>(JFKAllocMem(mem, sizeof(JFKIndexInfo)));
  if (info == nullptr) return nullptr;
  // Uses the same key[0] convention as Matches.
  const bool mono = key[0] == 0;
  info->lutId = static_cast<uint32_t>(r->cmmId);
  info->rateId = static_cast<uint32_t>(r->inkId);
  // A positive SMB-ID takes precedence; otherwise mSMB-ID is used for mono and cSMB-ID for colour.
  info->smlId = static_cast<uint32_t>(r->smbId > 0 ? r->smbId : mono ? r->mSmbId : r->cSmbId);
  info->sml2Id = r->bSmbId > 0 ? static_cast<uint32_t>(r->bSmbId) : kNone;
  info->switchId = static_cast<uint32_t>(r->ubecDither);
  info->offsetId = static_cast<uint32_t>(r->ubecVinfo);
  strcpyFn(info->inkSet, r->inkSet);
  strcpyFn(info->micro, r->micro);
  // Read from the copied inkSet, after strcpyFn has filled it.
  info->blackInkCode = BlackInkCode(info->inkSet, atoiFn);
  info->dblGamma0 = static_cast<uint32_t>(mono ? r->mDbg0 : r->cDbG0);
  info->dblGamma255 = static_cast<uint32_t>(mono ? r->mDbg255 : r->cDbG255);
  return info;
}

uint32_t JFKDeleteIndexInfo(JFKIndexInfo* info, JFKMemMgr* mem) {
  if (info == nullptr) return kJFKIndexInfoErrNull;
  return JFKFreeMem(mem, info);
}

// Types 1 and 2 give 1, types 3 to 7 give 0, and any other type gives ~0.
uint32_t JFKCheckSwitchResource(uint32_t type) {
  if (type == 1 || type == 2) return 1;
  if (type >= 3 && type <= 7) return 0;
  return kNone;
}
