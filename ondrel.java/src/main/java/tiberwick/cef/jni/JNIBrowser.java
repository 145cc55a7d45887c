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
     *
     * @param url the first page
     * @param renderCallback the object with those methods; not null
     * @return the new browser's handle, at once: CEF creates the browser later
     *         ({@link #isReady}); 0 when {@code renderCallback} is null
     */
    public static native long createBrowser(String url, Object renderCallback);

    /**
     * Closes the browser and lets go of its handle. Set
     * {@link #nativeBrowserHandle} to 0 right after: no native may be called
     * with the released handle again, this one included.
     */
    public native void closeBrowser();

    /**
     * True once CEF has created the browser, until it is closed.
     *
     * @return whether the browser exists
     */
    public native boolean isReady();

    /** Tells the browser its view changed size or scale; it asks the render callback again. */
    public native void wasResized();

    /**
     * The mouse moved to (x, y) in the view, or left it.
     *
     * @param x the view's x coordinate
     * @param y the view's y coordinate
     * @param mouseLeave true when the mouse left the view
     */
    public native void sendMouseMoveEvent(int x, int y, boolean mouseLeave);

    /**
     * The wheel turned at (x, y).
     *
     * @param x the view's x coordinate
     * @param y the view's y coordinate
     * @param deltaX the sideways turn; 120 is one notch, positive scrolls left
     * @param deltaY the turn; 120 is one notch, positive scrolls up
     */
    public native void sendMouseWheelEvent(int x, int y, int deltaX, int deltaY);

    /**
     * The left button pressed or released at (x, y).
     *
     * @param x the view's x coordinate
     * @param y the view's y coordinate
     * @param mouseUp true when released, false when pressed
     * @param clickCount 1 for a single click, 2 for a double click
     */
    public native void sendMouseClickEvent(int x, int y, boolean mouseUp, int clickCount);

    /**
     * Loads the current page again.
     *
     * @param ignoreCache true to fetch everything anew, false to allow the cache
     */
    public native void reload(boolean ignoreCache);

    /**
     * Navigates the main frame to {@code url}.
     *
     * @param url the page to load
     */
    public native void loadURL(String url);
}
