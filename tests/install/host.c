/* A host built against the installed library alone: prints one page of a
   gray ramp through qzcg* into a print stream that only counts bytes. */
#include <stdio.h>
#include <stdlib.h>

#include <qzcg.h>

static long written;
/* The print stream only adds up lengths and reports each buffer as fully written. */
static int Count(const void* buffer, int length) { (void)buffer; written += length; return length; }
static void* Alloc(size_t n) { return malloc(n); }
static void Free(void* p) { free(p); }
/* A fixed clock gives the job the same time on every run. */
static void Clock(qzcgLocalTime* t) { t->year = 2026; t->month = 1; t->day = 2; t->hour = t->minute = t->second = 0; }

int main(int argc, char** argv)
{
    static int marker;
    const qzcgCallbacks callbacks = {NULL, Alloc, Free, Clock, &marker, &marker, &marker, &marker};
    unsigned char row[3 * 256];
    int x, y, rc = 0;
    if (argc != 2) return 2;
    /* Each pixel's three bytes hold x / 3, so the row climbs from 0 to 255 in gray. */
    for (x = 0; x < 3 * 256; ++x) row[x] = (unsigned char)(x / 3);
    /* Statuses are ORed with |, which evaluates every operand, so later calls still run after one
       fails; rc only records that something did. */
    rc |= qzcgInitialize("host", &callbacks) | qzcgSetResource(QZCG_RESOURCE_FILE, argv[1]);
    rc |= qzcgSetMissingNozzles(NULL, 0);
    rc |= qzcgSetPrintOption("MediaType", "PP_CAD_Speed") | qzcgSetPrintOption("PageSize", "A4_ASF");
    rc |= qzcgSetPrintOption("Color", "Color") | qzcgStartJob(Count, "host") | qzcgStartPage();
    for (y = 0; y < 64 && rc == 0; ++y) rc |= qzcgRasterOut(row, (int)sizeof row, 256);
    rc |= qzcgEndPage(0) | qzcgEndJob() | qzcgRelease();
    printf("qzcg calls %s, %ld bytes printed\n", rc == 0 ? "succeeded" : "failed", written);
    /* Exit 0 needs every call to succeed and more than 1000 bytes written; exit 2 means the
       resource path was not given. */
    return rc == 0 && written > 1000 ? 0 : 1;
}
