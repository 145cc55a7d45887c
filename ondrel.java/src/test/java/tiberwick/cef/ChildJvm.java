package tiberwick.cef;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/** The command that starts a JVM of a test's own. */
final class ChildJvm {
    private ChildJvm() {
    }

    /**
     * {@code java} with {@code arguments}: its temporary folder is this JVM's,
     * and killed it leaves no perf data file in /tmp.
     */
    static List<String> java(String... arguments) {
        List<String> command = new ArrayList<>(List.of(
                Path.of(System.getProperty("java.home"), "bin", "java").toString(),
                "-Djava.io.tmpdir=" + System.getProperty("java.io.tmpdir"),
                "-XX:-UsePerfData"));
        command.addAll(List.of(arguments));
        return command;
    }
}
