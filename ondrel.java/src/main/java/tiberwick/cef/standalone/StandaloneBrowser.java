package tiberwick.cef.standalone;

import java.io.IOException;
import java.io.RandomAccessFile;
import java.nio.ByteBuffer;
import java.nio.MappedByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.file.Files;
import java.nio.file.Path;
import tiberwick.cef.Browser;
import tiberwick.cef.CefException;
import tiberwick.cef.FrameListener;
import tiberwick.cef.Rectangle;
import tiberwick.cef.ScreenInfo;
import tiberwick.cef.View;

/** A browser in the standalone host, with its frame buffer file. */
final class StandaloneBrowser implements Browser {
    private static final System.Logger LOG = System.getLogger("tiberwick.cef");

    private final StandaloneHost host;
    final String id;
    final View view;
    private final FrameListener listener;
    private final Path frameFile;
    private final MappedByteBuffer frames;
    private final int frameWidth;
    private final int frameHeight;
    private volatile boolean closed;

    /** A frame buffer file for frames of up to {@code frameWidth} x {@code frameHeight} pixels. */
    StandaloneBrowser(StandaloneHost host, String id, View view, FrameListener listener,
            Path frameFile, int frameWidth, int frameHeight) throws IOException {
        this.host = host;
        this.id = id;
        this.view = view;
        this.listener = listener;
        this.frameFile = frameFile;
        this.frameWidth = frameWidth;
        this.frameHeight = frameHeight;
        long size = (long) frameWidth * frameHeight * 4;
        try (RandomAccessFile file = new RandomAccessFile(frameFile.toFile(), "rw")) {
            file.setLength(size);
            frames = file.getChannel().map(FileChannel.MapMode.READ_ONLY, 0, size);
        }
    }

    static float scaleOf(View view) {
        ScreenInfo screen = view.screenInfo();
        return screen == null || !(screen.deviceScaleFactor > 0) ? 1f : screen.deviceScaleFactor;
    }

    /** A length in view units as Chromium paints it: rounded up to whole pixels. */
    static int devicePixels(int length, float scale) {
        return (int) Math.ceil(length * (double) scale);
    }

    /** The view's rectangle, when its frames fit the frame buffer file. */
    Rectangle checkFits(Rectangle rect) {
        if (rect == null) {
            return null;
        }
        float scale = scaleOf(view);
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

    /** On the reader thread: hands the frame to the listener, then returns. */
    void deliver(int width, int height) {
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
            throw new CefException("browser " + id + " is closed");
        }
        return host.channel().call(command + id, payload);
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
        call("browser_evt-mousemove_", x + "," + y + "," + (leave ? "t" : "f"));
    }

    @Override
    public void click(int x, int y, boolean up, int clickCount) {
        call("browser_evt-mouseclick_", x + "," + y + "," + (up ? "t" : "f") + "," + clickCount);
    }

    @Override
    public void wheel(int x, int y, int deltaX, int deltaY) {
        call("browser_evt-mousewheel_", x + "," + y + "," + deltaX + "," + deltaY);
    }

    @Override
    public void reload(boolean ignoreCache) {
        call("browser_reload_", ignoreCache ? "t" : "f");
    }

    @Override
    public void loadUrl(String url) {
        call("browser_load-url_", checkUrl(url));
    }

    static String checkUrl(String url) {
        if (url.indexOf('\n') >= 0 || url.indexOf('\r') >= 0) {
            throw new IllegalArgumentException("a URL cannot hold a line break: " + url);
        }
        return url;
    }

    @Override
    public void close() {
        if (closed) {
            return;
        }
        closed = true;
        try {
            host.channel().call("browserclose", id);
        } finally {
            host.forget(this);
            try {
                // The host may still write its last frame: unlinking keeps the
                // mapping valid for both sides.
                Files.deleteIfExists(frameFile);
            } catch (IOException e) {
                // A temporary file; the host's folder goes with it on close.
            }
        }
    }
}
