// Free texts as the host writes and reads them; Java's FreeText reads and
// writes the same (its FreeTextTest holds the same cases).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "FreeText.h"

namespace {

using ondrel::escapeFreeText;
using ondrel::escapeFreeTextField;
using ondrel::unescapeFreeText;

TEST(FreeText, EscapesKeepATextOnItsLineAndInItsField) {
  struct Case {
    std::string plain;
    std::string escaped;
    std::string asField;
  };
  for (const Case& c : {
           Case{"", "", ""},
           Case{"plain | text, é", "plain | text, é", "plain \\p text, é"},
           Case{"a\\b", "a\\\\b", "a\\\\b"},
           Case{"one\ntwo\r\n", "one\\ntwo\\r\\n", "one\\ntwo\\r\\n"},
           Case{"\\n", "\\\\n", "\\\\n"},
           Case{"|\\p", "|\\\\p", "\\p\\\\p"},
       }) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(escapeFreeText(c.plain), c.escaped);
    EXPECT_EQ(escapeFreeTextField(c.plain), c.asField);
    EXPECT_EQ(unescapeFreeText(c.escaped), c.plain);
    EXPECT_EQ(unescapeFreeText(c.asField), c.plain);
  }
}

TEST(FreeText, AnUnknownOrUnfinishedEscapeIsAnErrorNamingWhere) {
  for (const char* bad : {"a\\tb", "end\\", "\\x", "\\\\\\"}) {
    SCOPED_TRACE(bad);
    try {
      unescapeFreeText(bad);
      ADD_FAILURE() << "read";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("bad escape at "), std::string::npos) << e.what();
    }
  }
  try {
    unescapeFreeText("ab\\q");
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()), "bad escape at 2 (\\\\, \\n, \\r or \\p) in \"ab\\\\q\"");
  }
}

TEST(FreeText, AQuotedValueStaysOneShortLineOfUtf8) {
  EXPECT_EQ(ondrel::quoted("x"), "\"x\"");
  EXPECT_EQ(ondrel::quoted("a\nb"), "\"a\\nb\"");
  // Bytes that are not UTF-8 (a lone continuation, a surrogate, a cut
  // sequence) read as U+FFFD each.
  EXPECT_EQ(ondrel::quoted("\x80\xED\xA0\x80\xC3"),
            "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
  EXPECT_EQ(ondrel::quoted(std::string(64, 'a')), "\"" + std::string(64, 'a') + "\"");
  EXPECT_EQ(ondrel::quoted(std::string(1000, 'a')),
            "\"" + std::string(64, 'a') + "\"... (1000 bytes)");
  // A character is not cut in two: the one that crosses the limit is kept.
  const std::string accents = std::string(63, 'a') + "é" + "tail";
  EXPECT_EQ(ondrel::quoted(accents),
            "\"" + std::string(63, 'a') + "é\"... (" + std::to_string(accents.size()) + " bytes)");
}

}  // namespace
