// Runs a measurement in a fresh child process, so nothing an earlier run
// left behind (warm heap, touched pages, built tables) and no resident set
// of the parent counts in it. The result travels back through a pipe, so it
// must be trivially copyable.
#ifndef QZ_BENCH_CHILDPROCESS_H
#define QZ_BENCH_CHILDPROCESS_H

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <type_traits>

namespace qzbench {

// fn() in a forked child; true with *out set when the child wrote its result
// and exited cleanly.
template <typename Result, typename Fn>
bool RunInChild(Fn fn, Result* out)
{
    static_assert(std::is_trivially_copyable_v<Result>);
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const Result child = fn();
        const ssize_t n = write(fds[1], &child, sizeof child);
        _exit(n == static_cast<ssize_t>(sizeof child) ? 0 : 1);
    }
    close(fds[1]);
    bool ok = false;
    if (pid > 0) {
        ok = read(fds[0], out, sizeof *out) == static_cast<ssize_t>(sizeof *out);
        int status = 0;
        waitpid(pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    close(fds[0]);
    return ok;
}

}  // namespace qzbench

#endif
