package tiberwick.cef.standalone;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import tiberwick.cef.Browser;
import tiberwick.cef.CefException;
import tiberwick.cef.FrameListener;
import tiberwick.cef.Point;
import tiberwick.cef.Rectangle;
import tiberwick.cef.Runtimes;
import tiberwick.cef.ScreenInfo;
import tiberwick.cef.View;

/**
 * Chromium out of process: starts ondrel.native-standalone on a fresh
 * extraction directory and speaks its line protocol. Frame listeners and
 * views are called on the host's reader thread ("ondrel-host-reader"), one
 * call at a time; they must not call the host themselves.
 *
 * <pre>
 * try (StandaloneHost host = StandaloneHost.start(outputDir)) {
 *     host.startMessageLoop();
 *     try (Browser browser = host.createBrowser(url, new SizedView(800, 600),
 *             (pixels, width, height) -> show(pixels, width, height), 800, 600)) {
 *         ...
 *     }
 * }
 * </pre>
 */
public final class StandaloneHost implements AutoCloseable {
    /** How long a call waits for the host's answer. */
    public static final Duration CALL_TIMEOUT = Duration.ofSeconds(20);
    private static final Duration EXIT_TIMEOUT = Duration.ofSeconds(10);

    private final Process process;
    private final Path extractionDir;
    private final Path framesDir;
    private final LineChannel channel;
    private final Map<String, StandaloneBrowser> browsers = new ConcurrentHashMap<>();
    private final AtomicInteger nextBrowser = new AtomicInteger(1);
    private volatile boolean loopRunning;
    private volatile boolean closed;

    private StandaloneHost(Path outputDir) throws IOException {
        Path program = outputDir.resolve("ondrel.native-standalone");
        if (!Files.isExecutable(program)) {
            throw new IOException("no ondrel.native-standalone in " + outputDir);
        }
        extractionDir = Runtimes.prepareExtractionDir(outputDir);
        framesDir = createFramesDir();
        process = new ProcessBuilder(program.toString(), extractionDir.toString())
                .redirectError(ProcessBuilder.Redirect.INHERIT)
                .start();
        channel = new LineChannel(process.getOutputStream(), process.getInputStream(),
                this::answer, CALL_TIMEOUT);
        channel.start();
    }

    /**
     * Frame buffer files live in memory where the system offers a memory file
     * system: no disk writeback slows the copy of every frame.
     */
    private static Path createFramesDir() throws IOException {
        Path shm = Path.of("/dev/shm");
        if (Files.isDirectory(shm) && Files.isWritable(shm)) {
            return Files.createTempDirectory(shm, "ondrel-frames-");
        }
        return Files.createTempDirectory("ondrel-frames-");
    }

    /** Starts the host of the native output folder {@code outputDir}. */
    public static StandaloneHost start(Path outputDir) throws IOException {
        return new StandaloneHost(outputDir);
    }

    /** The host's process, for watching or, in an emergency, killing it. */
    public Process process() {
        return process;
    }

    /** The extraction directory: CEF's debug.log is there. */
    public Path extractionDir() {
        return extractionDir;
    }

    LineChannel channel() {
        return channel;
    }

    /**
     * Sends one command of the line protocol as it is and returns the
     * response's payload; an error response throws a CefException carrying
     * the host's text.
     */
    public String call(String command, String payload) {
        return channel.call(command, payload);
    }

    /** Runs CEF's message loop in the host until {@link #quitMessageLoop}. */
    public void startMessageLoop() {
        channel.call("cefstartmsgloop", "");
        loopRunning = true;
    }

    /** Queues one pass of CEF's message-loop work in the host. */
    public void doMessageLoopWork() {
        channel.call("cefdomsgloopwork", "");
    }

    public void quitMessageLoop() {
        channel.call("cefquitmsgloop", "");
        loopRunning = false;
    }

    /**
     * Opens a browser on {@code url} for a view of up to {@code maxWidth} x
     * {@code maxHeight}. Frames come in device pixels: its frame buffer file
     * holds that size at the view's scale factor now. A view that grows past
     * it is refused (Chromium is told a 1 x 1 view, and a warning says why).
     */
    public Browser createBrowser(String url, View view, FrameListener listener, int maxWidth,
            int maxHeight) {
        if (maxWidth <= 0 || maxHeight <= 0) {
            throw new IllegalArgumentException("frame size must be positive: " + maxWidth + "x"
                    + maxHeight);
        }
        if (closed) {
            throw new CefException("the host is closed");
        }
        String id = "b" + nextBrowser.getAndIncrement();
        float scale = StandaloneBrowser.scaleOf(view);
        int frameWidth = StandaloneBrowser.devicePixels(maxWidth, scale);
        int frameHeight = StandaloneBrowser.devicePixels(maxHeight, scale);
        long size = (long) frameWidth * frameHeight * 4;
        Path file = framesDir.resolve(id + ".frame");
        StandaloneBrowser browser;
        try {
            browser = new StandaloneBrowser(this, id, view, listener, file, frameWidth,
                    frameHeight);
        } catch (IOException e) {
            throw new CefException("cannot make the frame buffer file " + file, e);
        }
        // Registered first: the host may ask for the geometry before it answers.
        browsers.put(id, browser);
        try {
            channel.call("browsercreate", id + "|" + file + "|" + size + "|"
                    + StandaloneBrowser.checkUrl(url));
        } catch (RuntimeException e) {
            browsers.remove(id);
            throw e;
        }
        return browser;
    }

    void forget(StandaloneBrowser browser) {
        browsers.remove(browser.id);
    }

    /** The host's requests, on the reader thread. */
    private String answer(String name, String payload) {
        int underscore = name.lastIndexOf('_');
        StandaloneBrowser browser = browsers.get(name.substring(underscore + 1));
        if (browser == null) {
            throw new IllegalStateException("no browser " + name.substring(underscore + 1));
        }
        View view = browser.view;
        switch (name.substring(0, underscore + 1)) {
            case "browser_getViewRect_":
                return format(browser.checkFits(view.viewRect()));
            case "browser_getRootScreenRect_":
                return format(view.rootScreenRect());
            case "browser_getScreenInfo_": {
                ScreenInfo info = view.screenInfo();
                return info == null ? "null"
                        : info.deviceScaleFactor + "," + info.colorDepth + ","
                                + info.colorDepthPerComponent + "," + (info.isMonochrome ? "t" : "f")
                                + "," + format(info.rect) + "," + format(info.availableRect);
            }
            case "browser_getScreenPoint_": {
                String[] xy = payload.split(",");
                Point point = view.screenPoint(Integer.parseInt(xy[0]), Integer.parseInt(xy[1]));
                return point == null ? "null" : point.x + "," + point.y;
            }
            case "browser_onPaint_": {
                String[] size = payload.split(",");
                browser.deliver(Integer.parseInt(size[0]), Integer.parseInt(size[1]));
                return "";
            }
            default:
                throw new IllegalStateException("unknown request " + name);
        }
    }

    private static String format(Rectangle rect) {
        return rect == null ? "null" : rect.x + "," + rect.y + "," + rect.width + "," + rect.height;
    }

    /**
     * Closes the browsers, ends the host ("exit") and waits for it; kills it
     * only when it does not end in time. Removes the temporary files.
     */
    @Override
    public void close() {
        if (closed) {
            return;
        }
        closed = true;
        try {
            for (StandaloneBrowser browser : browsers.values()) {
                try {
                    browser.close();
                } catch (CefException e) {
                    // The host is gone or going: nothing to close there.
                }
            }
            if (loopRunning && process.isAlive()) {
                try {
                    quitMessageLoop();
                } catch (CefException e) {
                    // As above.
                }
            }
            channel.exit();
            process.getOutputStream().close();
            if (!process.waitFor(EXIT_TIMEOUT.toMillis(), TimeUnit.MILLISECONDS)) {
                process.destroyForcibly().waitFor();
            }
            channel.awaitReader(EXIT_TIMEOUT);
        } catch (IOException e) {
            process.destroyForcibly();
        } catch (InterruptedException e) {
            process.destroyForcibly();
            Thread.currentThread().interrupt();
        } finally {
            Runtimes.deleteTree(framesDir);
            Runtimes.deleteTree(extractionDir);
        }
    }
}
