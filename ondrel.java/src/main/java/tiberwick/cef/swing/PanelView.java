package tiberwick.cef.swing;

import java.awt.GraphicsConfiguration;
import java.awt.GraphicsEnvironment;
import java.awt.IllegalComponentStateException;
import java.awt.Window;
import javax.swing.JComponent;
import javax.swing.SwingUtilities;
import tiberwick.cef.Point;
import tiberwick.cef.Rectangle;
import tiberwick.cef.ScreenInfo;
import tiberwick.cef.View;

/**
 * The panel's geometry as Chromium asks for it, on the runtime's thread:
 * copies the event thread keeps up to date, never Swing itself.
 */
final class PanelView implements View {
    private volatile Rectangle rect = new Rectangle(0, 0, 1, 1);
    private volatile Rectangle window = null;
    private volatile java.awt.Point origin = new java.awt.Point();
    private volatile ScreenInfo screen;

    /** On the event thread; true when size or scale changed. */
    boolean update(JComponent panel) {
        Rectangle before = rect;
        float scaleBefore = screen == null ? 0 : screen.deviceScaleFactor;
        rect = new Rectangle(0, 0, Math.max(1, panel.getWidth()),
                Math.max(1, panel.getHeight()));
        try {
            origin = panel.getLocationOnScreen();
        } catch (IllegalComponentStateException e) {
            origin = new java.awt.Point();  // Not on screen yet.
        }
        Window frame = SwingUtilities.getWindowAncestor(panel);
        window = frame == null || !frame.isShowing() ? null : toRectangle(frame.getBounds());
        GraphicsConfiguration config = panel.getGraphicsConfiguration();
        if (config == null && !GraphicsEnvironment.isHeadless()) {
            config = GraphicsEnvironment.getLocalGraphicsEnvironment()
                    .getDefaultScreenDevice().getDefaultConfiguration();
        }
        if (config != null) {
            Rectangle bounds = toRectangle(config.getBounds());
            float scale = (float) config.getDefaultTransform().getScaleX();
            screen = new ScreenInfo(scale, 24, 8, false, bounds, bounds);
        }
        float scaleNow = screen == null ? 0 : screen.deviceScaleFactor;
        return before.width != rect.width || before.height != rect.height
                || scaleBefore != scaleNow;
    }

    private static Rectangle toRectangle(java.awt.Rectangle r) {
        return new Rectangle(r.x, r.y, r.width, r.height);
    }

    @Override
    public Rectangle viewRect() {
        return rect;
    }

    @Override
    public Rectangle rootScreenRect() {
        return window;
    }

    @Override
    public ScreenInfo screenInfo() {
        return screen;
    }

    @Override
    public Point screenPoint(int x, int y) {
        java.awt.Point at = origin;
        return new Point(at.x + x, at.y + y);
    }
}
