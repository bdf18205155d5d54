/*
 * Implements the two optional raster stages, offset and CD/DVD ring, each of which rewrites a row
 * into its own buffer and passes it to the next link. NewStage builds a RasterStage, and the
 * stage's init allocates a context whose first member is the row buffer, so the shared FreeContext
 * can release either kind. Both process functions forward a null row straight on as the
 * end-of-page flush. On the first real row they emit their white top rows, then mask or shift each
 * row and call next. The ring stage takes its disc from CdDvdGeometryAt and paints each row from
 * the runs RowRuns computes.
 */
#include "api/RasterStages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "qzcg.h"

namespace {

template <typename T>
T* Context(void* c)
{
    return static_cast<T*>(c);
}

// Sets self to the stage's own address and leaves context, next and nextContext null; next and
// nextContext must be set before process runs, since both process functions call through them.
RasterStage* NewStage(int (*init)(RasterStage*, const uint32_t*), RasterProcessFunc process,
                      void (*release)(RasterStage*))
{
    auto* s = static_cast<RasterStage*>(qzcg_malloc(sizeof(RasterStage)));
    if (s == nullptr)
        return nullptr;
    *s = {s, nullptr, nullptr, nullptr, init, process, release};
    return s;
}

// Shared release for both stages: it does nothing when init never attached a context, and clearing
// the pointer makes a second call do nothing.
void FreeContext(RasterStage* s)
{
    if (s->context == nullptr)
        return;
    // Every stage context starts with its row buffer pointer.
    qzcg_free(*static_cast<uint8_t**>(s->context));
    qzcg_free(s->context);
    s->context = nullptr;
}

// ---- offset stage -----------------------------------------------------------

struct OffsetContext {
    uint8_t* buffer;  // B bytes
    RasterStage* stage;
    // B is the row size in bytes, L the left offset in bytes (at most B), T the white top rows (at
    // most the height) and K the image rows kept after them.
    uint32_t B, L, T, K;
    uint32_t count;
    int started;
};

int InitOffset(RasterStage* s, const uint32_t* info)
{
    auto* c = static_cast<OffsetContext*>(qzcg_malloc(sizeof(OffsetContext)));
    if (c == nullptr)
        return 1;
    // The context is attached before the buffer is allocated, so a failing buffer allocation still
    // leaves the context for the stage's free.
    s->context = c;
    // Computed in 64 bits, and the left offset is clamped to the row so B - L never wraps.
    // Example: width 100, 3 channels and offset 10 give B 300 and L 30.
    const uint64_t B = uint64_t{info[RI_WIDTH]} * info[RI_CHANNELS];
    c->stage = s;
    c->B = static_cast<uint32_t>(B);
    c->L = static_cast<uint32_t>(std::min<uint64_t>(B, uint64_t{info[RI_LEFT_OFFSET]} * info[RI_CHANNELS]));
    // With height 50 and 5 top rows, T is 5 and K is 45, so the page stays 50 rows.
    c->T = std::min(info[RI_HEIGHT], info[RI_TOP_ROWS]);
    c->K = info[RI_HEIGHT] - c->T;
    // At least one byte, so a zero-width row still gets a buffer.
    c->buffer = static_cast<uint8_t*>(qzcg_malloc(B ? B : 1));
    return c->buffer == nullptr ? 1 : 0;
}

int ProcessOffset(void* context, const uint8_t* row, int byteCount, int pixels, int* done)
{
    auto* c = Context<OffsetContext>(context);
    RasterStage* s = c->stage;
    if (row == nullptr)
        return s->next(s->nextContext, nullptr, 0, pixels, done);
    if (!c->started) {
        c->started = 1;
        // The white top rows are sent once, before the first image row, all from the same buffer.
        std::memset(c->buffer, 0xFF, c->B);
        for (uint32_t i = 0; i < c->T; ++i) {
            const int r = s->next(s->nextContext, c->buffer, static_cast<int>(c->B), pixels, done);
            if (r != 0)
                return r;
        }
    }
    // The page keeps K = height - T image rows below the white top.
    if (++c->count > c->K)
        return 0;
    // Rows past K have already returned 0 without being forwarded; each kept row starts white, so
    // the left offset and any part the input doesn't fill stay white.
    std::memset(c->buffer, 0xFF, c->B);
    // At most B - L bytes are copied: with B 300 and L 30, a 300-byte input row loses its last 30
    // bytes, and a negative byte count copies nothing.
    const uint32_t n = std::min<uint32_t>(c->B - c->L, static_cast<uint32_t>(std::max(byteCount, 0)));
    std::memcpy(c->buffer + c->L, row, n);
    return s->next(s->nextContext, c->buffer, static_cast<int>(c->B), pixels, done);
}

// ---- CD/DVD ring stage ----------------------------------------------------------

struct CdDvdContext {
    uint8_t* buffer;  // ring width x channels bytes
    RasterStage* stage;
    CdDvdGeometry g;
    uint32_t channels;
    uint32_t topRows;
    uint32_t mode;
    int32_t row;
    int32_t prevC, prevH;  // half-chords of the previous row (outline mode)
    int started;
};

// Computes sqrt(radius² - dy²), truncated, in double so the product can't overflow int32; it is 0
// at or beyond the radius. Example: radius 5 and dy 3 give sqrt(8 × 2) = 4.
int32_t HalfChord(int32_t radius, int32_t dy)
{
    const double v = (static_cast<double>(radius) + dy) * (static_cast<double>(radius) - dy);
    return v <= 0 ? 0 : static_cast<int32_t>(std::sqrt(v));
}

int InitCdDvd(RasterStage* s, const uint32_t* info)
{
    auto* c = static_cast<CdDvdContext*>(qzcg_malloc(sizeof(CdDvdContext)));
    if (c == nullptr)
        return 1;
    s->context = c;
    c->stage = s;
    c->g = CdDvdGeometryAt(static_cast<int32_t>(info[RI_RES_Y]), info[RI_HOLE_DIAMETER]);
    c->channels = info[RI_CHANNELS];
    c->topRows = info[RI_CDDVD_TOP_ROWS];
    c->mode = info[RI_CDDVD_MODE];
    // The buffer holds a whole ring row; sizes above INT32_MAX are refused because rows go on with
    // an int byte count.
    const uint64_t bytes = uint64_t(std::max(c->g.width, 1)) * std::max<uint32_t>(c->channels, 1);
    if (bytes > INT32_MAX)
        return 1;
    c->buffer = static_cast<uint8_t*>(qzcg_malloc(bytes));
    return c->buffer == nullptr ? 1 : 0;
}

enum RunKind : uint8_t { RUN_WHITE, RUN_BLACK, RUN_KEEP };
struct Run {
    RunKind kind;
    int32_t length;
};

// The runs of row n; count of runs written (0: the row is all white).
int RowRuns(CdDvdContext& c, Run* runs)
{
    const int32_t R = c.g.R, r = c.g.r;
    // dy counts down from R at row 0, and values below 1 are raised by one. With R 4, rows 0 to 9
    // get dy 4, 3, 2, 1, 1, 0, -1, -2, -3, -4, and row 10 (dy -5) is past the disc.
    int32_t dy = R - c.row;
    if (dy < 1) dy += 1;
    if (std::abs(dy) > R)
        return 0;
    const int32_t cc = HalfChord(R, dy);
    const bool inHole = std::abs(dy) <= r;
    // The hole's half-chord is capped at the disc's so the kept runs can't go negative.
    const int32_t h = inHole ? std::min(HalfChord(r, dy), cc) : 0;
    int n = 0;
    auto add = [&](RunKind k, int32_t len) { runs[n++] = {k, std::max(len, 0)}; };
    // Filled mode: a white margin of R - cc, then the chord kept, with the hole whitened where the
    // row crosses it. Example: R 10 and dy 6 give cc 8, so the runs are white 2 and keep 16, and
    // ProcessCdDvd whitens the last 2 up to 2R.
    if (c.mode != 1) {
        add(RUN_WHITE, R - cc);
        if (inHole) {
            add(RUN_KEEP, cc - h);
            add(RUN_WHITE, 2 * h);
            add(RUN_KEEP, cc - h);
        } else {
            add(RUN_KEEP, 2 * cc);
        }
        return n;
    }
    // Outline: the edge between this row's and the previous row's chord. The
    // edge widths are what is left between the white margin and the kept
    // inside, so every row spans exactly 2R and stays symmetric (also on the
    // first row of the disc and where the chords shrink).
    const int32_t cp = std::min(c.prevC, R), hp = std::min(c.prevH, c.prevC);
    // S is the white margin, p the half-width kept inside, and G the black edge between them.
    // Example: R 10, previous chord 6, this chord 8: d 2, S 2, p 5, G 3, giving 2 white, 3 black,
    // 10 kept, 3 black, 2 white.
    const int32_t d = cc - cp;
    int32_t S, p;
    if (d > 0) {
        S = R - cc;
        p = std::max(cp - 1, 0);
    } else if (d == 0) {
        S = std::max(R - cc - 1, 0);
        p = cc;
    } else {  // the lower half mirrors the upper
        S = R - cp;
        p = std::max(cc - 1, 0);
    }
    // Capping p at R - S keeps G from going negative.
    p = std::min(p, R - S);
    const int32_t G = R - S - p;
    add(RUN_WHITE, S);
    add(RUN_BLACK, G);
    if (!inHole) {
        add(RUN_KEEP, 2 * p);
    } else {
        // The hole edge is built the same way from this row's and the previous row's hole
        // half-chords: q kept on each side, H black and the hole white, with 2q + 2H + hole equal
        // to 2p.
        const int32_t e = h - hp;
        int32_t q, hole;
        if (e > 0) {
            q = p - h;
            hole = 2 * std::max(hp - 1, 0);
        } else if (e == 0) {
            q = p - h - 1;
            hole = 2 * h;
        } else {
            q = p - hp;
            hole = 2 * std::max(h - 1, 0);
        }
        q = std::max(q, 0);
        hole = std::min(hole, 2 * (p - q));
        const int32_t H = p - q - hole / 2;
        add(RUN_KEEP, q);
        add(RUN_BLACK, H);
        add(RUN_WHITE, hole);
        add(RUN_BLACK, H);
        add(RUN_KEEP, q);
    }
    add(RUN_BLACK, G);
    add(RUN_WHITE, S);
    // The half-chords are saved for the next row's edge; filled mode and rows outside the disc
    // return before this and never update them.
    c.prevC = cc;
    c.prevH = h;
    return n;
}

int ProcessCdDvd(void* context, const uint8_t* row, int byteCount, int pixels, int* done)
{
    auto* c = Context<CdDvdContext>(context);
    RasterStage* s = c->stage;
    if (row == nullptr)
        return s->next(s->nextContext, nullptr, 0, pixels, done);
    const int32_t width = c->g.width;
    // Zero channels count as 1, matching the buffer size from init.
    const size_t bpp = std::max<uint32_t>(c->channels, 1);
    const size_t rowBytes = static_cast<size_t>(width) * bpp;
    if (!c->started) {
        c->started = 1;
        std::memset(c->buffer, 0xFF, rowBytes);
        for (uint32_t i = 0; i < c->topRows; ++i) {
            const int r = s->next(s->nextContext, c->buffer, static_cast<int>(rowBytes), width, done);
            if (r != 0)
                return r;
        }
    }
    std::memset(c->buffer, 0xFF, rowBytes);
    // The input row is copied left-aligned and cut to the ring width; a negative byte count copies
    // nothing.
    std::memcpy(c->buffer, row, std::min(rowBytes, static_cast<size_t>(std::max(byteCount, 0))));
    // Twelve entries cover the most runs RowRuns writes: four in filled mode, nine in outline
    // mode.
    Run runs[12];
    const int n = RowRuns(*c, runs);
    int32_t x = 0;
    // Runs are clipped at the row width; white runs write 0xFF, black runs 0x00, and kept runs
    // leave the copied pixels.
    for (int i = 0; i < n && x < width; ++i) {
        const int32_t len = std::min(runs[i].length, width - x);
        if (runs[i].kind != RUN_KEEP)
            std::memset(c->buffer + x * bpp, runs[i].kind == RUN_WHITE ? 0xFF : 0x00, len * bpp);
        x += len;
    }
    // Whatever the runs leave of the disc's width, and every pixel of a row
    // outside the disc, is white.
    const int32_t end = n == 0 ? width : std::min(2 * c->g.R, width);
    if (x < end)
        std::memset(c->buffer + x * bpp, 0xFF, (end - x) * bpp);
    // Only image rows advance the counter; the white top rows don't.
    ++c->row;
    // Rows go on with the ring width as the pixel count, not the incoming pixels.
    return s->next(s->nextContext, c->buffer, static_cast<int>(rowBytes), width, done);
}

}  // namespace

CdDvdGeometry CdDvdGeometryAt(int32_t d, uint32_t hole)
{
    // Example at 360: R is trunc(1644.09) / 2 = 822 and the width is 1644; a hole value of 45
    // gives r = trunc(637.79) / 2 = 318.
    const int32_t R = static_cast<int32_t>(std::trunc(4.56692 * d)) / 2;
    const int32_t r = static_cast<int32_t>(std::trunc(d * static_cast<double>(hole) * 0.1 * 0.3937)) / 2;
    // Resolutions 720 and 180 have their own widths and any other uses 1644; the result is never
    // below 2R.
    const int32_t table = d == 720 ? 3288 : d == 180 ? 822 : 1644;
    return {R, r, std::max(table, 2 * R)};
}

// Both stages share FreeContext as their release.
RasterStage* MakeOffsetStage()
{
    return NewStage(&InitOffset, &ProcessOffset, &FreeContext);
}

RasterStage* MakeCdDvdStage()
{
    return NewStage(&InitCdDvd, &ProcessCdDvd, &FreeContext);
}
