package tiberwick.cef.bench;

import java.nio.file.Path;
import java.util.Arrays;
import java.util.function.LongSupplier;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.fx.FxViewBench;
import tiberwick.cef.swing.SwingViewBench;

/**
 * Frames per second the Swing component and the JavaFX node take from
 * standin:animate?fps=max at 1920 x 1080, out of process, against the limit
 * of copying the same bytes into the same image type: in alternating
 * one-second slices of the same run, the ratio being the median of the
 * runs' ratios. Needs a display (a virtual one will do).
 */
public final class ViewBench {
    private static final int RUNS = 5;

    private ViewBench() {
    }

    public static void main(String[] args) throws Exception {
        Path natives = Path.of(args[0]).toAbsolutePath();
        System.out.println("\n### Frames into the Java views (standin:animate?fps=max, 1920x1080,"
                + " out of process)\n");
        System.out.println("| view | median | min | max | limit (same run) | ratio |");
        System.out.println("|---|---|---|---|---|---|");
        try (CefRuntime runtime = CefRuntime.outOfProcess(natives)) {
            print("a plain FrameListener copying into a TYPE_INT_ARGB_PRE image",
                    "copy into a TYPE_INT_ARGB_PRE image", plainListener(runtime, 1920, 1080));
            print("Swing BrowserPanel", "copy into a TYPE_INT_RGB image",
                    SwingViewBench.measure(runtime, 1920, 1080, RUNS));
            print("JavaFX BrowserView", "PixelWriter.setPixels, BGRA premultiplied",
                    FxViewBench.measure(runtime, 1920, 1080, RUNS));
        }
        System.exit(0);  // JavaFX's threads would keep the JVM.
    }

    /** The same copy in a listener of its own: what any program gets through the runtime. */
    private static double[][] plainListener(CefRuntime runtime, int width, int height)
            throws InterruptedException {
        Object lock = new Object();
        long[] taken = {0};
        java.awt.image.BufferedImage[] image = {null};
        java.awt.image.BufferedImage[] target = {null};
        java.nio.ByteBuffer frame = java.nio.ByteBuffer.allocateDirect(width * height * 4);
        try (var browser = runtime.createBrowser("standin:animate?fps=max",
                new tiberwick.cef.SizedView(width, height), (pixels, w, h) -> {
                    synchronized (lock) {
                        image[0] = tiberwick.cef.swing.FrameImages.copy(pixels, w, h, image[0]);
                        taken[0]++;
                    }
                })) {
            return alternate(RUNS,
                    () -> target[0] = tiberwick.cef.swing.FrameImages.copy(frame, width, height,
                            target[0]),
                    lock, () -> {
                        synchronized (lock) {
                            return taken[0];
                        }
                    });
        }
    }

    /**
     * Per run: one second of {@code limit} in a loop while the view's frames
     * are held back (the view's lock is held, so the host waits), then one
     * second of the view taking frames. Returns frames/s, limits and ratios.
     */
    public static double[][] alternate(int runs, Runnable limit, Object viewLock,
            LongSupplier framesTaken) throws InterruptedException {
        double[] fps = new double[runs];
        double[] limits = new double[runs];
        double[] ratios = new double[runs];
        waitFor(framesTaken, 10);
        for (int run = 0; run < runs; ++run) {
            synchronized (viewLock) {
                long start = System.nanoTime();
                long copies = 0;
                while (System.nanoTime() - start < 1_000_000_000L) {
                    limit.run();
                    copies++;
                }
                limits[run] = copies / ((System.nanoTime() - start) / 1e9);
            }
            long first = framesTaken.getAsLong();
            long start = System.nanoTime();
            Thread.sleep(1000);
            fps[run] = (framesTaken.getAsLong() - first) / ((System.nanoTime() - start) / 1e9);
            ratios[run] = fps[run] / limits[run];
        }
        return new double[][] {fps, limits, ratios};
    }

    private static void waitFor(LongSupplier framesTaken, long frames) throws InterruptedException {
        long deadline = System.nanoTime() + 30_000_000_000L;
        while (framesTaken.getAsLong() < frames && System.nanoTime() < deadline) {
            Thread.sleep(10);
        }
    }

    private static void print(String view, String limit, double[][] measured) {
        double[] fps = measured[0].clone();
        double[] limits = measured[1].clone();
        double[] ratios = measured[2].clone();
        Arrays.sort(fps);
        Arrays.sort(limits);
        Arrays.sort(ratios);
        System.out.printf("| %s | %.1f frames/s | %.1f | %.1f | %s: %.1f /s | %.2f |%n", view,
                fps[RUNS / 2], fps[0], fps[RUNS - 1], limit, limits[RUNS / 2], ratios[RUNS / 2]);
    }
}
