#include "PageImageDecode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "JpegObject.h"
#include "PageImageStream.h"
#include "Rhv2Runs.h"

namespace pageimage {

namespace {

using Bytes = std::vector<uint8_t>;
using Fields = std::map<char, uint32_t>;
// A command's data as the parsed job holds it.
using Chunk = decltype(jobstream::JobItem::data);

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// An image object of a page: its rectangle and its chunks, where the job's
// items hold them (nothing copied).
struct Object {
    uint32_t x = 0, y = 0, w = 0, h = 0;
    std::vector<const Chunk*> chunks;
    bool proceeded = false, closed = false;
};

std::string At(const Object& o) { return "object at (" + std::to_string(o.x) + ", " + std::to_string(o.y) + ")"; }

// The page-image commands this reader places (the quality and screen-table
// commands carry nothing of the page's image).
bool Placed(const std::string& name)
{
    return name == "make" || name == "proc" || name == "endp" || name == "term" || name == "mkim" || name == "dsnd";
}

// A command's fields; the stream byte it starts at said when they are bad.
bool FieldsOf(const jobstream::JobItem& it, Fields* fields, std::string* error)
{
    if (jobstream::ParsePageImageFields(it.name, it.params.data(), it.params.size(), fields, error)) return true;
    *error += " (stream byte " + std::to_string(it.offset) + ")";
    return false;
}

// The rows of one object into the sink, at the object's place.
struct PlacedRows : RowSink {
    const Object& o;
    PageImageSink& sink;
    PlacedRows(const Object& object, PageImageSink& s) : o(object), sink(s) {}
    bool Row(uint32_t y, const uint8_t* samples, int channels, std::string* error) override
    {
        return sink.ObjectRow(o.x, o.y + y, o.w, samples, channels, error);
    }
};

bool DecodeJpeg(const Object& o, PageImageSink& sink, std::string* encoding, std::string* error)
{
    PlacedRows rows(o, sink);
    if (o.chunks.size() == 1)
        return DecodeJpegObject(o.chunks[0]->data(), o.chunks[0]->size(), o.w, o.h, rows, encoding, error);
    Bytes joined;
    size_t size = 0;
    for (const Chunk* c : o.chunks) size += c->size();
    joined.reserve(size);
    for (const Chunk* c : o.chunks) joined.insert(joined.end(), c->begin(), c->end());
    return DecodeJpegObject(joined.data(), joined.size(), o.w, o.h, rows, encoding, error);
}

// The working rows of an RHV2 object's strips, as runs (Rhv2Runs.h): per
// component the row being read and the row above (zero before a strip's
// first row), a scratch row, and the row of pixel runs handed on. The codec
// decodes a row narrower than 3 pixels at 3, the extra samples its own.
class Rhv2Rows {
public:
    static constexpr uint32_t kMinWidth = 3;

    explicit Rhv2Rows(uint32_t width) : width_(width), coded_(std::max(width, kMinWidth)), zeros_{{coded_, 0}} {}

    // One strip's stream: header, row-length table and coded rows fill it
    // exactly; its rows go to the sink from row `top` of the object.
    bool Strip(const Chunk& s, const Object& o, uint32_t top, PageImageSink& sink, uint32_t* rows, std::string* error)
    {
        if (s.size() < 8 || s[0] != 0xFF || s[1] != 0x00) {
            *error = "no RHV2 header";
            return false;
        }
        const uint32_t components = s[2];
        if (!(components == 1 && s[3] == 0) && !(components == 3 && s[3] == 1)) {
            *error = "RHV2 strip of " + std::to_string(components) + " components has no RGB form";
            return false;
        }
        *rows = Be32(&s[4]);
        const uint64_t table = uint64_t{*rows} * components * 4;
        if (*rows == 0 || *rows > 8 || s.size() - 8 < table) {
            *error = "RHV2 strip of " + std::to_string(*rows) + " rows";
            return false;
        }
        if (uint64_t{top} + *rows > o.h) {
            *error = "RHV2 strips of more rows than the object's " + std::to_string(o.h);
            return false;
        }
        uint64_t coded = 8 + table;
        for (uint64_t i = 0; i < table; i += 4) coded += Be32(&s[8 + i]);
        if (coded != s.size()) {
            *error = "RHV2 strip of " + std::to_string(s.size()) + " bytes codes " + std::to_string(coded);
            return false;
        }
        rhv2::CoderState state[3] = {rhv2::kInitialState, rhv2::kInitialState, rhv2::kInitialState};
        const uint8_t* data = &s[8 + table];
        for (uint32_t r = 0; r < *rows; ++r) {
            std::array<SampleRuns, 3>& current = rows_[(r + 1) & 1];
            const std::array<SampleRuns, 3>& above = rows_[r & 1];
            for (uint32_t c = 0; c < components; ++c) {
                const uint32_t length = Be32(&s[8 + (size_t{r} * components + c) * 4]);
                const RunContext context{r > 0 ? &above[c] : &zeros_, coded_, true, r > 0};
                if (!Component(data, length, context, &state[c], &current[c], error)) {
                    *error = "RHV2 row " + std::to_string(top + r) + ": " + *error;
                    return false;
                }
                data += length;
            }
            Join(current, components);
            if (!sink.ObjectRuns(o.x, o.y + top + r, o.w, pixels_.data(), pixels_.size(),
                                 static_cast<int>(components), error))
                return false;
        }
        return true;
    }

private:
    // One component-row: raw samples behind the raw marker, exactly a row of
    // them, or the row's code, every byte of it needed (the code is padded
    // to a byte only: a row that decodes without its last byte carries more
    // than its samples).
    bool Component(const uint8_t* in, uint32_t length, const RunContext& context, rhv2::CoderState* state,
                   SampleRuns* row, std::string* error)
    {
        constexpr uint8_t kRawMarker = 0x7F;
        if (length > 0 && in[0] == kRawMarker) {
            if (length != uint64_t{coded_} + 1) {
                *error = "a raw row of " + std::to_string(length - 1) + " samples where " + std::to_string(coded_) +
                         " belong";
                return false;
            }
            row->clear();
            for (uint32_t i = 1; i < length; ++i) AppendRun(row, 1, in[i]);
            return true;
        }
        if (length > 0) {
            rhv2::CoderState trial = *state;
            if (DecodeRowRuns(in, length - 1, context, trial, &scratch_)) {
                *error = "a coded row of " + std::to_string(length) + " bytes whose samples take fewer";
                return false;
            }
        }
        if (!DecodeRowRuns(in, length, context, *state, row)) {
            *error = "the RHV2 decoder refused it";
            return false;
        }
        return true;
    }

    // The components' runs of a row joined into runs of pixels, cut to the
    // object's width: a run ends wherever one component's does.
    void Join(const std::array<SampleRuns, 3>& row, uint32_t components)
    {
        pixels_.clear();
        const SampleRun* at[3] = {row[0].data(), row[1].data(), row[2].data()};
        uint32_t left[3] = {at[0]->length, 0, 0};
        for (uint32_t c = 1; c < components; ++c) left[c] = at[c]->length;
        for (uint32_t x = 0; x < width_;) {
            uint32_t n = width_ - x;
            for (uint32_t c = 0; c < components; ++c) n = std::min(n, left[c]);
            PixelRun run{n, {at[0]->value, 0, 0}};
            for (uint32_t c = 1; c < components; ++c) run.samples[c] = at[c]->value;
            pixels_.push_back(run);
            x += n;
            for (uint32_t c = 0; c < components; ++c)
                if ((left[c] -= n) == 0 && x < width_) left[c] = (++at[c])->length;
        }
    }

    uint32_t width_, coded_;
    SampleRuns zeros_;                         // the row above a strip's first row
    std::array<SampleRuns, 3> rows_[2];        // per component: the rows being read, alternately
    SampleRuns scratch_;
    std::vector<PixelRun> pixels_;
};

bool DecodeRhv2(const Object& o, PageImageSink& sink, std::string* encoding, std::string* error)
{
    if (!o.chunks.back()->empty()) {
        *error = "the closing dsnd of an RHV2 object carries data";
        return false;
    }
    Rhv2Rows rows(o.w);
    uint32_t total = 0;
    for (size_t i = 0; i + 1 < o.chunks.size(); ++i) {
        uint32_t strip = 0;
        if (!rows.Strip(*o.chunks[i], o, total, sink, &strip, error)) return false;
        total += strip;
    }
    if (total != o.h) {
        *error = "RHV2 strips of " + std::to_string(total) + " rows in an object of " + std::to_string(o.h);
        return false;
    }
    *encoding = "rhv2";
    return true;
}

bool DecodeObject(const Object& o, PageImageSink& sink, std::string* encoding, std::string* error)
{
    const Chunk& first = *o.chunks.front();
    if (first.size() >= 2 && first[0] == 0xFF && first[1] == 0xD8) return DecodeJpeg(o, sink, encoding, error);
    if (first.size() >= 2 && first[0] == 0xFF && first[1] == 0x00) return DecodeRhv2(o, sink, encoding, error);
    *error = "the data is neither a JPEG image nor RHV2 strips";
    return false;
}

// False when two objects share a pixel, with the top-left pixel they share.
// A sweep down the page: the objects that span the current line hold
// disjoint column ranges, so a new object needs checking only against its
// neighbours among them (n log n on the page's objects).
bool Apart(const std::vector<Object>& objects, std::string* error)
{
    std::vector<const Object*> byTop;
    byTop.reserve(objects.size());
    for (const Object& o : objects) byTop.push_back(&o);
    std::sort(byTop.begin(), byTop.end(), [](const Object* a, const Object* b) { return a->y < b->y; });
    std::map<uint32_t, const Object*> across;            // by left column: the objects on the line
    std::multimap<uint64_t, uint32_t> ends;              // bottom (exclusive) -> left column
    for (const Object* o : byTop) {
        for (auto e = ends.begin(); e != ends.end() && e->first <= o->y; e = ends.erase(e)) across.erase(e->second);
        const Object* other = nullptr;
        auto right = across.lower_bound(o->x);
        if (right != across.end() && right->first < uint64_t{o->x} + o->w) other = right->second;
        if (!other && right != across.begin() && uint64_t{std::prev(right)->first} + std::prev(right)->second->w > o->x)
            other = std::prev(right)->second;
        if (other) {
            *error = "objects overlap at (" + std::to_string(std::max(o->x, other->x)) + ", " +
                     std::to_string(std::max(o->y, other->y)) + ")";
            return false;
        }
        across.emplace(o->x, o);
        ends.emplace(uint64_t{o->y} + o->h, o->x);
    }
    return true;
}

// The objects of one page's commands (the items at `page`): each `mkim` with
// its `proc` and its `dsnd` chunks up to the closing one.
bool Gather(const std::vector<jobstream::JobItem>& items, const std::vector<size_t>& page, std::vector<Object>* objects,
            std::string* error)
{
    Object* open = nullptr;
    for (const size_t i : page) {
        const jobstream::JobItem& it = items[i];
        Fields fields;
        if (!FieldsOf(it, &fields, error)) return false;
        const char* required = it.name == "mkim" ? "XYWHJ" : it.name == "dsnd" ? "S+" : "";
        for (const char* t = required; *t; ++t)
            if (!fields.count(*t)) {
                *error = it.name + " without its " + std::string(1, *t) + " field";
                return false;
            }
        if (it.name == "mkim") {
            if (open && !open->closed) {
                *error = "mkim inside an open object";
                return false;
            }
            objects->push_back({fields.at('X'), fields.at('Y'), fields.at('W'), fields.at('H'), {}, false, false});
            open = &objects->back();
        } else if (it.name == "proc") {
            if (open && !open->closed && open->chunks.empty()) open->proceeded = true;
        } else if (it.name == "dsnd") {
            if (!open || open->closed) {
                *error = "dsnd outside an object";
                return false;
            }
            open->chunks.push_back(&it.data);
            open->closed = fields.at('S') == 1;
        }
    }
    for (const Object& o : *objects)
        if (!o.closed || !o.proceeded) {
            *error = "object at Y " + std::to_string(o.y) + (o.closed ? " has no proc" : " is not closed");
            return false;
        }
    return true;
}

bool DecodePage(const std::vector<jobstream::JobItem>& items, const std::vector<size_t>& commands,
                const jobstream::JobItem& make, const PageImageLimits& limits, PageImageSink& sink, PageImageInfo* page,
                std::string* error, bool* beyondLimit)
{
    std::vector<Object> objects;
    if (!Gather(items, commands, &objects, error)) return false;
    Fields area;
    if (!FieldsOf(make, &area, error)) return false;
    if (!area.count('W') || !area.count('H')) {
        *error = "make without its print area";
        return false;
    }
    page->areaWidth = area.at('W');
    page->areaHeight = area.at('H');
    page->objects = static_cast<uint32_t>(objects.size());
    // Every object inside the print area and the page within the limits,
    // then no two objects on one pixel, before anything is decoded.
    uint64_t width = 0, height = 0;
    for (const Object& o : objects) {
        if (o.w == 0 || o.h == 0) {
            *error = At(o) + ": an empty object";
            return false;
        }
        if (uint64_t{o.x} + o.w > page->areaWidth || uint64_t{o.y} + o.h > page->areaHeight) {
            *error = At(o) + " of " + std::to_string(o.w) + " x " + std::to_string(o.h) +
                     " lies outside the print area of " + std::to_string(page->areaWidth) + " x " +
                     std::to_string(page->areaHeight);
            return false;
        }
        width = std::max(width, uint64_t{o.x} + o.w);
        height = std::max(height, uint64_t{o.y} + o.h);
    }
    if (width * height > limits.maxPixels) {
        *error = "objects spanning " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels, more than this reader decodes (" + std::to_string(limits.maxPixels) + " pixels)";
        if (beyondLimit) *beyondLimit = true;
        return false;
    }
    for (const Object& o : objects)
        if (o.w > limits.maxObjectWidth) {
            *error = At(o) + ": rows of " + std::to_string(o.w) + " pixels, more than this reader decodes (" +
                     std::to_string(limits.maxObjectWidth) + ")";
            if (beyondLimit) *beyondLimit = true;
            return false;
        }
    if (!Apart(objects, error)) return false;
    page->width = static_cast<uint32_t>(width);
    page->height = static_cast<uint32_t>(height);
    if (!sink.BeginPage(*page, error)) return false;
    for (const Object& o : objects) {
        std::string encoding;
        if (!DecodeObject(o, sink, &encoding, error)) {
            *error = At(o) + ": " + *error;
            return false;
        }
        if (page->encoding.empty()) page->encoding = encoding;
    }
    return sink.EndPage(*page, error);
}

}  // namespace

bool PageImageSink::ObjectRuns(uint32_t x, uint32_t y, uint32_t width, const PixelRun* runs, size_t count,
                               int channels, std::string* error)
{
    expanded_.resize(size_t{width} * static_cast<size_t>(channels));
    uint8_t* out = expanded_.data();
    for (size_t i = 0; i < count; ++i)
        for (uint32_t k = 0; k < runs[i].length; ++k, out += channels) std::memcpy(out, runs[i].samples, static_cast<size_t>(channels));
    return ObjectRow(x, y, width, expanded_.data(), channels, error);
}

bool DecodePageImages(const std::vector<jobstream::JobItem>& items, PageImageSink& sink, std::string* error,
                      const PageImageLimits& limits, bool* beyondLimit)
{
    const jobstream::JobItem* make = nullptr;
    std::vector<size_t> page;  // the current page's commands
    uint32_t number = 0, again = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const jobstream::JobItem& c = items[i];
        if (c.kind != jobstream::JobItemKind::kPageImage || !Placed(c.name)) continue;
        // Each command of a record of one command again and again counts (a
        // second `make` starts a page in a page); `proc`s say one thing.
        if (!(c.name == "proc") && ++again < c.repeat) --i;
        else again = 0;
        if (c.name == "make") {
            if (make) {
                *error = "a page starts inside a page";
                return false;
            }
            make = &c;
            page.clear();
        } else if (c.name == "endp" || c.name == "term") {
            Fields fields;
            if (!make) {
                *error = c.name + " outside a page";
                return false;
            }
            if (!FieldsOf(c, &fields, error)) return false;
            PageImageInfo info;
            info.number = ++number;
            info.terminated = c.name == "term";
            if (!DecodePage(items, page, *make, limits, sink, &info, error, beyondLimit)) {
                *error = "page " + std::to_string(number) + ": " + *error;
                return false;
            }
            make = nullptr;
        } else if (!make) {
            *error = c.name + " outside a page";
            return false;
        } else {
            page.push_back(i);
        }
    }
    if (make) {
        *error = "the last page is not ended";
        return false;
    }
    return true;
}

}  // namespace pageimage
