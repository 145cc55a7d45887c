package tiberwick.cef.jni;

/**
 * One windowless browser of libondrel.native-jni. Store the value
 * {@link #createBrowser} returns in {@link #nativeBrowserHandle}; the other
 * natives act on the browser it names, until {@link #closeBrowser}.
 */
public class JNIBrowser {
    /** The native browser handle; 0 when there is none. */
    public long nativeBrowserHandle;

    /**
     * Asks CEF for a browser on {@code url}. {@code renderCallback} answers
     * CEF's geometry questions and receives every frame; it needs the methods
     * {@code Rectangle getViewRect()}, {@code Rectangle getRootScreenRect()},
     * {@code ScreenInfo getScreenInfo()}, {@code Point getScreenPoint(int, int)}
     * and {@code void onPaint(java.nio.ByteBuffer, int, int)}.
     */
    public static native long createBrowser(String url, Object renderCallback);

    public native void closeBrowser();

    /** True once CEF has created the browser, until it is closed. */
    public native boolean isReady();

    public native void wasResized();

    public native void sendMouseMoveEvent(int x, int y, boolean mouseLeave);

    public native void sendMouseWheelEvent(int x, int y, int deltaX, int deltaY);

    public native void sendMouseClickEvent(int x, int y, boolean mouseUp, int clickCount);

    public native void reload(boolean ignoreCache);

    public native void loadURL(String url);
}
