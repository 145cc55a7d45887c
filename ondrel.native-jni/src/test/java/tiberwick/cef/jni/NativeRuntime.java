package tiberwick.cef.jni;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.function.BooleanSupplier;
import java.util.stream.Stream;

/**
 * The JNI library and the stand-in CEF for tests: loads the library from the
 * build's output folder, prepares an extraction directory, pumps the message
 * loop, and reads what CEF saw from its log.
 */
final class NativeRuntime {
    static final Path OUTPUT_DIR = Path.of(System.getProperty("ondrel.outputDir"));

    private static Path extractionDir;
    private static int browsersCreated;

    private NativeRuntime() {
    }

    static void load() {
        System.load(OUTPUT_DIR.resolve("libondrel.native-jni.so").toString());
    }

    /** Loads the library and starts CEF on this thread. */
    static Path start() throws IOException, InterruptedException {
        load();
        extractionDir = Files.createTempDirectory("ondrel-jni-test");
        Process prepare = new ProcessBuilder(
                OUTPUT_DIR.resolve("prepare-extraction-dir.sh").toString(),
                extractionDir.toString()).inheritIO().start();
        if (prepare.waitFor() != 0) {
            throw new IOException("prepare-extraction-dir.sh failed");
        }
        if (!JNICef.initializeNative(extractionDir.toString())) {
            throw new IllegalStateException("CEF did not start");
        }
        return extractionDir;
    }

    /** Stops CEF, and removes the extraction directory even when CEF fails to. */
    static void stop() throws IOException {
        try {
            JNICef.shutdownNative();
        } finally {
            if (extractionDir != null) {
                try (Stream<Path> paths = Files.walk(extractionDir)) {
                    for (Path path : paths.sorted(Comparator.reverseOrder()).toList()) {
                        Files.delete(path);
                    }
                }
            }
        }
    }

    /** Creates a browser; returns it with CEF's identifier for it. */
    static JNIBrowser create(String url, Object callback) {
        JNIBrowser browser = new JNIBrowser();
        browser.nativeBrowserHandle = JNIBrowser.createBrowser(url, callback);
        ++browsersCreated;
        return browser;
    }

    /** CEF's identifier of the browser created last: 1, 2, ... in order. */
    static int lastCefId() {
        return browsersCreated;
    }

    /** Pumps CEF's message loop on this thread until the condition holds. */
    static void pumpUntil(String what, BooleanSupplier condition) {
        long deadline = System.nanoTime() + Duration.ofSeconds(10).toNanos();
        while (!condition.getAsBoolean()) {
            if (System.nanoTime() > deadline) {
                throw new AssertionError("timed out waiting for " + what);
            }
            JNICef.doMessageLoopWork();
            Thread.onSpinWait();
        }
    }

    static String log() {
        try {
            return Files.readString(extractionDir.resolve("debug.log"));
        } catch (IOException e) {
            throw new AssertionError(e);
        }
    }

    static List<String> logLinesWith(String text) {
        List<String> found = new ArrayList<>();
        for (String line : log().split("\n")) {
            if (line.contains(text)) {
                found.add(line);
            }
        }
        return found;
    }

    /** What the stand-in saw for CEF browser {@code cefId}, in order. */
    static List<String> calls(int cefId) {
        String prefix = "probe: browser " + cefId + ": ";
        List<String> calls = new ArrayList<>();
        for (String line : logLinesWith(prefix)) {
            calls.add(line.substring(line.indexOf(prefix) + prefix.length()));
        }
        return calls;
    }
}
