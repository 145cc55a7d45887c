package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeFalse;

import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * ondrel's jar with natives, copied away from the build with a program
 * compiled against the library alone, run in JVMs of their own with a
 * fresh user cache.
 */
class JarWithNativesTest {
    private static final String EXTRACTED = "INFO: extracting ondrel's natives into ";
    @TempDir
    static Path machine;
    private static Path classPath;
    private static Path jarCopy;

    @BeforeAll
    static void copyTheJarsAway() throws Exception {
        Path jar = Path.of(System.getProperty("ondrel.artifactJar"));
        Path program = Path.of(JarAloneProgram.class.getProtectionDomain().getCodeSource()
                .getLocation().toURI());
        Path copy = Files.copy(jar, machine.resolve(jar.getFileName()));
        jarCopy = copy;
        Path programCopy = Files.copy(program, machine.resolve("program.jar"));
        classPath = Path.of(copy + ":" + programCopy);
    }

    /** A JVM running JarAloneProgram with {@code cache} as the user's cache. */
    private static Process start(Path cache, String way, boolean wait) throws IOException {
        return start(cache, way, wait, List.of());
    }

    private static Process start(Path cache, String way, boolean wait, List<String> prefix)
            throws IOException {
        List<String> command = new ArrayList<>(prefix);
        command.addAll(ChildJvm.java("-cp", classPath.toString(), JarAloneProgram.class.getName(),
                way, FrameQueue.outputDir().getParent().toString()));
        if (wait) {
            command.add("wait");
        }
        ProcessBuilder builder = new ProcessBuilder(command).directory(machine.toFile());
        builder.environment().put("XDG_CACHE_HOME", cache.toString());
        return builder.start();
    }

    private record Run(int status, String out, String err) {
        String natives() {
            return out.lines().filter(l -> l.startsWith("natives ")).findFirst()
                    .map(l -> l.substring(8)).orElseThrow(() -> new AssertionError(this));
        }
    }

    private static Run finish(Process process) throws Exception {
        // Both streams are read at once: neither pipe may fill up.
        var err = new java.util.concurrent.CompletableFuture<String>();
        Thread reader = new Thread(() -> {
            try {
                err.complete(new String(process.getErrorStream().readAllBytes(),
                        StandardCharsets.UTF_8));
            } catch (IOException e) {
                err.completeExceptionally(e);
            }
        });
        reader.start();
        String out = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        assertTrue(process.waitFor(120, TimeUnit.SECONDS), "the program did not end");
        return new Run(process.exitValue(), out, err.get(30, TimeUnit.SECONDS));
    }

    /**
     * Where this machine lets the test make a mount namespace, the program
     * runs with the build's folder hidden under an empty one; the program
     * checks in any case that no process of it maps a file of the build.
     */
    private static List<String> withoutTheBuild() throws Exception {
        return mountingOver(FrameQueue.outputDir().getParent(), "");
    }

    /** A command prefix that runs a program with an empty file system mounted over {@code folder}. */
    private static List<String> mountingOver(Path folder, String options) throws Exception {
        Process probe = new ProcessBuilder("unshare", "-m", "true")
                .redirectErrorStream(true).start();
        probe.getInputStream().readAllBytes();
        if (probe.waitFor() != 0) {
            System.err.println("no mount namespace here: nothing is mounted over " + folder);
            return List.of();
        }
        Files.createDirectories(folder);
        return List.of("unshare", "-m", "sh", "-c",
                "mount -t tmpfs " + options + " tmpfs \"$1\" && shift && exec \"$@\"",
                "sh", folder.toString());
    }

    /** The Javadoc jar documents the exported packages only: no JNI classes, no demo. */
    @Test
    void theJavadocIsTheApisOnly() throws Exception {
        String artifact = System.getProperty("ondrel.artifactJar");
        Path javadoc = Path.of(artifact.replaceAll("\\.jar$", "-javadoc.jar"));
        List<String> pages = new ArrayList<>();
        try (java.util.zip.ZipFile zip = new java.util.zip.ZipFile(javadoc.toFile())) {
            zip.stream().map(java.util.zip.ZipEntry::getName)
                    .filter(name -> name.endsWith(".html")).forEach(pages::add);
        }
        for (String api : List.of("tiberwick.cef/tiberwick/cef/CefRuntime.html",
                "tiberwick.cef/tiberwick/cef/swing/BrowserPanel.html",
                "tiberwick.cef/tiberwick/cef/fx/BrowserView.html")) {
            assertTrue(pages.contains(api), api + " in " + pages);
        }
        assertEquals(List.of(), pages.stream().filter(
                name -> name.contains("/cef/jni/") || name.contains("/cef/demo/")).toList());
    }

    @Test
    void theJarAloneShowsAPageBothWaysFromOneExtraction() throws Exception {
        Path cache = machine.resolve("cache-both-ways");
        Run out = finish(start(cache, "out", false, withoutTheBuild()));
        assertEquals(0, out.status(), out.toString());
        assertTrue(out.natives().startsWith(cache.resolve("ondrel").toString()), out.toString());
        assertTrue(out.err().contains(EXTRACTED), out.toString());

        Run in = finish(start(cache, "in", false, withoutTheBuild()));
        assertEquals(0, in.status(), in.toString());
        assertEquals(out.natives(), in.natives());
        assertFalse(in.err().contains(EXTRACTED), "extracted again: " + in);
    }

    @Test
    void aWriteTheSystemRefusesFailsTheStartClearlyAndLeavesNothing() throws Exception {
        Path cache = machine.resolve("cache-full");
        // A file size limit refuses a write as a full disk does.
        Run full = finish(start(cache, "out", false,
                List.of("sh", "-c", "ulimit -f 2000; exec \"$@\"", "sh")));
        assertEquals(1, full.status(), full.toString());
        assertTrue(full.err().contains("java.io.IOException: cannot extract ondrel's natives into "
                + cache.resolve("ondrel") + ": File too large;"), full.err());
        try (Stream<Path> left = Files.list(cache.resolve("ondrel"))) {
            assertEquals(List.of(".lock"), left.map(p -> p.getFileName().toString())
                    .map(n -> n.substring(n.indexOf('.'))).toList());
        }
    }

    @Test
    void aCacheThatRunsNoProgramsFailsTheStartClearly() throws Exception {
        Path cache = machine.resolve("cache-noexec");
        List<String> noexec = mountingOver(cache, "-o noexec");
        assumeFalse(noexec.isEmpty(), "no mount namespace here");
        Run run = finish(start(cache, "out", false, noexec));
        assertEquals(1, run.status(), run.toString());
        assertTrue(run.err().contains("java.io.IOException: cannot extract ondrel's natives into "
                + cache.resolve("ondrel") + ": " + cache.resolve("ondrel") + " cannot run programs:"
                + " its file system does not allow it (mounted noexec?);"
                + " CefRuntime.Builder.nativeCache(...) names another folder"), run.err());
        // Refused before anything was written.
        assertFalse(run.err().contains(EXTRACTED), run.err());
    }

    @Test
    void twoClassLoadersOfOneJvmShareOneExtraction() throws Exception {
        Path cache = machine.resolve("cache-class-loaders");
        int loaders = 3;
        CyclicBarrier atOnce = new CyclicBarrier(loaders);
        ExecutorService pool = Executors.newFixedThreadPool(loaders);
        try {
            List<Future<?>> starts = new ArrayList<>();
            for (int i = 0; i < loaders; i++) {
                starts.add(pool.submit(() -> {
                    try (URLClassLoader loader = new URLClassLoader(
                            new URL[] {jarCopy.toUri().toURL()},
                            ClassLoader.getPlatformClassLoader())) {
                        Object builder = loader.loadClass("tiberwick.cef.CefRuntime")
                                .getMethod("builder").invoke(null);
                        builder.getClass().getMethod("nativeCache", Path.class).invoke(builder, cache);
                        atOnce.await(30, TimeUnit.SECONDS);
                        try (AutoCloseable runtime =
                                (AutoCloseable) builder.getClass().getMethod("start").invoke(builder)) {
                            return runtime;
                        }
                    }
                }));
            }
            for (Future<?> start : starts) {
                start.get(120, TimeUnit.SECONDS);
            }
        } finally {
            pool.shutdownNow();
        }
        try (Stream<Path> left = Files.list(cache)) {
            assertEquals(2, left.count(), "one copy and its lock");
        }
    }

    @Test
    void twoJvmsStartingAtOnceShareOneExtraction() throws Exception {
        Path cache = machine.resolve("cache-at-once");
        Process first = start(cache, "out", true);
        Process second = start(cache, "in", true);
        for (Process process : List.of(first, second)) {
            String ready = new String(process.getInputStream().readNBytes(6), StandardCharsets.UTF_8);
            assertEquals("ready\n", ready);
        }
        for (Process process : List.of(first, second)) {
            OutputStream go = process.getOutputStream();
            go.write('\n');
            go.flush();
        }
        Run one = finish(first);
        Run two = finish(second);
        assertEquals(0, one.status(), one.toString());
        assertEquals(0, two.status(), two.toString());
        assertEquals(one.natives(), two.natives());
        assertEquals(1, Stream.of(one.err(), two.err()).filter(e -> e.contains(EXTRACTED)).count(),
                one.err() + two.err());
        List<String> left = new ArrayList<>();
        try (DirectoryStream<Path> entries = Files.newDirectoryStream(cache.resolve("ondrel"))) {
            entries.forEach(e -> left.add(e.getFileName().toString()));
        }
        String id = Path.of(one.natives()).getFileName().toString();
        assertEquals(List.of(id, id + ".lock"), left.stream().sorted().toList());
    }
}
