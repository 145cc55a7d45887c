package tiberwick.cef;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Optional;
import java.util.regex.Pattern;

/**
 * What a runtime asks of CEF before it starts, checked as the natives check
 * it and written to the extraction directory's file "settings", one
 * "name=value" line each. Beyond what the program asks, the library logs at
 * {@link LogSeverity#INFO}, CEF's own default: the host's verbose default
 * is for its protocol peers, and fills the log of a real Chromium quickly.
 */
final class RuntimeSettings {
    static final LogSeverity DEFAULT_LOG_SEVERITY = LogSeverity.INFO;

    private static final Pattern LANGUAGE = Pattern.compile("[A-Za-z]{2,8}(-[A-Za-z0-9]{1,8})*");
    private static final Pattern NO_SPACE = Pattern.compile("[^\\s\\p{Cntrl}]+");
    private static final Pattern PRINTABLE = Pattern.compile("[^\\p{Cntrl}]+");

    private final Map<String, String> values = new LinkedHashMap<>();

    RuntimeSettings() {
        logSeverity(DEFAULT_LOG_SEVERITY);
    }

    void profile(Path folder) {
        String path = folder.toAbsolutePath().normalize().toString();
        if (!PRINTABLE.matcher(path).matches()) {
            throw new IllegalArgumentException("profile: the folder's path " + path
                    + " holds a control character");
        }
        if (folder.toAbsolutePath().normalize().getNameCount() == 0) {
            throw new IllegalArgumentException("profile: the folder must not be the file system's"
                    + " root");
        }
        values.put("profile", path);
    }

    void userAgent(String userAgent) {
        if (userAgent == null) {
            throw new NullPointerException("userAgent");
        }
        if (userAgent.isEmpty()) {
            throw new IllegalArgumentException("userAgent: must not be empty");
        }
        int control = userAgent.codePoints().filter(Character::isISOControl).findFirst().orElse(-1);
        if (control >= 0) {
            throw new IllegalArgumentException(String.format("userAgent: \"%s\" holds a control"
                    + " character, U+%04X", FreeText.escape(userAgent), control));
        }
        values.put("user-agent", userAgent);
    }

    void locale(String locale) {
        values.put("locale", checked("locale", locale, LANGUAGE,
                "a language code such as \"en-US\""));
    }

    /**
     * The environment's LANGUAGE that asks Chromium for the locale, if one
     * was asked: on Linux Chromium takes its language from the environment
     * alone ("de-CH" is "de_CH").
     */
    Optional<String> languageVariable() {
        return Optional.ofNullable(values.get("locale")).map(locale -> locale.replace('-', '_'));
    }

    void acceptLanguages(List<String> languages) {
        if (languages.isEmpty()) {
            throw new IllegalArgumentException("acceptLanguages: at least one language");
        }
        for (String language : languages) {
            checked("acceptLanguages", language, LANGUAGE, "a language code such as \"de-CH\"");
        }
        values.put("accept-languages", String.join(",", languages));
    }

    void logSeverity(LogSeverity severity) {
        values.put("log-severity", severity.settingValue);
    }

    void proxy(String server, List<String> bypass) {
        values.put("proxy-server", checked("proxy", server, NO_SPACE,
                "a server such as \"127.0.0.1:3128\" or \"socks5://proxy:1080\", without spaces"));
        for (String host : bypass) {
            checked("proxy", host, NO_SPACE, "a host or pattern without spaces");
            if (host.indexOf(';') >= 0 || host.indexOf(',') >= 0) {
                throw new IllegalArgumentException("proxy: the bypass entry \"" + host
                        + "\" holds a separator; give each host on its own");
            }
        }
        if (bypass.isEmpty()) {
            values.remove("proxy-bypass-list");
        } else {
            values.put("proxy-bypass-list", String.join(";", bypass));
        }
    }

    void remoteDebuggingPort(int port) {
        if (port < 1024 || port > 65535) {
            throw new IllegalArgumentException("remoteDebuggingPort: " + port
                    + " is not a port from 1024 to 65535");
        }
        values.put("remote-debugging-port", Integer.toString(port));
    }

    /** Writes the file into {@code extractionDir}. */
    void writeTo(Path extractionDir) throws IOException {
        StringBuilder text = new StringBuilder();
        values.forEach((name, value) -> text.append(name).append('=').append(value).append('\n'));
        Files.writeString(extractionDir.resolve("settings"), text, StandardCharsets.UTF_8,
                StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE);
    }

    private static String checked(String setting, String value, Pattern form, String expected) {
        if (value == null) {
            throw new NullPointerException(setting);
        }
        if (!form.matcher(value).matches()) {
            throw new IllegalArgumentException(setting + ": \"" + value + "\" is not " + expected);
        }
        return value;
    }
}
