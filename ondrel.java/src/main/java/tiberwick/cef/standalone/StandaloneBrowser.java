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
import tiberwick.cef.View;

/** A browser in the standalone host, with its frame buffer file. */
final class StandaloneBrowser implements Browser {
    private final StandaloneHost host;
    final String id;
    final View view;
    private final FrameListener listener;
    private final Path frameFile;
    private final MappedByteBuffer frames;
    private volatile boolean closed;

    StandaloneBrowser(StandaloneHost host, String id, View view, FrameListener listener,
            Path frameFile, long size) throws IOException {
        this.host = host;
        this.id = id;
        this.view = view;
        this.listener = listener;
        this.frameFile = frameFile;
        try (RandomAccessFile file = new RandomAccessFile(frameFile.toFile(), "rw")) {
            file.setLength(size);
            frames = file.getChannel().map(FileChannel.MapMode.READ_ONLY, 0, size);
        }
    }

    /** On the reader thread: hands the frame to the listener, then returns. */
    void deliver(int width, int height) {
        long bytes = (long) width * height * 4;
        int length = (int) Math.min(bytes, frames.capacity());
        ByteBuffer pixels = frames.duplicate().position(0).limit(length).slice().asReadOnlyBuffer();
        try {
            listener.onFrame(pixels, width, height);
        } catch (RuntimeException e) {
            System.getLogger("tiberwick.cef").log(System.Logger.Level.WARNING,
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
