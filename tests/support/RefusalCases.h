// A table of ways to break a kit resource, each with the error code its
// parser must record: ExpectRefusals builds each broken resource, parses
// it, and checks that the parse failed with that code.
//
//   const qztest::Refusal<qztest::DitherOffset> cases[] = {
//       {"version", [](qztest::DitherOffset& d) { d.version = 2; }, 5052}};
//   qztest::ExpectRefusals(cases, [&](const Blob& b) { ... return {p != nullptr, err}; });
#ifndef QZ_TESTS_SUPPORT_REFUSALCASES_H
#define QZ_TESTS_SUPPORT_REFUSALCASES_H

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <utility>

namespace qztest {

template <typename Kit>
struct Refusal {
  const char* what;
  void (*edit)(Kit&);
  uint32_t code;
};

// parse(kit) returns {parsed, error record}.
template <typename Kit, typename Parse>
void ExpectRefusals(std::span<const Refusal<Kit>> cases, Parse parse) {
  for (const Refusal<Kit>& c : cases) {
    Kit kit;
    c.edit(kit);
    const std::pair<bool, uint32_t> got = parse(kit);
    EXPECT_FALSE(got.first) << c.what;
    EXPECT_EQ(got.second, c.code) << c.what;
  }
}

}  // namespace qztest

#endif
