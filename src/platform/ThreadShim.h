// Thin layer over POSIX threads as flat functions: thread
// records, critical sections, manual-reset events and sleep in milliseconds.
// The shims keep no state of their own; every lock belongs to the caller's
// record. Failures return -10.
#ifndef QZ_PLATFORM_THREADSHIM_H
#define QZ_PLATFORM_THREADSHIM_H

#include <cstdint>
#include <pthread.h>

// Manual-reset event: once set it stays set until reset.
struct CEVENT {
    uint32_t state;  // 0 or 1
    pthread_mutex_t mutex;
    pthread_cond_t cond;
};

// One worker thread; callers keep arrays of these.
struct CTHREAD_STRUCT_tag {
    pthread_t thread;
    void (*entry)(void*);
    void* argument;
    CEVENT event;
    uint32_t status;  // set to 0 by ht_begin_thread
};

constexpr int kHtThreadError = -10;
constexpr int kHtMaxThreads = 16;  // most threads joined or closed at once

// Starts a thread running thread_entry_point on the record; 0 or -10 (null
// record or entry, or creation failed).
int ht_begin_thread(CTHREAD_STRUCT_tag* record);
// Thread body: calls entry(argument) when both record and entry are set.
void* thread_entry_point(void* record);
// Joins the n threads of the array in order; -10 (joining none) when n is
// outside 1..16 or the array is null.
int ht_wait_multi_thread(CTHREAD_STRUCT_tag* records, int n);
// Checks the arguments only: 0 for n in 1..16 and a non-null array, else -10.
int ht_close_handle(CTHREAD_STRUCT_tag* records, int n);

// Critical sections: a caller-owned mutex.
int ht_cs_init(pthread_mutex_t* cs);    // 1, or 0 when null
int ht_cs_delete(pthread_mutex_t* cs);  // the system's result (EINVAL when null)
int ht_cs_enter(pthread_mutex_t* cs);   // locks when not null; 1
int ht_cs_leave(pthread_mutex_t* cs);   // unlocks when not null; 0

// Events of a thread record; 0, or -10 when null.
int ht_init_event(CTHREAD_STRUCT_tag* record);
int ht_set_event(CTHREAD_STRUCT_tag* record);
int ht_reset_event(CTHREAD_STRUCT_tag* record);
// Waits until the event is set; it stays set. 0, or -10 when null.
int ht_wait_single_thread(CEVENT* event);

// Sleeps the given milliseconds (negative counts as 0); 0, or -1 on failure.
int ht_sleep(int milliseconds);

#endif
