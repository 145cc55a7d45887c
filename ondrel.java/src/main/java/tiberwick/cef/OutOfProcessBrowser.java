package tiberwick.cef;

import java.io.IOException;
import java.io.RandomAccessFile;
import java.nio.ByteBuffer;
import java.nio.MappedByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Objects;

/**
 * A browser in ondrel.native-standalone, with its frame buffer file. The file
 * holds the largest frame the view can paint on its screen: the larger of
 * the view and the screen, at the view's scale factor when the browser
 * opens. A view that grows past it is refused: Chromium is told a 1 x 1
 * view, and a warning says why.
 */
final class OutOfProcessBrowser implements Browser {
    private static final System.Logger LOG = System.getLogger("tiberwick.cef");

    private final OutOfProcessRuntime runtime;
    final String id;
    private final View view;
    private final FrameListener listener;
    private final Path frameFile;
    private final int frameWidth;
    private final int frameHeight;
    private final MappedByteBuffer frames;
    private volatile boolean closed;

    OutOfProcessBrowser(OutOfProcessRuntime runtime, String id, View view, FrameListener listener,
            Path frameFile) throws IOException {
        this.runtime = runtime;
        this.id = id;
        this.view = view;
        this.listener = listener;
        this.frameFile = frameFile;
        Rectangle viewRect = Objects.requireNonNull(view.viewRect(), "view.viewRect()");
        ScreenInfo screen = view.screenInfo();
        float scale = scaleOf(screen);
        Rectangle screenRect = screen == null || screen.rect == null ? viewRect : screen.rect;
        int width = Math.max(viewRect.width, screenRect.width);
        int height = Math.max(viewRect.height, screenRect.height);
        frameWidth = Math.max(1, devicePixels(width, scale));
        frameHeight = Math.max(1, devicePixels(height, scale));
        try (RandomAccessFile file = new RandomAccessFile(frameFile.toFile(), "rw")) {
            file.setLength(frameFileSize());
            frames = file.getChannel().map(FileChannel.MapMode.READ_ONLY, 0, frameFileSize());
        } catch (IOException e) {
            deleteFrameFile();
            throw e;
        }
    }

    Path frameFile() {
        return frameFile;
    }

    long frameFileSize() {
        return (long) frameWidth * frameHeight * 4;
    }

    static float scaleOf(ScreenInfo screen) {
        return screen == null || !(screen.deviceScaleFactor > 0) ? 1f : screen.deviceScaleFactor;
    }

    /** A length in view units as Chromium paints it: rounded up to whole pixels. */
    static int devicePixels(int length, float scale) {
        return (int) Math.ceil(length * (double) scale);
    }

    static void checkUrl(String url) {
        if (url.indexOf('\n') >= 0 || url.indexOf('\r') >= 0) {
            throw new IllegalArgumentException("a URL cannot hold a line break: " + url);
        }
    }

    /** The host's request {@code prefix} for this browser, on the callback thread. */
    String answer(String prefix, String payload) {
        switch (prefix) {
            case "browser_getViewRect_":
                return format(checkFits(view.viewRect()));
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
                deliver(Integer.parseInt(size[0]), Integer.parseInt(size[1]));
                return "";
            }
            default:
                throw new IllegalStateException("unknown request " + prefix + id);
        }
    }

    private static String format(Rectangle rect) {
        return rect == null ? "null" : rect.x + "," + rect.y + "," + rect.width + "," + rect.height;
    }

    /** The view's rectangle, when its frames fit the frame buffer file. */
    private Rectangle checkFits(Rectangle rect) {
        if (rect == null) {
            return null;
        }
        float scale = scaleOf(view.screenInfo());
        int width = devicePixels(rect.width, scale);
        int height = devicePixels(rect.height, scale);
        if (width <= frameWidth && height <= frameHeight) {
            return rect;
        }
        String refusal = "browser " + id + ": a view of " + rect.width + "x" + rect.height
                + " at scale " + scale + " paints " + width + "x" + height
                + " pixels, more than its frame buffer file holds (" + frameWidth + "x"
                + frameHeight + ")";
        LOG.log(System.Logger.Level.WARNING, refusal);
        throw new CefException(refusal);
    }

    /** Hands the frame to the listener, then returns. */
    private void deliver(int width, int height) {
        long bytes = (long) width * height * 4;
        if (bytes > frames.capacity()) {
            // Never a cut frame: a listener always gets width x height x 4 bytes.
            LOG.log(System.Logger.Level.WARNING, "browser " + id + ": a frame of " + width + "x"
                    + height + " does not fit its frame buffer file and is lost");
            return;
        }
        ByteBuffer pixels = frames.duplicate().position(0).limit((int) bytes).slice()
                .asReadOnlyBuffer();
        try {
            listener.onFrame(pixels, width, height);
        } catch (RuntimeException e) {
            LOG.log(System.Logger.Level.WARNING,
                    "frame listener of browser " + id + " failed; the frame is lost", e);
        }
    }

    private String call(String command, String payload) {
        if (closed) {
            throw new IllegalStateException("browser " + id + " is closed");
        }
        try {
            return runtime.call(command + id, payload);
        } catch (CefException e) {
            if (closed) {
                // Closed meanwhile: the host no longer knows its commands.
                throw new IllegalStateException("browser " + id + " is closed", e);
            }
            throw e;
        }
    }

    @Override
    public boolean isReady() {
        return "true".equals(call("browser_ready_", ""));
    }

    @Override
    public void resized() {
        call("browser_evt-resized_", "");
    }

    @Override
    public void mouseMove(int x, int y, boolean leave) {
        call("browser_evt-mousemove_", x + "," + y + "," + flag(leave));
    }

    @Override
    public void click(int x, int y, boolean up, int clickCount) {
        call("browser_evt-mouseclick_", x + "," + y + "," + flag(up) + "," + clickCount);
    }

    @Override
    public void wheel(int x, int y, int deltaX, int deltaY) {
        call("browser_evt-mousewheel_", x + "," + y + "," + deltaX + "," + deltaY);
    }

    @Override
    public void reload(boolean ignoreCache) {
        call("browser_reload_", flag(ignoreCache));
    }

    @Override
    public void loadUrl(String url) {
        Objects.requireNonNull(url, "url");
        checkUrl(url);
        call("browser_load-url_", url);
    }

    private static String flag(boolean value) {
        return value ? "t" : "f";
    }

    @Override
    public void close() {
        if (closed) {
            return;
        }
        closed = true;
        try {
            runtime.call("browserclose", id);
        } finally {
            runtime.forget(this);
            deleteFrameFile();
        }
    }

    /** Closing with the runtime: a host that is gone has nothing left to close. */
    void closeQuietly() {
        try {
            close();
        } catch (CefException e) {
            // The files are removed all the same.
        }
    }

    void deleteFrameFile() {
        try {
            // The host may still write its last frame: unlinking keeps the
            // mapping valid for both sides.
            Files.deleteIfExists(frameFile);
        } catch (IOException e) {
            // The folder goes with the runtime.
        }
    }
}
