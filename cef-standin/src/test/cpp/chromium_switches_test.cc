// The switches the stand-in starts Chromium with, merged with an embedder's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chromium_switches.h"

namespace {

using Switches = std::vector<std::string>;

// The merged switch stands where the first of its name stood, with the values joined by commas in
// the order given. Other switches keep their places.
TEST(ChromiumSwitches, FeatureListsBecomeOneSwitchEachSoNoneIsLost) {
  struct Case {
    Switches given;
    Switches merged;
  };
  // The last two cases are the edges: an empty list adds no stray comma, and only exact names with
  // a value are merged, so --disable-features-x stays twice and a bare --enable-features is kept.
  const Case cases[] = {
      {{"--disable-features=A", "--lang=de", "--disable-features=B,C"},
       {"--disable-features=A,B,C", "--lang=de"}},
      {{"--enable-features=A", "--disable-features=B", "--enable-features=C"},
       {"--enable-features=A,C", "--disable-features=B"}},
      {{"--disable-blink-features=A", "--disable-blink-features=B", "--disable-features=C"},
       {"--disable-blink-features=A,B", "--disable-features=C"}},
      {{"--disable-features=", "--disable-features=A", "--disable-features="},
       {"--disable-features=A"}},
      {{"--disable-features-x=A", "--disable-features-x=B", "--enable-features"},
       {"--disable-features-x=A", "--disable-features-x=B", "--enable-features"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(standin::WithFeaturesMerged(c.given), c.merged) << c.given.front();
}

}  // namespace
