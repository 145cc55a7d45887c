package tiberwick.cef;

import java.util.Objects;
import tiberwick.cef.jni.JNIBrowser;

/**
 * A browser of the in-process runtime. Every method holds the browser's lock
 * while it uses the native handle, so none can reach a browser that a
 * concurrent {@link #close()} has let go; the natives only queue work for
 * CEF's thread, so the lock is never held for long.
 */
final class InProcessBrowser implements Browser {
    private final JNIBrowser browser = new JNIBrowser();
    private final InProcessRuntime runtime;

    InProcessBrowser(InProcessRuntime runtime, String url, RenderCallback callback) {
        this.runtime = runtime;
        browser.nativeBrowserHandle = JNIBrowser.createBrowser(url, callback);
    }

    /** The browser's natives, while it is open. */
    private JNIBrowser natives() {
        if (browser.nativeBrowserHandle == 0) {
            throw new IllegalStateException("the browser is closed");
        }
        return browser;
    }

    @Override
    public synchronized boolean isReady() {
        return natives().isReady();
    }

    @Override
    public synchronized void resized() {
        natives().wasResized();
    }

    @Override
    public synchronized void mouseMove(int x, int y, boolean leave) {
        natives().sendMouseMoveEvent(x, y, leave);
    }

    @Override
    public synchronized void click(int x, int y, boolean up, int clickCount) {
        natives().sendMouseClickEvent(x, y, up, clickCount);
    }

    @Override
    public synchronized void wheel(int x, int y, int deltaX, int deltaY) {
        natives().sendMouseWheelEvent(x, y, deltaX, deltaY);
    }

    @Override
    public synchronized void reload(boolean ignoreCache) {
        natives().reload(ignoreCache);
    }

    @Override
    public synchronized void loadUrl(String url) {
        Objects.requireNonNull(url, "url");
        natives().loadURL(url);
    }

    @Override
    public synchronized void close() {
        if (browser.nativeBrowserHandle == 0) {
            return;
        }
        browser.closeBrowser();
        // The natives must never see the released handle again.
        browser.nativeBrowserHandle = 0;
        runtime.forget(this);
    }
}
