package tiberwick.cef.bench;

import java.lang.management.BufferPoolMXBean;
import java.lang.management.ManagementFactory;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import tiberwick.cef.Rectangle;
import tiberwick.cef.jni.JNIBrowser;
import tiberwick.cef.jni.JNIBrowserExtensions;
import tiberwick.cef.jni.JNICef;

/**
 * Frames in process: standin:animate?fps=max through libondrel.native-jni,
 * every frame a new direct ByteBuffer, against the cost of allocating such a
 * buffer and copying a frame into it; then 10,000 frames at 1920 x 1080 with
 * the direct and resident memory watched. With the argument "reused", only
 * the memory, with the library's one buffer per browser.
 */
public final class JniFrameBench {
    private static final int RUNS = 5;

    /** The render callback: counts frames, reads one pixel of each. */
    public static final class Callback {
        final Rectangle view;
        volatile long frames;
        long stopAt = Long.MAX_VALUE;
        int sink;

        Callback(int width, int height) {
            view = new Rectangle(0, 0, width, height);
        }

        public Rectangle getViewRect() {
            return view;
        }

        public Rectangle getRootScreenRect() {
            return null;
        }

        public Object getScreenInfo() {
            return null;
        }

        public Object getScreenPoint(int x, int y) {
            return null;
        }

        public void onPaint(ByteBuffer buffer, int width, int height) {
            sink += buffer.get(0);
            if (++frames == stopAt) {
                JNICef.quitMessageLoop();
            }
        }
    }

    public static void main(String[] args) throws Exception {
        Path out = Path.of(args[0]).toAbsolutePath();
        System.load(out.resolve("libondrel.native-jni.so").toString());
        Path dir = Files.createTempDirectory("ondrel-bench-");
        if (new ProcessBuilder(out.resolve("prepare-extraction-dir.sh").toString(), dir.toString())
                .inheritIO().start().waitFor() != 0) {
            throw new IllegalStateException("prepare-extraction-dir.sh failed");
        }
        if (!JNICef.initializeNative(dir.toString())) {
            throw new IllegalStateException("CEF did not start");
        }
        if (args.length > 1 && args[1].equals("reused")) {
            memoryBound(true);
            JNICef.shutdownNative();
            delete(dir);
            return;
        }
        System.out.println("\n### Frames in process (JNI, standin:animate?fps=max)\n");
        System.out.println("| figure | median | min | max | limit (same run) | ratio |");
        System.out.println("|---|---|---|---|---|---|");
        for (int[] size : new int[][] {{1280, 720}, {1920, 1080}, {3840, 2160}}) {
            Callback callback = new Callback(size[0], size[1]);
            JNIBrowser browser = new JNIBrowser();
            browser.nativeBrowserHandle = JNIBrowser.createBrowser("standin:animate?fps=max", callback);
            // Each run measures the limit for a second, then about as many
            // frames through the library, so both see the same moment of this
            // shared machine; the ratio is the median of the runs' ratios.
            double[] fps = new double[RUNS];
            double[] limits = new double[RUNS];
            double[] ratios = new double[RUNS];
            for (int run = 0; run < RUNS; ++run) {
                limits[run] = copyLimit(size[0] * size[1] * 4);
                long start = System.nanoTime();
                long first = callback.frames;
                callback.stopAt = first + Math.max(10, (long) limits[run]);
                JNICef.runMessageLoop();
                fps[run] = (callback.frames - first) / ((System.nanoTime() - start) / 1e9);
                ratios[run] = fps[run] / limits[run];
            }
            browser.closeBrowser();
            Arrays.sort(fps);
            Arrays.sort(limits);
            Arrays.sort(ratios);
            System.out.printf("| %dx%d | %.1f frames/s | %.1f | %.1f | allocateDirect + copy: %.1f frames/s | %.2f |%n",
                    size[0], size[1], fps[RUNS / 2], fps[0], fps[RUNS - 1], limits[RUNS / 2],
                    ratios[RUNS / 2]);
        }
        memoryBound(false);
        JNICef.shutdownNative();
        delete(dir);
    }

    private static void delete(Path dir) throws java.io.IOException {
        try (var paths = Files.walk(dir)) {
            paths.sorted(java.util.Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
        }
    }

    /** Frames/s of what every frame costs at least: a new direct buffer and one copy. */
    private static double copyLimit(int bytes) {
        ByteBuffer source = ByteBuffer.allocateDirect(bytes);
        int frames = 0;
        int sink = 0;
        long start = System.nanoTime();
        while (System.nanoTime() - start < 1_000_000_000L) {
            ByteBuffer frame = ByteBuffer.allocateDirect(bytes);
            frame.put(source.duplicate());
            sink += frame.get(0);
            ++frames;
        }
        double fps = frames / ((System.nanoTime() - start) / 1e9);
        return sink == Integer.MIN_VALUE ? 0 : fps;
    }

    /** With {@code reused}, the library's way: one buffer per browser, no bound on direct memory. */
    private static void memoryBound(boolean reused) throws Exception {
        Callback callback = new Callback(1920, 1080);
        JNIBrowser browser = new JNIBrowser();
        browser.nativeBrowserHandle = reused
                ? JNIBrowserExtensions.createBrowser("standin:animate?fps=max", callback, null, 0)
                : JNIBrowser.createBrowser("standin:animate?fps=max", callback);
        System.out.println(reused
                ? "\n| 10,000 frames at 1920x1080, one buffer per browser (the library's), no bound"
                        + " | direct memory | resident memory |"
                : "\n| 10,000 frames at 1920x1080, a new buffer each (JNIBrowser), bound to 256 MB"
                        + " | direct memory | resident memory |");
        System.out.println("|---|---|---|");
        for (int round = 1; round <= 5; ++round) {
            callback.stopAt = callback.frames + 2000;
            JNICef.runMessageLoop();
            System.out.printf("| after %,d frames | %d MB | %d MB |%n", callback.frames,
                    directBytes() >> 20, residentKb() >> 10);
        }
        browser.closeBrowser();
    }

    private static long directBytes() {
        for (BufferPoolMXBean pool : ManagementFactory.getPlatformMXBeans(BufferPoolMXBean.class)) {
            if (pool.getName().equals("direct")) {
                return pool.getMemoryUsed();
            }
        }
        return -1;
    }

    private static long residentKb() throws Exception {
        for (String line : Files.readAllLines(Path.of("/proc/self/status"))) {
            if (line.startsWith("VmRSS:")) {
                return Long.parseLong(line.replaceAll("[^0-9]", ""));
            }
        }
        return -1;
    }
}
