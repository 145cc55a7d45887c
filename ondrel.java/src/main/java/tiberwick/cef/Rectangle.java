package tiberwick.cef;

/** A rectangle in view or screen coordinates. */
public class Rectangle {
    public int x;
    public int y;
    public int width;
    public int height;

    public Rectangle() {
    }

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
