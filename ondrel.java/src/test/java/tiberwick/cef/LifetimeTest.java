package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** Temporary folders and failed starts, seen from outside the program. */
class LifetimeTest {
    /** Runs ForgetfulProgram in a JVM of its own; returns it once it printed its folder. */
    private static Process forgetful(String way, boolean wait, List<Path> printed)
            throws IOException {
        List<String> command = ChildJvm.java("-cp", System.getProperty("ondrel.testClassPath"),
                ForgetfulProgram.class.getName(), FrameQueue.outputDir().toString(), way);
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
     * What the start-up sweep may take: a folder named for a process that
     * does not run, of this user, writable by nobody else, and locked by
     * nobody; never what a link leads to.
     */
    @Test
    void theSweepTakesOnlyThisUsersUnlockedFoldersAndFollowsNoLink() throws Exception {
        Path first = Folders.framesDir();
        Path parent = first.getParent();
        Folders.delete(first);
        String dead = PREFIX_OF_NO_PROCESS;
        List<Path> made = new ArrayList<>();
        Path outside = Files.createTempDirectory("sweep-outside");
        made.add(outside);
        Process holder = null;
        try {
            Files.writeString(outside.resolve("kept.txt"), "not the sweep's");
            Path stale = parent.resolve(dead + "stale");
            made.add(Files.createDirectory(stale));
            Files.createDirectory(stale.resolve("sub"));
            Files.writeString(stale.resolve("sub").resolve("frame"), "x");
            Files.createSymbolicLink(stale.resolve("link"), outside);
            Files.createSymbolicLink(stale.resolve("sub").resolve("file-link"),
                    outside.resolve("kept.txt"));
            Path shared = parent.resolve(dead + "shared");
            made.add(Files.createDirectory(shared));
            Files.setPosixFilePermissions(shared, PosixFilePermissions.fromString("rwxrwxrwx"));
            Path linked = parent.resolve(dead + "linked");
            made.add(Files.createSymbolicLink(linked, outside));
            // A live JVM's folder, named as a JVM in another PID namespace
            // would name it: its id means nothing here.
            holder = new ProcessBuilder(ChildJvm.java("-cp", System.getProperty("ondrel.testClassPath"),
                    FolderHolder.class.getName())).redirectError(ProcessBuilder.Redirect.INHERIT)
                    .start();
            Path held = Path.of(new BufferedReader(new InputStreamReader(holder.getInputStream()))
                    .readLine());
            made.add(held);
            Path elsewhere = parent.resolve(dead + "elsewhere");
            Files.move(held, elsewhere);
            made.add(elsewhere);
            Path others = null;
            if (isRoot()) {
                others = parent.resolve(dead + "nobody");
                made.add(Files.createDirectory(others));
                Files.setOwner(others, others.getFileSystem().getUserPrincipalLookupService()
                        .lookupPrincipalByName("nobody"));
            } else {
                System.err.println("not root: no folder of another user to leave alone");
            }

            Folders.delete(Folders.framesDir());

            assertFalse(Files.exists(stale, LinkOption.NOFOLLOW_LINKS), stale.toString());
            assertEquals("not the sweep's", Files.readString(outside.resolve("kept.txt")));
            assertTrue(Files.isDirectory(shared), "writable by others: " + shared);
            assertTrue(Files.isSymbolicLink(linked), "a link: " + linked);
            assertTrue(Files.isDirectory(elsewhere), "locked by a live JVM: " + elsewhere);
            if (others != null) {
                assertTrue(Files.isDirectory(others), "another user's: " + others);
            }
        } finally {
            if (holder != null) {
                holder.getOutputStream().close();
                holder.waitFor(30, TimeUnit.SECONDS);
                holder.destroyForcibly();
            }
            for (Path path : made) {
                Folders.deleteTree(path);
            }
        }
    }

    /** A folder name's start for a process id no system gives out. */
    private static final String PREFIX_OF_NO_PROCESS = "ondrel-" + Long.MAX_VALUE / 2 + "-";

    private static boolean isRoot() {
        return "root".equals(System.getProperty("user.name"));
    }

    /** InProcessFaultsProgram's lines in {@code mode}, and how its JVM ended. */
    private static List<String> inProcessFaults(String mode) throws Exception {
        Process program = new ProcessBuilder(ChildJvm.java(
                "-cp", System.getProperty("ondrel.testClassPath"),
                InProcessFaultsProgram.class.getName(), FrameQueue.outputDir().toString(), mode))
                .redirectError(ProcessBuilder.Redirect.INHERIT).start();
        try {
            List<String> lines = new ArrayList<>(new BufferedReader(
                    new InputStreamReader(program.getInputStream())).lines().toList());
            assertTrue(program.waitFor(30, TimeUnit.SECONDS), mode + ": " + lines);
            lines.add("exit " + program.exitValue());
            return lines;
        } finally {
            program.destroyForcibly();
        }
    }

    /**
     * CEF's start must leave the JVM's signal handlers alone (Chromium's would
     * put SIGSEGV back at its default): HotSpot's compiled code takes its null
     * checks and safepoints through them.
     */
    @Test
    void inProcessTheJvmKeepsItsSignalHandlers() throws Exception {
        assertEquals(List.of("null checks taken: 20000", "closed", "exit 0"),
                inProcessFaults("null-checks"));
    }

    /**
     * In process Chromium stands for CEF's browser process, which is the JVM:
     * a real CEF cannot lose it and live on. Its death is every renderer's,
     * and CEF takes no more work; the JVM stays up.
     */
    @Test
    void chromiumDyingInProcessEndsEveryRendererAndRefusesWhatFollows() throws Exception {
        String ended = "the page's renderer process ended: killed, error code 9";
        assertEquals(List.of("told: PROCESS_WAS_KILLED 9 9",
                "waiting: CefException: " + ended,
                "evaluate: CefException: " + ended,
                "load: LoadException: loading data:text/html,again failed: ERR_FAILED (-2)",
                "cookies: CefException: the cookie store cannot be reached (CEF is not running)",
                "pdf: CefException: the page could not be printed to a PDF",
                "open: CEF refused to create the browser: CreateBrowser: Chromium, CEF's"
                        + " browser process here, has gone",
                "closed", "exit 0"), inProcessFaults("chromium-dies"));
    }

    /** Out of process the host is CEF's browser process: Chromium's death ends it, as a crash. */
    @Test
    void chromiumDyingOutOfProcessEndsTheHostAndTheRuntimeIsGone() throws Exception {
        CompletableFuture<String> gone = new CompletableFuture<>();
        // The browser's close() at the end finds its host gone, and has nothing to close.
        try (CefRuntime runtime = CefRuntime.outOfProcess(FrameQueue.outputDir());
             Browser browser = runtime.newBrowser("data:text/html,<p>up")
                    .view(new SizedView(64, 64)).listener(new BrowserListener() {
                        @Override
                        public void onRuntimeGone(String why) {
                            gone.complete(why);
                        }
                    }).open()) {
            browser.firstLoad().get(30, TimeUnit.SECONDS);
            CompletableFuture<String> waiting = browser.evaluate("new Promise(() => {})");
            String started = DebugLog.lines(runtime.extractionDir()).stream()
                    .filter(line -> line.contains("Chromium started through")).findFirst()
                    .orElseThrow();
            int pid = started.indexOf("(pid ") + 5;
            ProcessHandle.of(Long.parseLong(started.substring(pid, started.indexOf(',', pid))))
                    .orElseThrow().destroyForcibly();

            String why = gone.get(30, TimeUnit.SECONDS);
            assertTrue(why.contains("(Chromium, CEF's browser process here, has gone"
                    + " (killed by signal 9))"), why);
            ExecutionException failed = assertThrows(ExecutionException.class,
                    () -> waiting.get(5, TimeUnit.SECONDS));
            assertEquals(why, failed.getCause().getMessage());
            Process host = ((OutOfProcessRuntime) runtime).process();
            assertTrue(host.waitFor(10, TimeUnit.SECONDS));
            assertEquals(128 + 6, host.exitValue());  // SIGABRT, as CEF's fatal errors end it.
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
