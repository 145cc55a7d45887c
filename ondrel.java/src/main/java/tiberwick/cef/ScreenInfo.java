package tiberwick.cef;

/** What CEF needs to know of the screen a view is shown on. */
public class ScreenInfo {
    public float deviceScaleFactor;
    public int colorDepth;
    public int colorDepthPerComponent;
    public boolean isMonochrome;
    /** Never null. */
    public Rectangle rect;
    /** Never null. */
    public Rectangle availableRect;

    public ScreenInfo() {
    }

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
