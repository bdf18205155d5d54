// How many threads a stage that splits its work may use: QZ_THREADS when it
// holds a count of 1 or more, else the machine's cores (at least 2); never
// more than `most`. One count for every pool of the library, so that
// QZ_THREADS=1 runs each of them on the calling thread alone.
#ifndef QZ_PLATFORM_WORKERCOUNT_H
#define QZ_PLATFORM_WORKERCOUNT_H

int WorkerCount(int most);

#endif
