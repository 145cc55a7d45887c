package tiberwick.cef.inprocess;

import tiberwick.cef.Browser;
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

    @Override
    public synchronized boolean isReady() {
        return browser.isReady();
    }

    @Override
    public synchronized void resized() {
        browser.wasResized();
    }

    @Override
    public synchronized void mouseMove(int x, int y, boolean leave) {
        browser.sendMouseMoveEvent(x, y, leave);
    }

    @Override
    public synchronized void click(int x, int y, boolean up, int clickCount) {
        browser.sendMouseClickEvent(x, y, up, clickCount);
    }

    @Override
    public synchronized void wheel(int x, int y, int deltaX, int deltaY) {
        browser.sendMouseWheelEvent(x, y, deltaX, deltaY);
    }

    @Override
    public synchronized void reload(boolean ignoreCache) {
        browser.reload(ignoreCache);
    }

    @Override
    public synchronized void loadUrl(String url) {
        browser.loadURL(url);
    }

    @Override
    public synchronized void close() {
        if (browser.nativeBrowserHandle == 0) {
            return;
        }
        browser.closeBrowser();
        // The natives do nothing with a zero handle.
        browser.nativeBrowserHandle = 0;
        runtime.forget(this);
    }
}
