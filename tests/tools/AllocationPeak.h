// The test program's operator new counts the bytes it holds: a test reads
// how much memory a call took at its peak, whatever it allocated inside.
//
//   const qztest::AllocationPeak peak;
//   Decode(...);
//   EXPECT_LT(peak.Bytes(), 1 << 20);
#ifndef QZ_TESTS_TOOLS_ALLOCATIONPEAK_H
#define QZ_TESTS_TOOLS_ALLOCATIONPEAK_H

#include <cstddef>

namespace qztest {

// The most bytes held through operator new since it was made, beyond those
// held when it was made.
class AllocationPeak {
public:
    AllocationPeak();
    std::size_t Bytes() const;

private:
    std::size_t base_;
};

}  // namespace qztest

#endif
