package tiberwick.cef;

/** A rectangle in view or screen coordinates. */
public class Rectangle {
    /** The left edge. */
    public int x;
    /** The top edge. */
    public int y;
    /** The width. */
    public int width;
    /** The height. */
    public int height;

    /** The empty rectangle at the origin. */
    public Rectangle() {
    }

    /**
     * A rectangle of the given origin and size.
     *
     * @param x the left edge
     * @param y the top edge
     * @param width the width
     * @param height the height
     */
    public Rectangle(int x, int y, int width, int height) {
        this.x = x;
        this.y = y;
        this.width = width;
        this.height = height;
    }

    @Override
    public String toString() {
        return x + "," + y + "," + width + "," + height;
    }
}
