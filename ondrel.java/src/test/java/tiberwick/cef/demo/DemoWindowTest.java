package tiberwick.cef.demo;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * The demo's window from ondrel's jar alone, without JavaFX on the class
 * path (JavaFX is an optional dependency), in a display of its own.
 */
class DemoWindowTest {
    @TempDir
    Path dir;

    record Run(int status, String out, String err) {
    }

    private Run run(String... arguments) throws Exception {
        List<String> command = new ArrayList<>(List.of(
                Path.of(System.getProperty("java.home"), "bin", "java").toString(),
                "-Djava.io.tmpdir=" + System.getProperty("java.io.tmpdir"), "-XX:-UsePerfData"));
        command.addAll(List.of(arguments));
        Path out = dir.resolve("out");
        Path err = dir.resolve("err");
        ProcessBuilder builder = new ProcessBuilder(command).directory(dir.toFile())
                .redirectOutput(out.toFile()).redirectError(err.toFile());
        // The jar's natives, if it extracts them, go to a cache of the test's own.
        builder.environment().put("XDG_CACHE_HOME", dir.resolve("cache").toString());
        Process java = builder.start();
        try {
            assertTrue(java.waitFor(120, TimeUnit.SECONDS), "the demo did not end");
        } finally {
            java.descendants().forEach(ProcessHandle::destroyForcibly);
            java.destroyForcibly();
            java.onExit().get(30, TimeUnit.SECONDS);
        }
        return new Run(java.exitValue(), Files.readString(out, StandardCharsets.UTF_8),
                Files.readString(err, StandardCharsets.UTF_8));
    }

    @Test
    void theSwingWindowShowsThePageAndClosesWithoutJavaFx() throws Exception {
        String jar = System.getProperty("ondrel.artifactJar");
        String tests = Path.of(DemoWindowProgram.class.getProtectionDomain().getCodeSource()
                .getLocation().toURI()).toString();
        for (String[] window : new String[][] {{"--window"}, {"--window", "swing"}}) {
            List<String> arguments = new ArrayList<>(List.of("-cp", jar + ":" + tests,
                    DemoWindowProgram.class.getName(), "336699"));
            arguments.addAll(List.of(window));
            arguments.addAll(List.of("standin:color/336699", "--size", "200x120"));
            Run run = run(arguments.toArray(String[]::new));
            assertEquals(0, run.status(), String.join(" ", window) + ": " + run.out() + run.err());
            assertEquals("closed: ondrel - standin:color/336699", run.out().strip());
        }
    }

    @Test
    void theJavaFxWindowWithoutJavaFxFailsWithOneLineNamingIt() throws Exception {
        Run run = run("-jar", System.getProperty("ondrel.artifactJar"), "--window", "fx",
                "standin:color/336699");
        assertEquals(1, run.status(), run.err());
        assertEquals(1, run.err().lines().count(), run.err());
        assertTrue(run.err().startsWith("demo failed: --window fx needs JavaFX (javafx.controls)"),
                run.err());
        assertEquals("", run.out());
    }
}
