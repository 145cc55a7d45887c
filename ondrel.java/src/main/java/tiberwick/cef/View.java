package tiberwick.cef;

/**
 * Where a browser's view lies and what screen it is on: the answers to
 * Chromium's geometry questions. Called on the library's own threads; keep
 * the answers cheap and thread-safe.
 */
public interface View {
    /** The view's rectangle in screen coordinates; never null. */
    Rectangle viewRect();

    /** The root window's rectangle on the screen, or null when there is none. */
    default Rectangle rootScreenRect() {
        return null;
    }

    /** The screen the view is on, or null for Chromium's defaults. */
    default ScreenInfo screenInfo() {
        return null;
    }

    /** View point (x, y) on the screen, or null when it cannot be told. */
    default Point screenPoint(int x, int y) {
        return null;
    }
}
