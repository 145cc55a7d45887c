package tiberwick.cef;

/** One windowless browser. Methods may be called from any thread. */
public interface Browser extends AutoCloseable {
    /** True once Chromium has created the browser, until it is closed. */
    boolean isReady();

    /** Tells the browser its view changed size; it asks the view again. */
    void resized();

    void mouseMove(int x, int y, boolean leave);

    /** A left-button press ({@code up} false) or release. */
    void click(int x, int y, boolean up, int clickCount);

    void wheel(int x, int y, int deltaX, int deltaY);

    void reload(boolean ignoreCache);

    void loadUrl(String url);

    @Override
    void close();
}
