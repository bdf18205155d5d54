/* Host interface of the printer-driver core.

   A host print filter drives one job at a time through these functions,
   from one thread:
     qzcgInitialize, qzcgSetResource, qzcgGetOptionList / qzcgGetChoiceList,
     qzcgSetPrintOption (any number of times), qzcgSetMissingNozzles
     (optional), qzcgStartJob, then per page
     qzcgStartPage, qzcgRasterOut per row, qzcgEndPage; then qzcgEndJob and
     qzcgRelease.
   Every byte of printer data reaches the host through the print-stream
   callback given to qzcgStartJob.

   A job needs two print options chosen before qzcgStartJob: MediaType and
   PageSize (without either, qzcgStartJob returns QZCG_ERR_PARAM and writes
   nothing). Every other option may stay unchosen: Color then takes RGB
   rows, HighSpeed and AutoCut are off, both densities 100. A choice holds
   for the session's later jobs until it is chosen again; a refused choice
   (QZCG_ERR_PARAM) leaves the earlier one. qzcgGetOptionList and
   qzcgGetChoiceList name every option and choice (keywords match in any
   case); PageSize also takes "custom.<width>x<height>" followed by the unit
   "in", "cm" or "mm" (no unit: 1/72 inch), more than 3.5 and at most 36
   inches wide and 5 to 708 inches long.

   The MediaType choice fixes the source resolution (300, 600 or 1200 dpi,
   the same across and down): every row and page attribute counts pixels
   at that resolution.

   Standard error: a job start reports the resource file's lookups there,
   by design, in lines that begin "RES MGR : ": one for each optional
   resource the file does not hold ("RES MGR : Failed to locate [type,
   id]") even when the job starts, and why a file could not be used.

   Calls out of this order:
   - Without qzcgInitialize every function but qzcgRelease (QZCG_OK) and
     qzcgGetVersion returns QZCG_ERR_FAILURE.
   - qzcgInitialize on a live session first ends it as qzcgRelease does.
   - qzcgRelease with a job open ends it: a page still open ends first as
     qzcgEndPage(0) ends it (its rows print), then the job is ended without
     the job trailer. A new session starts from the default print options.
   - qzcgEndJob with a page open ends that page first as qzcgEndPage(0)
     does; the job then ends with its trailer, and a failure of the page
     end is the result. Without an open job: QZCG_ERR_FAILURE.
   - qzcgStartJob while a job is open: QZCG_ERR_FAILURE, nothing written.
     A job start that fails writes nothing to the stream (without a
     resource file it fails with QZCG_ERR_FAILURE).
   - qzcgStartPage without a job or with a page open, qzcgRasterOut and
     qzcgEndPage without an open page: QZCG_ERR_FAILURE, nothing changed.
   - qzcgStartPage after a page of the job was cancelled (qzcgEndPage with
     abort): QZCG_ERR_FAILURE, nothing written; the job can only end.
   - qzcgSetResource and qzcgSetPrintOption while a job is open are taken
     for the next job. */
#ifndef QZ_QZCG_H
#define QZ_QZCG_H

#include <stddef.h>
#include <stdint.h>

#include "qz_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Return codes of every qzcg function. */
#define QZCG_OK 0
#define QZCG_ERR_FAILURE (-1000)  /* print stream or job interface failed */
#define QZCG_ERR_NOMEMORY (-1001) /* out of memory */
#define QZCG_ERR_PARAM (-1200)    /* bad parameter, unknown option/choice/attribute */
#define QZCG_ERR_CALLBACK (-1300) /* bad callback block */

/* Local time as the host's clock callback fills it. */
typedef struct qzcgLocalTime {
    uint16_t year; /* host byte order */
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
} qzcgLocalTime;

typedef void* (*qzcgAllocFunc)(size_t size);
typedef void (*qzcgFreeFunc)(void* pointer);
typedef void (*qzcgLocalTimeFunc)(qzcgLocalTime* time);

/* Print stream: takes length bytes and returns how many it accepted (at
   least 1); 0 or a negative value is a failure. */
typedef int (*qzcgPrintStreamFunc)(const void* buffer, int length);

/* Callback block given to qzcgInitialize: eight pointer slots. Slot 0 is
   not read; slots 1-3 are called; slots 4-7 must be non-null and are
   never called. */
typedef struct qzcgCallbacks {
    void* slot0;
    qzcgAllocFunc alloc;         /* slot 1 */
    qzcgFreeFunc free;           /* slot 2 */
    qzcgLocalTimeFunc localTime; /* slot 3 */
    void* slot4;
    void* slot5;
    void* slot6;
    void* slot7;
} qzcgCallbacks;

/* Heap hooks: the allocation pair used by qzcg_malloc and qzcg_free.
   qzcgInitialize installs the host's pair here (slots 1 and 2). A pair with
   a null function is refused: the stored pair stays. Set the hooks outside
   a session, or within one only to a pair that frees what the pair before
   it allocated: the session's blocks (its media options among them) are
   given back through qzcg_free when the session ends. */
QZ_EXPORT void qzcg_heap_set_extern_functions(qzcgAllocFunc alloc, qzcgFreeFunc free);
/* Zero-filled allocation through the stored function; null on failure. */
QZ_EXPORT void* qzcg_malloc(size_t size);
/* Null is ignored. */
QZ_EXPORT void qzcg_free(void* pointer);

/* Resource type accepted by qzcgSetResource. */
#define QZCG_RESOURCE_FILE 1

/* Page attributes of qzcgGetPageAttribute. */
#define QZCG_ATTR_PRINTABLE_WIDTH 0
#define QZCG_ATTR_PRINTABLE_HEIGHT 1
#define QZCG_ATTR_SWITCH_A 2
#define QZCG_ATTR_SWITCH_B 3

/* Starts a session. model names the printer model the host drives; every
   model of this family shares one set of print options, so any string
   selects the same ones, but it must not be null (QZCG_ERR_PARAM).
   QZCG_ERR_CALLBACK when the callback block is null or incomplete. */
QZ_EXPORT int qzcgInitialize(const char* model, const qzcgCallbacks* callbacks);
QZ_EXPORT int qzcgRelease(void);
/* The version of this interface: *major 1, *minor 0. A null pointer is
   skipped; callable with or without a session. */
QZ_EXPORT void qzcgGetVersion(int* major, int* minor);
/* Names the model's resource file (type QZCG_RESOURCE_FILE; another type or
   a null path: QZCG_ERR_PARAM, and the earlier path stays). Only the path
   is kept: the file is first opened by qzcgStartJob, where a file that
   cannot be opened or read, is not a resource file, lacks what the job
   needs, or whose path is longer than 255 bytes fails the job start with
   QZCG_ERR_FAILURE, nothing written, and a "RES MGR : " line on standard
   error that says why. */
QZ_EXPORT int qzcgSetResource(int type, const char* path);
/* With null names, *count receives the number of entries. With names,
   *count is read first as the number of entries the array holds: at most
   that many pointers to the library's constant keyword strings are
   written (names[0 ..]), and *count then receives the number of entries,
   so a host that asked for the count first sees the same number again. */
QZ_EXPORT int qzcgGetOptionList(int* count, const char** names);
/* The choices of one option (a name of qzcgGetOptionList, in any case),
   counted and written as qzcgGetOptionList writes the options. PageSize
   lists its named sizes; its custom sizes are not listed. QZCG_ERR_PARAM
   for a null option or count or an unknown option. */
QZ_EXPORT int qzcgGetChoiceList(const char* option, int* count, const char** names);
QZ_EXPORT int qzcgSetPrintOption(const char* option, const char* choice);
/* The printable width is the pixels of a full row, the printable height
   the rows of a page, both at the medium's source resolution: the paper of
   PageSize less 70/300 inch across and down (A4 at 600 dpi: 4820 x 6876). qzcgStartJob sets them from the options; before a session's
   first job start they are 0. QZCG_ATTR_SWITCH_A and _B are reserved and
   read 0. An unknown id or a null value: QZCG_ERR_PARAM. */
QZ_EXPORT int qzcgGetPageAttribute(int id, unsigned int* value);
/* jobName: zero-terminated within its first 32 bytes (QZCG_ERR_PARAM
   otherwise, or for a null stream or name). Applies the print options and
   opens the resource file (see qzcgSetResource); QZCG_ERR_FAILURE when the
   file, the job's set-up or the print stream fails. */
QZ_EXPORT int qzcgStartJob(qzcgPrintStreamFunc printStream, const char* jobName);
/* A MediaType whose print mode the resource file lacks shows first here:
   qzcgStartJob returns QZCG_OK, and the job's first qzcgStartPage returns
   QZCG_ERR_FAILURE, since the print mode is looked up when the page's
   halftone engine is made. */
QZ_EXPORT int qzcgStartPage(void);
/* One row of the open page, from the top. Samples are 8 bits; by Color:
     "Color", "YellowBack" or none chosen: 3 bytes a pixel, R, G, B;
     "Black", "Black2": 1 byte a pixel, gray.
   A sample is light, as on a screen: 255 is paper white, 0 full ink. A
   full row is QZCG_ATTR_PRINTABLE_WIDTH pixels; byteCount is the number of
   bytes at row. A shorter row is padded with white on the right; of a
   longer one only the full row's bytes are read and the rest is ignored.
   pixelWidth is not read: the page's width comes from the options. Rows
   past QZCG_ATTR_PRINTABLE_HEIGHT are dropped (QZCG_OK). A null row or a
   negative byteCount: QZCG_ERR_PARAM; a band the job could not take:
   QZCG_ERR_FAILURE, or QZCG_ERR_NOMEMORY when its buffer could not be
   allocated. */
QZ_EXPORT int qzcgRasterOut(const unsigned char* row, int byteCount, int pixelWidth);
/* Ends the open page. abort 0: every row handed in prints, and the page
   ends. abort non-zero cancels the page: what has gone to the stream stays,
   the rows the library still holds (the last rows handed in and those of
   passes not yet sent) are dropped, and the page ends. A cancel also ends
   the job's printing: every later qzcgStartPage of the job returns
   QZCG_ERR_FAILURE and writes nothing. For the pages that remain, end the
   job with qzcgEndJob (QZCG_OK, with its trailer) and start a new one.
   QZCG_ERR_FAILURE without an open page (nothing changed), or when the job
   could not end the page. */
QZ_EXPORT int qzcgEndPage(int abort);
QZ_EXPORT int qzcgEndJob(void);

/* A nozzle the printer cannot fire. The pass engine sends it no dots. Where
   the weave has another pass over the nozzle's raster whose nozzle of the
   ink works, that pass prints the lost dots instead. A raster that no
   working nozzle prints keeps none of its dots: one that one pass alone
   prints (in a multi-pass weave the rasters at the top and foot of a page)
   with a missing nozzle, and one whose every pass has lost its nozzle of
   the ink. qzcgGetUnprintedRasters counts those rasters. */
typedef struct qzcgMissingNozzle {
    int head;    /* head number, from 0 (at most 32767) */
    int inkCode; /* colour code of the ink's nozzle line (0-255) */
    int nozzle;  /* nozzle of that line on the head, from 0 (at most 32767) */
} qzcgMissingNozzle;

/* Most entries of one ink code that qzcgSetMissingNozzles takes. */
#define QZCG_MISSING_NOZZLES_PER_INK 16

/* Names the missing nozzles of the jobs started after it; the library keeps
   a copy. count 0 clears the list (nozzles may then be null). Between jobs
   only: QZCG_ERR_FAILURE without qzcgInitialize or while a job is open.
   QZCG_ERR_PARAM for a negative count, a null list, a field out of its
   range, or more than QZCG_MISSING_NOZZLES_PER_INK entries of one ink code;
   a refused call leaves the list as it was. A new session (qzcgInitialize,
   qzcgRelease) starts without a list. With a list, qzcgStartJob fails when
   the job's print mode cannot print over missing nozzles, and a page fails
   at its first pass (QZCG_ERR_FAILURE, before any of its dots) when an
   entry names a head, ink code or nozzle that its print mode does not have. */
QZ_EXPORT int qzcgSetMissingNozzles(const qzcgMissingNozzle* nozzles, int count);

/* The rasters the page ended last (by qzcgEndPage, or by qzcgEndJob)
   could not print for its missing nozzles: one for each ink and raster,
   inked or blank, that only missing nozzles print (in one pass or in
   each of the passes over it), counted
   over the passes the page printed (a cancelled page's count stops where
   it stopped). 0 without missing nozzles, off the raster-command route, and
   until a page of the session has ended; the count stays until the next
   page ends. QZCG_ERR_FAILURE without qzcgInitialize, QZCG_ERR_PARAM for a
   null count. */
QZ_EXPORT int qzcgGetUnprintedRasters(unsigned int* count);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif
