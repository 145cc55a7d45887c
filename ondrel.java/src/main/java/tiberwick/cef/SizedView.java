package tiberwick.cef;

/**
 * A view of a given size at the screen's origin, with a scale factor; for
 * programs without a window of their own. Its screen is 1920 x 1080, or as
 * large as the view when the view is larger. Resizable.
 */
public final class SizedView implements View {
    private volatile Rectangle rect;
    private final Rectangle screen;
    private final float scale;

    /**
     * A view of {@code width} x {@code height} at scale 1.
     *
     * @param width the width in view units, positive
     * @param height the height in view units, positive
     * @throws IllegalArgumentException when the size is not positive
     */
    public SizedView(int width, int height) {
        this(width, height, 1f);
    }

    /**
     * A view of {@code width} x {@code height} at {@code scale}: frames come
     * {@code scale} times as large in each direction.
     *
     * @param width the width in view units, positive
     * @param height the height in view units, positive
     * @param scale device pixels per view unit, such as 2 on a HiDPI screen
     * @throws IllegalArgumentException when the size is not positive, or the scale is not a
     *         positive finite number
     */
    public SizedView(int width, int height, float scale) {
        if (!(scale > 0) || Float.isInfinite(scale)) {
            throw new IllegalArgumentException("scale must be a positive number: " + scale);
        }
        setSize(width, height);
        this.scale = scale;
        this.screen = new Rectangle(0, 0, Math.max(1920, width), Math.max(1080, height));
    }

    /**
     * Changes the size; tell the browser with {@link Browser#resized()}.
     *
     * @param width the new width in view units, positive
     * @param height the new height in view units, positive
     * @throws IllegalArgumentException when the size is not positive
     */
    public void setSize(int width, int height) {
        if (width <= 0 || height <= 0) {
            throw new IllegalArgumentException("view size must be positive: " + width + "x" + height);
        }
        rect = new Rectangle(0, 0, width, height);
    }

    @Override
    public Rectangle viewRect() {
        return rect;
    }

    @Override
    public ScreenInfo screenInfo() {
        return new ScreenInfo(scale, 24, 8, false, screen, screen);
    }

    @Override
    public Point screenPoint(int x, int y) {
        return new Point(x, y);
    }
}
