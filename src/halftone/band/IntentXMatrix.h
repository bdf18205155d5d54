// The matrix-dither band workers' state, kept by the page object (its own
// header so that only the page object's files see it).
#ifndef QZ_HALFTONE_INTENTXMATRIX_H
#define QZ_HALFTONE_INTENTXMATRIX_H

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

constexpr int kHtMaxBandWorkers = 16;

// One unit of the page's line walk, in page order: a group of one or two
// ink lines (converted and halftoned by a worker) or the blank lines of one
// source line outside the window.
struct tagHTMATRIXUNIT {
    enum State : uint8_t { kFree, kQueued, kTaken, kDone, kFailed };
    State state = kFree;
    bool ink = false;
    bool sameRow = false;     // line 1 is line 0's row again (the kernels see one row twice)
    bool sameIntent = false;  // the same for the intent rows
    bool intent = false;      // the group has intent rows
    int rc = 0;               // a failed unit's code
    uint32_t lines = 0;
    int lineNumber = 0;       // the engine's line of the group's first line
    int left = 0, right = 0;  // the band's window
};

// Slot s of the rings belongs to unit s mod slots. A slot is written by the
// calling thread while its unit is free, by one worker while the unit is
// taken, and read by the calling thread once it is done.
//
// Workers start one at a time: one with the page's first band on the
// workers, one more for every kPixelsPerWorker pixels of ink units queued,
// so a small page never makes the rest of the instances.
struct tagHTMATRIXPOOL {
    int workers = 0;                         // at most this many
    void* handles[kHtMaxBandWorkers] = {};  // one engine instance per worker, made when it first starts
    int pageInstances = 0;                   // handles [0, n) started for this page (their counts are its)
    bool pageEnded = false;                  // and ended with it
    bool grow = true;                        // false once an instance could not be made
    std::vector<std::thread> threads;        // the running workers, worker w in threads[w]

    uint32_t slots = 0;
    size_t rowBytes = 0, intentBytes = 0, spareBytes = 0, outRowBytes = 0;
    size_t lineSlots = 0;  // output lines of a slot (the band buffer's line step)
    int colours = 0;
    std::vector<uint8_t> in, intent, spare, out;  // slots x 2 lines (x colours for out)
    std::vector<std::vector<uint8_t>> expand;     // per worker: 2 composite-black rows
    std::vector<tagHTMATRIXUNIT> units;           // slots

    // Guarded by mutex. Units are numbered from the workers' start: head is
    // the next to be queued, take the next a worker takes, sent the next to
    // go out; sent <= take <= head <= sent + slots.
    std::mutex mutex;
    std::condition_variable work;  // workers wait here
    std::condition_variable done;  // the calling thread waits here
    uint64_t head = 0, take = 0, sent = 0;
    int busy = 0;                  // units taken and not finished
    bool quit = false;
    bool mainWaiting = false;
    int error = 0;                 // the first failure of a worker

    // The calling thread's own: the page line behind the queued units, and
    // the pixels of the ink units queued since the workers started.
    uint32_t lineNext = 0;
    uint64_t queuedPixels = 0;
};

#endif
