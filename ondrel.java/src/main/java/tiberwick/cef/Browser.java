package tiberwick.cef;

import java.util.concurrent.CompletableFuture;

/**
 * One windowless browser. Every method may be called from any thread, the
 * runtime's own included (from a listener or a view), and calls take effect
 * in the order they were made. Calls made before Chromium has created the
 * browser wait and are made once it has. After {@link #close()} every
 * method but {@code close} and {@link #isReady()} throws
 * {@link IllegalStateException}; a browser whose runtime has died throws
 * {@link CefException}. Coordinates are the view's; modifiers are
 * {@link Modifiers} flags added together.
 *
 * <p>The futures of loads, evaluations and repaints complete on the
 * browser's callback thread, after its listener heard the event. Waiting
 * for one ({@code get}, {@code join}) where it could never complete, on that
 * thread or on a thread that hands frames to a frame listener, throws
 * {@link IllegalStateException} at once: there, use {@code thenAccept} and
 * the like instead.
 */
public interface Browser extends AutoCloseable {
    /** True once Chromium has created the browser, until it is closed; false after. */
    boolean isReady();

    /** Tells the browser its view changed size or scale; it asks the view again. */
    void resized();

    /** The mouse moved to (x, y) in the view, or left it ({@code leave}). */
    void mouseMove(int x, int y, boolean leave);

    /** The same with modifiers: a move with a button's flag held drags. */
    void mouseMove(int x, int y, boolean leave, int modifiers);

    /**
     * The left button pressed ({@code up} false) or released at (x, y);
     * {@code clickCount} is 1 for a single click, 2 for a double click.
     */
    void click(int x, int y, boolean up, int clickCount);

    /** Any button pressed or released, with modifiers (the button's own flag while pressed). */
    void mouseButton(MouseButton button, int x, int y, boolean up, int clickCount, int modifiers);

    /** The wheel turned at (x, y); 120 is one notch, positive scrolls up or left. */
    void wheel(int x, int y, int deltaX, int deltaY);

    void wheel(int x, int y, int deltaX, int deltaY, int modifiers);

    /**
     * A key event: {@code windowsKeyCode} is the key's Windows virtual-key
     * code (as CEF uses everywhere; {@link KeyCodes} maps Java's),
     * {@code character} the UTF-16 unit a {@link KeyEventType#CHAR}
     * types (0 for the others). A keystroke is DOWN, CHAR, UP.
     */
    void key(KeyEventType type, int windowsKeyCode, char character, int modifiers);

    /** Inserts {@code text} where the caret is, as an input method commits it. */
    void insertText(String text);

    /** Gives the page the keyboard focus, or takes it away. */
    void setFocus(boolean focus);

    void goBack();

    void goForward();

    void stopLoad();

    void reload(boolean ignoreCache);

    /**
     * The load of the page the browser was created on, as {@link #loadUrl}'s
     * future tells a load: it fails with ERR_ABORTED when another load takes
     * its place first.
     */
    CompletableFuture<LoadResult> firstLoad();

    /**
     * Navigates to {@code url}. The future completes when the main frame's
     * document has loaded, with its HTTP status, or fails with a
     * {@link LoadException} carrying Chromium's error, or with ERR_ABORTED
     * when another load takes its place.
     */
    CompletableFuture<LoadResult> loadUrl(String url);

    /**
     * Asks Chromium to paint the whole view again, changed or not, so that a
     * frame comes even from a page that is still. The future completes once
     * the frame listener has been handed the next frame. A page's load
     * ending does not mean its document has been painted: to take the page
     * as it looks once loaded, wait for its load, then for two of its
     * animation frames ({@code evaluate("new Promise(r =>
     * requestAnimationFrame(() => requestAnimationFrame(r)))")}), then for
     * this, as the demo does.
     */
    CompletableFuture<Void> repaint();

    /** Runs {@code script} in the main frame; its result is dropped. */
    void executeJavaScript(String script);

    /**
     * Evaluates {@code expression} in the main frame, awaiting a promise.
     * The future completes with the result as JSON ({@code "3"},
     * {@code "\"text\""}, {@code "null"} for undefined) or fails with a
     * {@link CefException} carrying what was thrown.
     */
    CompletableFuture<String> evaluate(String expression);

    /** The most frames a second, 1 to 240 (CEF's default 30). */
    void setFrameRate(int framesPerSecond);

    /** 0 is 100 %; each step up or down is a factor of 1.2. */
    void setZoomLevel(double zoomLevel);

    /** Closes the browser; does nothing the second time. */
    @Override
    void close();
}
