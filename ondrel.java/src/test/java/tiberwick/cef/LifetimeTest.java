package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** Temporary folders and failed starts, seen from outside the program. */
class LifetimeTest {
    /** Runs ForgetfulProgram in a JVM of its own; returns it once it printed its folder. */
    private static Process forgetful(String way, boolean wait, List<Path> printed)
            throws IOException {
        List<String> command = new ArrayList<>(List.of(
                Path.of(System.getProperty("java.home"), "bin", "java").toString(),
                "-cp", System.getProperty("ondrel.testClassPath"),
                ForgetfulProgram.class.getName(), FrameQueue.outputDir().toString(), way));
        if (wait) {
            command.add("wait");
        }
        Process process = new ProcessBuilder(command)
                .redirectError(ProcessBuilder.Redirect.INHERIT).start();
        BufferedReader out = new BufferedReader(new InputStreamReader(process.getInputStream()));
        String folder = out.readLine();
        String cefProcess = out.readLine();
        if (cefProcess == null) {
            throw new AssertionError("the program printed no folder");
        }
        printed.add(Path.of(folder));
        printed.add(Path.of(cefProcess));
        return process;
    }

    /** The profile folders the stand-in's Chromium has for process {@code pid}. */
    private static List<Path> chromiumProfilesOf(String pid) throws IOException {
        try (Stream<Path> entries = Files.list(Path.of(System.getProperty("java.io.tmpdir")))) {
            return entries.filter(p -> p.getFileName().toString()
                    .startsWith("standin-chromium-" + pid + "-")).toList();
        }
    }

    /** The ondrel folders of process {@code pid} in the temporary and frame folders. */
    private static List<Path> foldersOf(long pid) throws IOException {
        List<Path> found = new ArrayList<>();
        for (Path parent : List.of(Path.of(System.getProperty("java.io.tmpdir")),
                Path.of("/dev/shm"))) {
            if (!Files.isDirectory(parent)) {
                continue;
            }
            try (Stream<Path> entries = Files.list(parent)) {
                entries.filter(p -> p.getFileName().toString().startsWith("ondrel-" + pid + "-"))
                        .forEach(found::add);
            }
        }
        return found;
    }

    /** Ending without close(), or ended by SIGTERM: CEF still shuts down and cleans up. */
    @Test
    void foldersGoWhenTheProgramForgetsToCloseOrIsTerminated() throws Exception {
        for (String way : List.of("out", "in")) {
            for (boolean terminated : new boolean[] {false, true}) {
                String name = way + (terminated ? ", terminated" : "");
                List<Path> printed = new ArrayList<>();
                Process program = forgetful(way, terminated, printed);
                if (terminated) {
                    program.destroy();
                }
                assertTrue(program.waitFor(30, TimeUnit.SECONDS), name);
                if (!terminated) {
                    assertEquals(0, program.exitValue(), name);
                }
                assertFalse(Files.exists(printed.get(0)), name + ": " + printed.get(0));
                assertEquals(List.of(), foldersOf(program.pid()), name);
                assertEquals(List.of(), chromiumProfilesOf(printed.get(1).toString()), name);
            }
        }
    }

    @Test
    void foldersOfAKilledProgramGoAtTheNextStart() throws Exception {
        List<Path> printed = new ArrayList<>();
        Process program = forgetful("out", true, printed);
        program.destroyForcibly().waitFor();
        assertTrue(Files.exists(printed.get(0)));
        try (CefRuntime runtime = CefRuntime.outOfProcess(FrameQueue.outputDir())) {
            assertEquals(List.of(), foldersOf(program.pid()));
        }
    }

    /**
     * Killed (SIGKILL) where CEF runs, the host or the program's own JVM: the
     * Chromium it started ends soon after, its pipe closed, and nothing of it
     * is left running.
     */
    @Test
    void chromiumEndsSoonAfterWhatStartedItIsKilled() throws Exception {
        for (String way : List.of("out", "in")) {
            List<Path> printed = new ArrayList<>();
            Process program = forgetful(way, true, printed);
            ProcessHandle cef = ProcessHandle.of(Long.parseLong(printed.get(1).toString()))
                    .orElseThrow();
            List<ProcessHandle> started = cef.descendants().toList();
            try {
                assertTrue(started.stream().anyMatch(p -> p.info().command()
                        .filter(c -> c.contains("chromium")).isPresent()), way + ": " + started);
                cef.destroyForcibly();
                CompletableFuture.allOf(started.stream().map(ProcessHandle::onExit)
                        .toArray(CompletableFuture[]::new)).get(20, TimeUnit.SECONDS);
            } finally {
                program.destroyForcibly().waitFor();
                started.forEach(ProcessHandle::destroyForcibly);
            }
        }
        // What the killed programs left in the temporary folder goes at the next start.
        try (CefRuntime runtime = CefRuntime.outOfProcess(FrameQueue.outputDir());
             Browser browser = runtime.createBrowser("data:text/html,<p>next",
                     new SizedView(32, 32), (pixels, width, height) -> { })) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
        }
    }

    @Test
    void aRuntimeThatCannotStartSaysWhy(@TempDir Path natives) throws Exception {
        // An output folder whose extraction directories have a file where
        // CEF wants its resources folder.
        try (Stream<Path> files = Files.list(FrameQueue.outputDir())) {
            for (Path file : files.toList()) {
                Files.createSymbolicLink(natives.resolve(file.getFileName()), file);
            }
        }
        Path script = natives.resolve("prepare-extraction-dir.sh");
        Files.delete(script);
        Files.writeString(script, "#!/bin/sh\nset -e\nmkdir -p \"$1\"\n: > \"$1/resources\"\n"
                + "printf '#!/bin/sh\\nexec %s \"$@\"\\n' '" + natives.resolve("ondrel-subprocess")
                + "' > \"$1/helper.sh\"\nchmod 755 \"$1/helper.sh\"\n");
        script.toFile().setExecutable(true);

        for (boolean inProcess : new boolean[] {false, true}) {
            CefException failed = assertThrows(CefException.class,
                    () -> (inProcess ? CefRuntime.inProcess(natives)
                            : CefRuntime.outOfProcess(natives)).close());
            assertTrue(failed.getMessage().startsWith("CEF did not start"), failed.getMessage());
            assertTrue(failed.getMessage().contains("/resources is not a directory"
                    + " (resources_dir_path)"), failed.getMessage());
        }
        assertEquals(List.of(), foldersOf(ProcessHandle.current().pid()));
    }
}
