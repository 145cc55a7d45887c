package tiberwick.cef;

/**
 * Where a browser's view lies and what screen it is on: the answers to
 * Chromium's geometry questions. Called on the library's own threads; keep
 * the answers cheap and thread-safe.
 */
public interface View {
    /**
     * The view's rectangle in screen coordinates; never null.
     *
     * @return the view's position and size, in view units
     */
    Rectangle viewRect();

    /**
     * The root window's rectangle on the screen, or null when there is none.
     *
     * @return the window's rectangle, or null (the default)
     */
    default Rectangle rootScreenRect() {
        return null;
    }

    /**
     * The screen the view is on, or null for Chromium's defaults.
     *
     * @return the screen, or null (the default)
     */
    default ScreenInfo screenInfo() {
        return null;
    }

    /**
     * View point (x, y) on the screen, or null when it cannot be told.
     *
     * @param x the view's x coordinate
     * @param y the view's y coordinate
     * @return the point in screen coordinates, or null (the default)
     */
    default Point screenPoint(int x, int y) {
        return null;
    }
}
