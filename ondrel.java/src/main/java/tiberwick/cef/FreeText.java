package tiberwick.cef;

/**
 * Free texts of the host's extension commands and events (titles, URLs,
 * scripts, dialog texts, JSON): backslash, line feed and carriage return
 * travel as \\, \n and \r; in a field before a payload's last, "|" as \p.
 */
final class FreeText {
    private FreeText() {
    }

    static String escape(String text) {
        StringBuilder escaped = new StringBuilder(text.length());
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            switch (c) {
                case '\\' -> escaped.append("\\\\");
                case '\n' -> escaped.append("\\n");
                case '\r' -> escaped.append("\\r");
                default -> escaped.append(c);
            }
        }
        return escaped.toString();
    }

    /** A free text in a field before a payload's last. */
    static String escapeField(String text) {
        return escape(text).replace("|", "\\p");
    }

    /**
     * Reads either form back.
     *
     * @throws IllegalArgumentException for a backslash that starts none of
     *         the four escapes
     */
    static String unescape(String text) {
        StringBuilder plain = new StringBuilder(text.length());
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (c != '\\') {
                plain.append(c);
                continue;
            }
            char next = i + 1 < text.length() ? text.charAt(i + 1) : '\0';
            plain.append(switch (next) {
                case '\\' -> '\\';
                case 'n' -> '\n';
                case 'r' -> '\r';
                case 'p' -> '|';
                default -> throw new IllegalArgumentException(
                        "bad escape at " + i + " (\\\\, \\n, \\r or \\p) in " + text);
            });
            i++;
        }
        return plain.toString();
    }
}
