package tiberwick.cef.inprocess;

import tiberwick.cef.Browser;
import tiberwick.cef.jni.JNIBrowser;

/** A browser of the in-process runtime; the natives are safe from any thread. */
final class InProcessBrowser implements Browser {
    private final JNIBrowser browser = new JNIBrowser();
    private final InProcessRuntime runtime;

    InProcessBrowser(InProcessRuntime runtime, String url, RenderCallback callback) {
        this.runtime = runtime;
        browser.nativeBrowserHandle = JNIBrowser.createBrowser(url, callback);
    }

    @Override
    public boolean isReady() {
        return browser.isReady();
    }

    @Override
    public void resized() {
        browser.wasResized();
    }

    @Override
    public void mouseMove(int x, int y, boolean leave) {
        browser.sendMouseMoveEvent(x, y, leave);
    }

    @Override
    public void click(int x, int y, boolean up, int clickCount) {
        browser.sendMouseClickEvent(x, y, up, clickCount);
    }

    @Override
    public void wheel(int x, int y, int deltaX, int deltaY) {
        browser.sendMouseWheelEvent(x, y, deltaX, deltaY);
    }

    @Override
    public void reload(boolean ignoreCache) {
        browser.reload(ignoreCache);
    }

    @Override
    public void loadUrl(String url) {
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
