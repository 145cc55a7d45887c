package tiberwick.cef;

/** A point in screen coordinates. */
public class Point {
    /** The x coordinate, growing to the right. */
    public int x;
    /** The y coordinate, growing downwards. */
    public int y;

    /** The origin. */
    public Point() {
    }

    /**
     * The point (x, y).
     *
     * @param x the x coordinate
     * @param y the y coordinate
     */
    public Point(int x, int y) {
        this.x = x;
        this.y = y;
    }
}
