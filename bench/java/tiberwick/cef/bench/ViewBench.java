package tiberwick.cef.bench;

import java.nio.file.Path;
import java.util.Arrays;
import java.util.function.LongSupplier;
import java.util.function.Supplier;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.LogSeverity;

/**
 * Frames per second the Swing component and the JavaFX node take from
 * standin:animate?fps=max at 1920 x 1080, out of process, against the limit
 * of copying the same bytes into the same image type in the same run: one
 * second slices of the copy before the view opens, then of the view taking
 * frames, the ratio being the median of the slices' ratios. A view's frames
 * are counted in CEF's log, where the host writes a line for each frame it
 * hands over. Needs a display (a virtual one will do).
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
        // Verbose: the frames handed over are counted from the host's log.
        try (CefRuntime runtime = CefRuntime.builder().nativeDir(natives)
                .logSeverity(LogSeverity.VERBOSE).start()) {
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
            throws Exception {
        long[] taken = {0};
        java.awt.image.BufferedImage[] image = {null};
        java.awt.image.BufferedImage[] target = {null};
        java.nio.ByteBuffer frame = java.nio.ByteBuffer.allocateDirect(width * height * 4);
        return measure(RUNS,
                () -> target[0] = tiberwick.cef.swing.FrameImages.copy(frame, width, height,
                        target[0]),
                () -> runtime.createBrowser("standin:animate?fps=max",
                        new tiberwick.cef.SizedView(width, height), (pixels, w, h) -> {
                            synchronized (taken) {
                                image[0] = tiberwick.cef.swing.FrameImages.copy(pixels, w, h,
                                        image[0]);
                                taken[0]++;
                            }
                        }),
                () -> {
                    synchronized (taken) {
                        return taken[0];
                    }
                });
    }

    /** Frames the host of {@code runtime} has handed over so far, as CEF's log counts them. */
    public static long framesHandedOver(CefRuntime runtime) {
        try (var lines = java.nio.file.Files.lines(runtime.extractionDir().resolve("debug.log"),
                java.nio.charset.StandardCharsets.ISO_8859_1)) {
            return lines.filter(line -> line.endsWith("] OnPaint")).count();
        } catch (java.io.IOException e) {
            throw new java.io.UncheckedIOException(e);
        }
    }

    /**
     * {@code runs} seconds of {@code limit} in a loop, then the view
     * {@code open} makes taking frames for as many seconds, counted by
     * {@code frames}. Returns frames/s, limits and ratios, by run.
     */
    public static double[][] measure(int runs, Runnable limit, Supplier<AutoCloseable> open,
            LongSupplier frames) throws Exception {
        double[] limits = new double[runs];
        for (int run = 0; run < runs; ++run) {
            long start = System.nanoTime();
            long copies = 0;
            while (System.nanoTime() - start < 1_000_000_000L) {
                limit.run();
                copies++;
            }
            limits[run] = copies / ((System.nanoTime() - start) / 1e9);
        }
        double[] fps = new double[runs];
        double[] ratios = new double[runs];
        try (AutoCloseable view = open.get()) {
            long opened = frames.getAsLong();
            waitFor(() -> frames.getAsLong() - opened, 10);
            for (int run = 0; run < runs; ++run) {
                long first = frames.getAsLong();
                long start = System.nanoTime();
                Thread.sleep(1000);
                fps[run] = (frames.getAsLong() - first) / ((System.nanoTime() - start) / 1e9);
                ratios[run] = fps[run] / limits[run];
            }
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
