package tiberwick.cef.bench;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.stream.Stream;
import tiberwick.cef.Browser;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.SizedView;

/**
 * A program's start to its first frame, out of process, in a fresh JVM each
 * time: from the jar with natives with an empty cache (extraction included),
 * from it again (the cache reused), and from the build's output folder, the
 * three taken in turn so that each run sees the same moment of this machine;
 * then runtimes in one JVM with a profile kept on disk, against temporary
 * ones.
 * Arguments: the output folder, the jar with natives, this benchmark's jar.
 */
public final class StartBench {
    private static final int RUNS = 7;

    private StartBench() {
    }

    /** The measured program: starts a runtime, prints "painted" at the first frame. */
    public static final class FirstFrame {
        private FirstFrame() {
        }

        public static void main(String[] args) throws Exception {
            CefRuntime.Builder builder = CefRuntime.builder();
            if (args.length > 0) {
                builder.nativeDir(Path.of(args[0]));
            }
            CountDownLatch painted = new CountDownLatch(1);
            try (CefRuntime runtime = builder.start();
                 Browser browser = runtime.createBrowser("data:text/html,<p>start",
                         new SizedView(200, 100), (pixels, width, height) -> painted.countDown())) {
                painted.await();
                System.out.println("painted");
                System.out.flush();
            }
        }
    }

    public static void main(String[] args) throws Exception {
        Path out = Path.of(args[0]).toAbsolutePath();
        Path jar = Path.of(args[1]).toAbsolutePath();
        Path bench = Path.of(args[2]).toAbsolutePath();
        Path caches = Files.createTempDirectory("ondrel-start-bench-");
        Path reused = caches.resolve("reused");
        try {
            time(jar + ":" + bench, reused, List.of());  // Fills the reused cache.
            double[] first = new double[RUNS];
            double[] later = new double[RUNS];
            double[] folder = new double[RUNS];
            for (int run = 0; run < RUNS; run++) {
                first[run] = time(jar + ":" + bench, caches.resolve("fresh-" + run), List.of());
                later[run] = time(jar + ":" + bench, reused, List.of());
                folder[run] = time(out.resolve("ondrel.jar") + ":" + bench, reused,
                        List.of(out.toString()));
            }
            long natives;
            try (Stream<Path> files = Files.walk(reused.resolve("ondrel"), 1)) {
                Path copy = files.filter(Files::isDirectory).filter(p -> !p.endsWith("ondrel"))
                        .findFirst().orElseThrow();
                natives = size(copy);
            }
            System.out.println("\n### One jar with its natives (start to the first frame, out of process)\n");
            System.out.printf("The jar: %.1f MB, its natives %.1f MB once extracted. Each figure the"
                    + " median of %d runs of a fresh JVM; the limit is the same program started"
                    + " from the build's output folder in the same run.%n%n",
                    Files.size(jar) / 1e6, natives / 1e6, RUNS);
            System.out.println("| start | median | min | max | from the output folder | ratio |");
            System.out.println("|---|---|---|---|---|---|");
            row("first, extracting the natives", first, folder);
            row("later, the natives cached", later, folder);
            profiles(out, caches.resolve("profile"));
        } finally {
            try (Stream<Path> paths = Files.walk(caches)) {
                paths.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
            }
        }
    }

    /**
     * A runtime's start to its first frame in this JVM, with a profile
     * folder kept from run to run against a temporary profile, in turn.
     */
    private static void profiles(Path out, Path profile) throws Exception {
        firstFrame(CefRuntime.builder().nativeDir(out).profile(profile));  // Makes the profile.
        double[] kept = new double[RUNS];
        double[] temporary = new double[RUNS];
        for (int run = 0; run < RUNS; run++) {
            kept[run] = firstFrame(CefRuntime.builder().nativeDir(out).profile(profile));
            temporary[run] = firstFrame(CefRuntime.builder().nativeDir(out));
        }
        System.out.println("\n### A profile kept on disk (start to the first frame of a page,"
                + " out of process)\n");
        System.out.printf("Each figure the median of %d starts of a runtime in one JVM, taken in"
                + " turn; the limit is a runtime with a temporary profile (the default) in the"
                + " same run. The kept profile holds what its earlier runs stored.%n%n", RUNS);
        System.out.println("| start | median | min | max | temporary profile | ratio |");
        System.out.println("|---|---|---|---|---|---|");
        row("with a profile folder", kept, temporary);
        System.out.println("\nTarget: ratio <= 1.5.");
    }

    /** Milliseconds from starting the runtime to the first frame of a page Chromium shows. */
    private static double firstFrame(CefRuntime.Builder builder) throws Exception {
        CountDownLatch painted = new CountDownLatch(1);
        long start = System.nanoTime();
        try (CefRuntime runtime = builder.start();
             Browser browser = runtime.createBrowser("data:text/html,<p>start",
                     new SizedView(200, 100), (pixels, width, height) -> painted.countDown())) {
            painted.await();
            return (System.nanoTime() - start) / 1e6;
        }
    }

    private static void row(String name, double[] times, double[] limits) {
        double[] ratios = new double[RUNS];
        for (int i = 0; i < RUNS; i++) {
            ratios[i] = times[i] / limits[i];
        }
        double[] sorted = times.clone();
        Arrays.sort(sorted);
        Arrays.sort(ratios);
        double[] limit = limits.clone();
        Arrays.sort(limit);
        System.out.printf("| %s | %.0f ms | %.0f | %.0f | %.0f ms | %.2f |%n", name, sorted[RUNS / 2],
                sorted[0], sorted[RUNS - 1], limit[RUNS / 2], ratios[RUNS / 2]);
    }

    /** Milliseconds from starting a JVM running FirstFrame to its first frame. */
    private static double time(String classPath, Path cache, List<String> arguments)
            throws IOException, InterruptedException {
        List<String> command = new ArrayList<>(List.of(
                Path.of(System.getProperty("java.home"), "bin", "java").toString(),
                "-cp", classPath, FirstFrame.class.getName()));
        command.addAll(arguments);
        ProcessBuilder builder = new ProcessBuilder(command)
                .redirectError(ProcessBuilder.Redirect.DISCARD);
        builder.environment().put("XDG_CACHE_HOME", cache.toString());
        long start = System.nanoTime();
        Process process = builder.start();
        try (BufferedReader lines = new BufferedReader(
                new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8))) {
            String line;
            while ((line = lines.readLine()) != null && !line.equals("painted")) {
                // Nothing else is printed.
            }
            double millis = (System.nanoTime() - start) / 1e6;
            if (line == null) {
                throw new IllegalStateException("no frame: " + command);
            }
            process.waitFor();
            return millis;
        }
    }

    private static long size(Path folder) throws IOException {
        try (Stream<Path> files = Files.walk(folder)) {
            return files.filter(Files::isRegularFile).mapToLong(p -> p.toFile().length()).sum();
        }
    }
}
