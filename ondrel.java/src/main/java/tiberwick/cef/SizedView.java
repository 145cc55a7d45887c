package tiberwick.cef;

/** A view of a given size at the screen's origin, with a scale factor; resizable. */
public final class SizedView implements View {
    private volatile Rectangle rect;
    private volatile float scale;

    public SizedView(int width, int height) {
        this(width, height, 1f);
    }

    public SizedView(int width, int height, float scale) {
        setSize(width, height);
        this.scale = scale;
    }

    /** Changes the size; tell the browser with {@link Browser#resized()}. */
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
        Rectangle screen = new Rectangle(0, 0, rect.width, rect.height);
        return new ScreenInfo(scale, 24, 8, false, screen, screen);
    }

    @Override
    public Point screenPoint(int x, int y) {
        return new Point(x, y);
    }
}
