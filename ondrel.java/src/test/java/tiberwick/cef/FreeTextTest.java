package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.util.List;
import org.junit.jupiter.api.Test;

/** Free texts as the library writes and reads them: the host's FreeTextTest holds the same cases. */
class FreeTextTest {
    record Case(String plain, String escaped, String asField) {
    }

    @Test
    void escapesKeepATextOnItsLineAndTheHostsFieldFormReadsBack() {
        for (Case c : List.of(
                new Case("", "", ""),
                new Case("plain | text, \u00e9", "plain | text, \u00e9", "plain \\p text, \u00e9"),
                new Case("a\\b", "a\\\\b", "a\\\\b"),
                new Case("one\ntwo\r\n", "one\\ntwo\\r\\n", "one\\ntwo\\r\\n"),
                new Case("\\n", "\\\\n", "\\\\n"),
                new Case("|\\p", "|\\\\p", "\\p\\\\p"))) {
            assertEquals(c.escaped(), FreeText.escape(c.plain()), c.plain());
            assertEquals(c.plain(), FreeText.unescape(c.escaped()), c.plain());
            assertEquals(c.plain(), FreeText.unescape(c.asField()), c.plain());
        }
    }

    @Test
    void anUnknownOrUnfinishedEscapeIsAnErrorNamingWhere() {
        for (String bad : List.of("a\\tb", "end\\", "\\x", "\\\\\\")) {
            IllegalArgumentException e =
                    assertThrows(IllegalArgumentException.class, () -> FreeText.unescape(bad), bad);
            assertEquals(true, e.getMessage().startsWith("bad escape at "), e.getMessage());
        }
        assertEquals("bad escape at 2 (\\\\, \\n, \\r or \\p) in ab\\q",
                assertThrows(IllegalArgumentException.class, () -> FreeText.unescape("ab\\q"))
                        .getMessage());
    }
}
