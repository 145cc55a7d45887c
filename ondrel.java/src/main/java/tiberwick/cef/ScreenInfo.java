package tiberwick.cef;

/** What CEF needs to know of the screen a view is shown on. */
public class ScreenInfo {
    /** Device pixels per view unit: 1 on an ordinary screen, 2 on a HiDPI one. */
    public float deviceScaleFactor;
    /** Bits per pixel, such as 24. */
    public int colorDepth;
    /** Bits per color component, such as 8. */
    public int colorDepthPerComponent;
    /** True for a screen without colors. */
    public boolean isMonochrome;
    /** Never null. */
    public Rectangle rect;
    /** Never null. */
    public Rectangle availableRect;

    /** A screen of zeros and no rectangles, for the fields to be set. */
    public ScreenInfo() {
    }

    /**
     * A screen with every field given.
     *
     * @param deviceScaleFactor device pixels per view unit
     * @param colorDepth bits per pixel, such as 24
     * @param colorDepthPerComponent bits per color component, such as 8
     * @param isMonochrome true for a screen without colors
     * @param rect the whole screen in screen coordinates; not null
     * @param availableRect the area of it windows may use, without task bars; not null
     */
    public ScreenInfo(float deviceScaleFactor, int colorDepth, int colorDepthPerComponent,
            boolean isMonochrome, Rectangle rect, Rectangle availableRect) {
        this.deviceScaleFactor = deviceScaleFactor;
        this.colorDepth = colorDepth;
        this.colorDepthPerComponent = colorDepthPerComponent;
        this.isMonochrome = isMonochrome;
        this.rect = rect;
        this.availableRect = availableRect;
    }
}
