package tiberwick.cef;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * What the host writes to its standard error (its own diagnostics and CEF's
 * and Chromium's log lines), read on a thread of its own and told through
 * {@link System.Logger} "tiberwick.cef.host" instead of the program's
 * standard error. What the program already has as an exception is told at
 * DEBUG or TRACE, which print nothing by default; what it cannot otherwise
 * know at WARNING. Until CEF has started the lines wait: a start that fails
 * throws with its reason, and its lines are told at DEBUG.
 */
final class HostDiagnostics {
    static final String LOGGER = "tiberwick.cef.host";
    private static final System.Logger LOG = System.getLogger(LOGGER);
    /** Chromium's form: "[pid:tid:MMDD/HHMMSS.micros:LEVEL:file(line)] text". */
    private static final Pattern CHROMIUM_LINE =
            Pattern.compile("\\[\\d+:\\d+:[^:\\]]*:(VERBOSE\\d*|INFO|WARNING|ERROR|FATAL):");
    /** Lines kept while CEF starts; a host that writes more is not starting well. */
    private static final int MOST_WAITING = 1000;

    private enum Phase {
        STARTING, STARTED, FAILING, FAILED
    }

    private final BufferedReader in;
    private final Thread reader;
    private final List<String> waiting = new ArrayList<>();  // Guarded by this.
    private Phase phase = Phase.STARTING;                    // Guarded by this.

    HostDiagnostics(InputStream hostStderr) {
        in = new BufferedReader(new InputStreamReader(hostStderr, StandardCharsets.UTF_8
                .newDecoder().onMalformedInput(CodingErrorAction.REPLACE)
                .onUnmappableCharacter(CodingErrorAction.REPLACE)));
        reader = new Thread(this::readLines, "ondrel-host-stderr");
        reader.setDaemon(true);
        reader.start();
    }

    /**
     * How a line of the host's is told. The host's "command ... failed" and
     * "received unknown command" come with the error response the program
     * got as an exception; CEF's FATAL line is the reason every call fails
     * with once the host has ended.
     */
    static System.Logger.Level levelOf(String line) {
        Matcher chromium = CHROMIUM_LINE.matcher(line);
        if (chromium.lookingAt()) {
            return switch (chromium.group(1)) {
                case "INFO", "FATAL" -> System.Logger.Level.DEBUG;
                case "WARNING", "ERROR" -> System.Logger.Level.WARNING;
                default -> System.Logger.Level.TRACE;
            };
        }
        if ((line.startsWith("command ") && line.contains(" failed"))
                || line.startsWith("received unknown command ")) {
            return System.Logger.Level.DEBUG;
        }
        return System.Logger.Level.WARNING;
    }

    /** CEF has started: the lines that waited are told as any later one. */
    void started() {
        List<String> lines;
        synchronized (this) {
            phase = Phase.STARTED;
            lines = new ArrayList<>(waiting);
            waiting.clear();
        }
        lines.forEach(line -> LOG.log(levelOf(line), line));
    }

    /**
     * CEF did not start, and the host has ended or is ending: its lines,
     * read to their end within {@code limit}, for the exception's reason;
     * they and any later one are told at DEBUG.
     */
    List<String> failed(Duration limit) {
        synchronized (this) {
            phase = Phase.FAILING;
        }
        awaitEnd(limit);
        List<String> lines;
        synchronized (this) {
            phase = Phase.FAILED;
            lines = new ArrayList<>(waiting);
            waiting.clear();
        }
        lines.forEach(line -> LOG.log(System.Logger.Level.DEBUG, line));
        return lines;
    }

    /** Once the host has ended: waits for the last line. */
    void awaitEnd(Duration limit) {
        if (Thread.currentThread() == reader || limit.isZero()) {
            return;
        }
        try {
            reader.join(limit.toMillis());
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private void readLines() {
        try {
            for (String line; (line = in.readLine()) != null; ) {
                take(line);
            }
        } catch (IOException e) {
            // The JDK closes a dead process's pipe under its reader: the end.
        }
    }

    private void take(String line) {
        System.Logger.Level level;
        synchronized (this) {
            switch (phase) {
                case STARTING, FAILING:
                    if (waiting.size() < MOST_WAITING) {
                        waiting.add(line);
                    }
                    return;
                case FAILED:
                    level = System.Logger.Level.DEBUG;
                    break;
                default:
                    level = levelOf(line);
                    break;
            }
        }
        LOG.log(level, line);
    }
}
