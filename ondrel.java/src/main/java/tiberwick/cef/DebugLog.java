package tiberwick.cef;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;

/** CEF's log in an extraction directory, read for what a user needs to know. */
final class DebugLog {
    private DebugLog() {
    }

    static Path of(Path extractionDir) {
        return extractionDir.resolve("debug.log");
    }

    static boolean contains(Path extractionDir, String text) {
        return lines(extractionDir).stream().anyMatch(line -> line.contains(text));
    }

    /** The texts of the ERROR lines, joined; "" when there are none. */
    static String errors(Path extractionDir) {
        return lines(extractionDir).stream()
                .filter(line -> line.contains(":ERROR:"))
                .map(line -> line.substring(line.indexOf("] ") + 2))
                .distinct()
                .collect(Collectors.joining("; "));
    }

    /** The text of the last ERROR line; "" when there is none. */
    static String lastError(Path extractionDir) {
        return last(extractionDir, ":ERROR:");
    }

    /** The text of the last FATAL line, with which CEF ended its process; "" when none. */
    static String lastFatal(Path extractionDir) {
        return last(extractionDir, ":FATAL:");
    }

    private static String last(Path extractionDir, String level) {
        List<String> found = lines(extractionDir).stream()
                .filter(line -> line.contains(level))
                .toList();
        if (found.isEmpty()) {
            return "";
        }
        String line = found.get(found.size() - 1);
        return line.substring(line.indexOf("] ") + 2);
    }

    static List<String> lines(Path extractionDir) {
        try (Stream<String> lines = Files.lines(of(extractionDir))) {
            return lines.toList();
        } catch (IOException | java.io.UncheckedIOException e) {
            return List.of();
        }
    }
}
