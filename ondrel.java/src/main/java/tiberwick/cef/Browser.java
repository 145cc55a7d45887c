package tiberwick.cef;

/**
 * One windowless browser. Every method may be called from any thread, the
 * runtime's own included (from a frame listener or a view). After
 * {@link #close()} every method but {@code close} throws
 * {@link IllegalStateException}; a browser whose runtime has stopped throws
 * {@link CefException}.
 */
public interface Browser extends AutoCloseable {
    /** True once Chromium has created the browser, until it is closed. */
    boolean isReady();

    /** Tells the browser its view changed size or scale; it asks the view again. */
    void resized();

    /** The mouse moved to (x, y) in the view, or left it ({@code leave}). */
    void mouseMove(int x, int y, boolean leave);

    /**
     * The left button pressed ({@code up} false) or released at (x, y);
     * {@code clickCount} is 1 for a single click, 2 for a double click.
     */
    void click(int x, int y, boolean up, int clickCount);

    /** The wheel turned at (x, y); 120 is one notch, positive scrolls up or left. */
    void wheel(int x, int y, int deltaX, int deltaY);

    void reload(boolean ignoreCache);

    /** Navigates to {@code url}. */
    void loadUrl(String url);

    /** Closes the browser; does nothing the second time. */
    @Override
    void close();
}
