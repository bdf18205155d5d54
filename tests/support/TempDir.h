// A private scratch directory for one test process.
#ifndef QZ_TESTS_SUPPORT_TEMPDIR_H
#define QZ_TESTS_SUPPORT_TEMPDIR_H

#include <string>

namespace qztest {

// A directory of this process alone, made on first use: a fresh
// subdirectory of $QZ_TEST_TMPDIR (set by ctest) or, without it, of /tmp.
// It is removed with everything in it when the process ends.
const std::string& TempDir();

// A path inside TempDir() that no earlier call returned: "<dir>/<stem>-<n>".
std::string TempPath(const std::string& stem);

}  // namespace qztest

#endif
