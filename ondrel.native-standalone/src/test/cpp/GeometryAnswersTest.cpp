// The peer's screen point answers, at the edges of what an int holds.
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include "GeometryAnswers.h"

namespace {

TEST(GeometryAnswers, ScreenPointsTruncateTowardZeroWithinTheRangeOfAnInt) {
  struct Case {
    const char* answer;
    std::pair<int, int> point;
  };
  const Case fits[] = {
      {"1100.9,630.2", {1100, 630}},
      {"-0.7,5.9", {0, 5}},
      {"-2147483648,2147483520", {INT_MIN, 2147483520}},  // Both ends as floats hold them.
  };
  for (const auto& c : fits)
    EXPECT_EQ(ondrel::parseScreenPoint(c.answer), c.point) << c.answer;

  for (const char* answer : {"2147483648,0", "0,-2147483904", "inf,0", "nan,0", "0,1e10"})
    EXPECT_THROW(ondrel::parseScreenPoint(answer), std::out_of_range) << answer;
  EXPECT_EQ(ondrel::parseScreenPoint("null"), std::nullopt);
}

}  // namespace
