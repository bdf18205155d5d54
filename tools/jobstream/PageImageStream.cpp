/*
 * Turns page-image commands into image objects. Commands come either from raw bytes
 * (ParsePageImageStream) or from the page-image items of a parsed job (PageImageCommandsOf), and
 * both read their parameter bytes through ParsePageImageFields, which takes each field's width
 * from a table keyed by command name and tag. PageImageObjects then walks the commands in order: a
 * `mkim` opens an object, a `proc` before any data marks it, and each `dsnd` appends its data
 * until one with status 1 closes it.
 */
#include "PageImageStream.h"

#include <cstring>

#include "JobStream.h"

namespace jobstream {

namespace {

struct FieldWidth {
    const char* name;
    char tag;
    int width;
};

// Field widths in bytes per command and tag; any pair not listed is rejected, so `proc`, which has
// no entry, may carry no fields.
constexpr FieldWidth kWidths[] = {
    {"make", 'D', 2}, {"make", 'M', 4}, {"make", 'N', 4}, {"make", 'T', 4}, {"make", 'L', 4},
    {"make", 'W', 4}, {"make", 'H', 4}, {"make", 'A', 1}, {"endp", 'E', 1}, {"term", 'E', 1},
    {"mkim", '#', 2}, {"mkim", 'D', 2}, {"mkim", 'X', 4}, {"mkim", 'Y', 4}, {"mkim", 'W', 4},
    {"mkim", 'H', 4}, {"mkim", 'J', 4}, {"mkim", 'F', 1}, {"dsnd", '#', 2}, {"dsnd", 'S', 2},
    {"dsnd", '+', 4},
};

// The class byte each known command carries in a raw stream; ParsePageImageStream requires name
// and class to match together.
constexpr struct {
    const char* name;
    char cls;
} kCommands[] = {{"make", 'p'}, {"proc", 'p'}, {"endp", 'p'}, {"term", 'p'}, {"mkim", 'o'}, {"dsnd", 'd'}};

int WidthOf(const std::string& name, char tag)
{
    for (const FieldWidth& f : kWidths)
        if (name == f.name && tag == f.tag) return f.width;
    return 0;
}

}  // namespace

bool ParsePageImageFields(const std::string& name, const uint8_t* p, std::size_t n, std::map<char, uint32_t>* fields,
                          std::string* error)
{
    std::size_t f = 0;
    while (f < n) {
        const char tag = static_cast<char>(p[f]);
        const int w = WidthOf(name, tag);
        // A field is the tag, ':' and w value bytes. Because f < n, the check n - f < 2 + w cannot
        // underflow: an 'X' field needs 6 bytes left.
        if (w == 0 || n - f < 2u + w || p[f + 1] != ':') {
            *error = "bad field of " + name + " at field byte " + std::to_string(f);
            return false;
        }
        uint32_t v = 0;
        // Big-endian: the bytes 00 00 01 02 give 258. A repeated tag overwrites the earlier value
        // in the map.
        for (int i = 0; i < w; ++i) v = v << 8 | p[f + 2 + i];
        (*fields)[tag] = v;
        f += 2 + w;
    }
    return true;
}

bool PageImageCommandsOf(const std::vector<JobItem>& items, std::vector<PageImageCommand>* out, std::string* error)
{
    for (const JobItem& it : items) {
        if (it.kind != JobItemKind::kPageImage) continue;
        bool known = false;
        char cls = 0;
        for (const auto& k : kCommands)
            if (it.name == k.name) known = true, cls = k.cls;
        if (!known) continue;  // quality and screen table: fields and data of their own
        PageImageCommand c;
        c.cls = cls;
        c.name = it.name.Text();
        // Copied out of the view, so the commands stay valid after the stream is freed.
        c.data = it.data.Copy();
        if (!ParsePageImageFields(c.name, it.params.data(), it.params.size(), &c.fields, error)) {
            *error += " (stream byte " + std::to_string(it.offset) + ")";
            return false;
        }
        // A record of the same command again and again: each one.
        for (uint32_t k = 1; k < it.repeat; ++k) out->push_back(c);
        out->push_back(std::move(c));
    }
    return true;
}

bool ParsePageImageStream(const uint8_t* p, std::size_t n, std::vector<PageImageCommand>* out,
                          std::string* error)
{
    std::size_t at = 0;
    while (at < n) {
        // Each command starts with an 8-byte header: ESC, class, big-endian length of the fields,
        // and a 4-byte name.
        if (n - at < 8 || p[at] != 0x1B) {
            *error = "no command at " + std::to_string(at);
            return false;
        }
        PageImageCommand c;
        c.cls = static_cast<char>(p[at + 1]);
        const std::size_t length = static_cast<std::size_t>(p[at + 2]) << 8 | p[at + 3];
        c.name.assign(reinterpret_cast<const char*>(p + at + 4), 4);
        bool known = false;
        for (const auto& k : kCommands) known |= c.name == k.name && c.cls == k.cls;
        if (!known) {
            *error = "unknown command '" + c.name + "' at " + std::to_string(at);
            return false;
        }
        // The check above guarantees n - at is at least 8, so this subtraction cannot wrap.
        if (n - at - 8 < length) {
            *error = c.name + " runs past the end";
            return false;
        }
        const std::size_t end = at + 8 + length;
        if (!ParsePageImageFields(c.name, p + at + 8, length, &c.fields, error)) {
            *error += " at " + std::to_string(at);
            return false;
        }
        at = end;
        if (c.name == "dsnd") {
            // A `dsnd` without a '+' field gets 0 from operator[], so it has no data.
            const uint32_t size = c.fields['+'];
            if (n - at < size) {
                *error = "dsnd data runs past the end";
                return false;
            }
            c.data.assign(p + at, p + at + size);
            at += size;
        }
        out->push_back(std::move(c));
    }
    return true;
}

bool PageImageObjects(const std::vector<PageImageCommand>& commands,
                      std::vector<PageImageObject>* out, std::string* error)
{
    // Points into *out. Only a `mkim` pushes to *out, and it resets this pointer right after, so a
    // reallocation never leaves it dangling.
    PageImageObject* open = nullptr;
    for (const PageImageCommand& c : commands) {
        // The required fields are checked before at() is called, so at() never throws for them.
        const char* required = c.name == "mkim" ? "XYWHJ" : c.name == "dsnd" ? "S+" : "";
        for (const char* t = required; *t; ++t) {
            if (!c.fields.count(*t)) {
                *error = c.name + " without its " + std::string(1, *t) + " field";
                return false;
            }
        }
        if (c.name == "mkim") {
            if (open && !open->closed) {
                *error = "mkim inside an open object";
                return false;
            }
            PageImageObject o;
            o.d = c.fields.count('D') ? c.fields.at('D') : 0;
            o.x = c.fields.at('X'), o.y = c.fields.at('Y'), o.w = c.fields.at('W');
            o.h = c.fields.at('H'), o.j = c.fields.at('J');
            out->push_back(std::move(o));
            open = &out->back();
        } else if (c.name == "proc") {
            // A `proc` counts only while the object is open and has no data yet; otherwise it is
            // ignored.
            if (open && !open->closed && open->chunks.empty()) open->proceeded = true;
        } else if (c.name == "dsnd") {
            if (!open || open->closed) {
                *error = "dsnd outside an object";
                return false;
            }
            const uint16_t status = static_cast<uint16_t>(c.fields.at('S'));
            open->statuses.push_back(status);
            open->lengths.push_back(c.fields.at('+'));
            open->chunks.push_back(c.data);
            open->data.insert(open->data.end(), c.data.begin(), c.data.end());
            // Status 1 closes the object, and any later `dsnd` is an error until a new `mkim`
            // comes.
            if (status == 1) open->closed = true;
        }
    }
    // Checks every object in *out, including any it held before the call.
    for (const PageImageObject& o : *out) {
        if (!o.closed || !o.proceeded) {
            *error = "object at Y " + std::to_string(o.y) + (o.closed ? " has no proc" : " is not closed");
            return false;
        }
    }
    return true;
}

}  // namespace jobstream
