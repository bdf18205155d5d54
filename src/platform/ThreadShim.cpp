/*
 * Maps a thread-record API onto pthreads. ht_begin_thread starts thread_entry_point on a record,
 * which calls the record's entry with its argument, and ht_wait_multi_thread joins an array of
 * such records. Each record carries a manual-reset event made of a flag, a mutex and a condition
 * variable. ht_init_event must build that event before it is set, reset or waited on.
 */
#include "platform/ThreadShim.h"

#include <cerrno>
#include <cstring>
#include <ctime>

int ht_begin_thread(CTHREAD_STRUCT_tag* record)
{
    if (!record || !record->entry) return kHtThreadError;
    record->status = 0;  // before the thread exists, so it never races the thread
    // The new thread holds the record's address, so the record must stay in place until the thread
    // is joined.
    if (pthread_create(&record->thread, nullptr, thread_entry_point, record) != 0) return kHtThreadError;
    return 0;
}

void* thread_entry_point(void* record)
{
    auto* r = static_cast<CTHREAD_STRUCT_tag*>(record);
    if (r && r->entry) r->entry(r->argument);
    return nullptr;
}

int ht_close_handle(CTHREAD_STRUCT_tag* records, int n)
{
    if (!records || n < 1 || n > kHtMaxThreads) return kHtThreadError;
    return 0;
}

int ht_wait_multi_thread(CTHREAD_STRUCT_tag* records, int n)
{
    if (ht_close_handle(records, n) != 0) return kHtThreadError;
    for (int i = 0; i < n; ++i) pthread_join(records[i].thread, nullptr);
    return 0;
}

int ht_cs_init(pthread_mutex_t* cs)
{
    if (!cs) return 0;
    std::memset(cs, 0, sizeof *cs);
    pthread_mutex_init(cs, nullptr);
    return 1;
}

int ht_cs_delete(pthread_mutex_t* cs)
{
    if (!cs) return EINVAL;
    return pthread_mutex_destroy(cs);
}

int ht_cs_enter(pthread_mutex_t* cs)
{
    if (cs) pthread_mutex_lock(cs);
    return 1;
}

int ht_cs_leave(pthread_mutex_t* cs)
{
    if (cs) pthread_mutex_unlock(cs);
    return 0;
}

int ht_init_event(CTHREAD_STRUCT_tag* record)
{
    if (!record) return kHtThreadError;
    CEVENT& e = record->event;
    e.state = 0;
    std::memset(&e.mutex, 0, sizeof e.mutex);
    std::memset(&e.cond, 0, sizeof e.cond);
    pthread_mutex_init(&e.mutex, nullptr);
    pthread_cond_init(&e.cond, nullptr);
    return 0;
}

int ht_set_event(CTHREAD_STRUCT_tag* record)
{
    if (!record) return kHtThreadError;
    CEVENT& e = record->event;
    // The flag changes under the lock, so a waiter between its test and its wait cannot miss it.
    pthread_mutex_lock(&e.mutex);
    e.state = 1;
    pthread_mutex_unlock(&e.mutex);
    // A manual-reset event releases every waiter, not just one.
    pthread_cond_broadcast(&e.cond);
    return 0;
}

int ht_reset_event(CTHREAD_STRUCT_tag* record)
{
    if (!record) return kHtThreadError;
    CEVENT& e = record->event;
    // Under the event's lock, so a waiter never reads a half-done change.
    pthread_mutex_lock(&e.mutex);
    e.state = 0;
    pthread_mutex_unlock(&e.mutex);
    return 0;
}

int ht_wait_single_thread(CEVENT* event)
{
    if (!event) return kHtThreadError;
    // The loop retests the flag after every wake, which covers spurious wakeups. It leaves the
    // flag set, so later waits return at once until a reset.
    pthread_mutex_lock(&event->mutex);
    while (event->state != 1) pthread_cond_wait(&event->cond, &event->mutex);
    pthread_mutex_unlock(&event->mutex);
    return 0;
}

int ht_sleep(int milliseconds)
{
    if (milliseconds < 0) milliseconds = 0;
    struct timespec ts;
    ts.tv_sec = milliseconds / 1000;
    ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    // When interrupted, nanosleep writes the time left back into ts, so the next pass sleeps only
    // the rest; 1500 ms is 1 s plus 500000000 ns.
    while (nanosleep(&ts, &ts) != 0) {
        if (errno != EINTR) return -1;
    }
    return 0;
}
