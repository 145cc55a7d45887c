package tiberwick.cef;

import java.time.Instant;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Optional;

/** Cookies as the natives write and read them: JSON objects, an array of them for many. */
final class CookieJson {
    private CookieJson() {
    }

    static String write(Cookie cookie) {
        StringBuilder json = new StringBuilder("{");
        member(json, "name", JsonText.string(cookie.name()));
        member(json, ",\"value", JsonText.string(cookie.value()));
        member(json, ",\"domain", JsonText.string(cookie.domain()));
        member(json, ",\"path", JsonText.string(cookie.path()));
        member(json, ",\"secure", Boolean.toString(cookie.secure()));
        member(json, ",\"httpOnly", Boolean.toString(cookie.httpOnly()));
        cookie.expires().ifPresent(at -> member(json, ",\"expires",
                Double.toString(at.getEpochSecond() + at.getNano() / 1e9)));
        member(json, ",\"sameSite", JsonText.string(cookie.sameSite().name().toLowerCase(Locale.ROOT)));
        return json.append('}').toString();
    }

    private static void member(StringBuilder json, String name, String value) {
        json.append(name.startsWith(",") ? "" : "\"").append(name).append("\":").append(value);
    }

    /** The natives' array of cookies; throws IllegalArgumentException on anything else. */
    static List<Cookie> readAll(String json) {
        Reader reader = new Reader(json);
        Object value = reader.value();
        reader.end();
        if (!(value instanceof List<?> items)) {
            throw new IllegalArgumentException("not a JSON array of cookies");
        }
        List<Cookie> cookies = new ArrayList<>();
        for (Object item : items) {
            if (!(item instanceof Map<?, ?> c)) {
                throw new IllegalArgumentException("not a cookie: " + item);
            }
            Optional<Instant> expires = c.get("expires") instanceof Double seconds
                    ? Optional.of(Instant.ofEpochMilli(Math.round(seconds * 1000)))
                    : Optional.empty();
            cookies.add(new Cookie(text(c, "name"), text(c, "value"), text(c, "domain"),
                    text(c, "path"), Boolean.TRUE.equals(c.get("secure")),
                    Boolean.TRUE.equals(c.get("httpOnly")), expires, Cookie.SameSite.valueOf(
                            text(c, "sameSite").toUpperCase(Locale.ROOT))));
        }
        return cookies;
    }

    private static String text(Map<?, ?> cookie, String name) {
        if (!(cookie.get(name) instanceof String text)) {
            throw new IllegalArgumentException("a cookie without \"" + name + "\"");
        }
        return text;
    }

    /** JSON's values as maps, lists, strings, doubles, booleans and null. */
    private static final class Reader {
        private final String text;
        private int at;

        Reader(String text) {
            this.text = text;
        }

        Object value() {
            skipSpace();
            char c = peek();
            switch (c) {
                case '{':
                    return object();
                case '[':
                    return array();
                case '"':
                    return string();
                case 't':
                    return word("true", Boolean.TRUE);
                case 'f':
                    return word("false", Boolean.FALSE);
                case 'n':
                    return word("null", null);
                default:
                    return number();
            }
        }

        void end() {
            skipSpace();
            if (at != text.length()) {
                throw wrong("the end");
            }
        }

        private Map<String, Object> object() {
            Map<String, Object> members = new LinkedHashMap<>();
            at++;
            skipSpace();
            if (peek() == '}') {
                at++;
                return members;
            }
            while (true) {
                skipSpace();
                String name = string();
                skipSpace();
                expect(':');
                members.put(name, value());
                skipSpace();
                if (peek() == '}') {
                    at++;
                    return members;
                }
                expect(',');
            }
        }

        private List<Object> array() {
            List<Object> items = new ArrayList<>();
            at++;
            skipSpace();
            if (peek() == ']') {
                at++;
                return items;
            }
            while (true) {
                items.add(value());
                skipSpace();
                if (peek() == ']') {
                    at++;
                    return items;
                }
                expect(',');
            }
        }

        private String string() {
            expect('"');
            StringBuilder s = new StringBuilder();
            while (true) {
                char c = next();
                if (c == '"') {
                    return s.toString();
                }
                if (c != '\\') {
                    s.append(c);
                    continue;
                }
                char e = next();
                switch (e) {
                    case 'n' -> s.append('\n');
                    case 'r' -> s.append('\r');
                    case 't' -> s.append('\t');
                    case 'b' -> s.append('\b');
                    case 'f' -> s.append('\f');
                    case 'u' -> {
                        if (at + 4 > text.length()) {
                            throw wrong("four hex digits");
                        }
                        s.append((char) Integer.parseInt(text.substring(at, at + 4), 16));
                        at += 4;
                    }
                    default -> s.append(e);
                }
            }
        }

        private Object word(String word, Object value) {
            if (!text.startsWith(word, at)) {
                throw wrong(word);
            }
            at += word.length();
            return value;
        }

        private Double number() {
            int start = at;
            while (at < text.length() && "+-0123456789.eE".indexOf(text.charAt(at)) >= 0) {
                at++;
            }
            try {
                return Double.valueOf(text.substring(start, at));
            } catch (NumberFormatException e) {
                throw wrong("a value");
            }
        }

        private void skipSpace() {
            while (at < text.length() && Character.isWhitespace(text.charAt(at))) {
                at++;
            }
        }

        private char peek() {
            if (at >= text.length()) {
                throw wrong("more");
            }
            return text.charAt(at);
        }

        private char next() {
            char c = peek();
            at++;
            return c;
        }

        private void expect(char c) {
            if (next() != c) {
                throw wrong("'" + c + "'");
            }
        }

        private IllegalArgumentException wrong(String expected) {
            return new IllegalArgumentException("JSON: " + expected + " expected at " + at);
        }
    }
}
