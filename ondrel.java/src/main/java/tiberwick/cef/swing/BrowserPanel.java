package tiberwick.cef.swing;

import java.awt.Dimension;
import java.awt.Graphics;
import java.awt.GraphicsConfiguration;
import java.awt.GraphicsEnvironment;
import java.awt.IllegalComponentStateException;
import java.awt.Window;
import java.awt.event.ComponentAdapter;
import java.awt.event.ComponentEvent;
import java.awt.event.HierarchyEvent;
import java.awt.event.MouseAdapter;
import java.awt.event.MouseEvent;
import java.awt.event.MouseWheelEvent;
import java.awt.image.BufferedImage;
import java.nio.ByteBuffer;
import java.util.Objects;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.RejectedExecutionException;
import java.util.function.Consumer;
import javax.swing.JComponent;
import javax.swing.SwingUtilities;
import tiberwick.cef.Browser;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.Point;
import tiberwick.cef.Rectangle;
import tiberwick.cef.ScreenInfo;
import tiberwick.cef.View;

/**
 * A Swing component that shows one browser. It follows its own size and its
 * screen's scale factor (frames come in device pixels and are drawn at the
 * component's size, sharp on HiDPI screens) and forwards the mouse: moves,
 * left-button presses and releases, the wheel, entering and leaving.
 * Removing it from its window, or {@link #close()}, closes the browser.
 *
 * <pre>
 * BrowserPanel panel = new BrowserPanel(runtime, "https://example.org/");
 * frame.add(panel);
 * </pre>
 */
public final class BrowserPanel extends JComponent implements AutoCloseable {
    private static final long serialVersionUID = 1L;
    private static final System.Logger LOG = System.getLogger("tiberwick.cef");

    private final transient Browser browser;
    private final transient PanelView view = new PanelView();
    // Calls to the browser leave the event thread: out of process each waits
    // for the host's answer. One thread keeps them in order.
    private final transient ExecutorService input = Executors.newSingleThreadExecutor(task -> {
        Thread thread = new Thread(task, "ondrel-input");
        thread.setDaemon(true);
        return thread;
    });
    // The frame shown and the one being filled: the runtime's thread fills
    // |back| and swaps under |frameLock|; the event thread draws |front|
    // under it, so neither ever sees an image the other is writing.
    private final transient Object frameLock = new Object();
    private transient BufferedImage front;
    private transient BufferedImage back;
    private volatile boolean closed;

    /** A panel of 800 x 600 until laid out, showing {@code url}. */
    public BrowserPanel(CefRuntime runtime, String url) {
        Objects.requireNonNull(runtime, "runtime");
        Objects.requireNonNull(url, "url");
        setPreferredSize(new Dimension(800, 600));
        setFocusable(true);
        setSize(getPreferredSize());
        view.update(this);
        browser = runtime.createBrowser(url, view, this::showFrame);

        MouseAdapter mouse = new MouseAdapter() {
            @Override
            public void mousePressed(MouseEvent e) {
                requestFocusInWindow();
                if (SwingUtilities.isLeftMouseButton(e)) {
                    send(b -> b.click(e.getX(), e.getY(), false, e.getClickCount()));
                }
            }

            @Override
            public void mouseReleased(MouseEvent e) {
                if (SwingUtilities.isLeftMouseButton(e)) {
                    send(b -> b.click(e.getX(), e.getY(), true, e.getClickCount()));
                }
            }

            @Override
            public void mouseMoved(MouseEvent e) {
                send(b -> b.mouseMove(e.getX(), e.getY(), false));
            }

            @Override
            public void mouseDragged(MouseEvent e) {
                mouseMoved(e);
            }

            @Override
            public void mouseEntered(MouseEvent e) {
                mouseMoved(e);
            }

            @Override
            public void mouseExited(MouseEvent e) {
                send(b -> b.mouseMove(e.getX(), e.getY(), true));
            }

            @Override
            public void mouseWheelMoved(MouseWheelEvent e) {
                int delta = (int) Math.round(-e.getPreciseWheelRotation() * 120);
                boolean sideways = e.isShiftDown();
                send(b -> b.wheel(e.getX(), e.getY(), sideways ? delta : 0, sideways ? 0 : delta));
            }
        };
        addMouseListener(mouse);
        addMouseMotionListener(mouse);
        addMouseWheelListener(mouse);
        addComponentListener(new ComponentAdapter() {
            @Override
            public void componentResized(ComponentEvent e) {
                geometryChanged();
            }

            @Override
            public void componentMoved(ComponentEvent e) {
                view.update(BrowserPanel.this);
            }
        });
        // A move of the window, or to another screen (another scale).
        addHierarchyBoundsListener(new java.awt.event.HierarchyBoundsAdapter() {
            @Override
            public void ancestorMoved(HierarchyEvent e) {
                view.update(BrowserPanel.this);
            }
        });
        addPropertyChangeListener("graphicsConfiguration", e -> geometryChanged());
    }

    /** The browser this panel shows: for navigation, script, everything but input. */
    public Browser browser() {
        return browser;
    }

    private void geometryChanged() {
        if (view.update(this)) {
            send(Browser::resized);
        }
    }

    private void send(Consumer<Browser> call) {
        if (closed) {
            return;
        }
        try {
            input.execute(() -> {
                try {
                    call.accept(browser);
                } catch (IllegalStateException e) {
                    // Closed meanwhile: input for it no longer matters.
                } catch (RuntimeException e) {
                    LOG.log(System.Logger.Level.WARNING, "input for the browser failed", e);
                }
            });
        } catch (RejectedExecutionException e) {
            // Closed meanwhile.
        }
    }

    /** On the runtime's thread: one copy into the back image, then a swap. */
    private void showFrame(ByteBuffer pixels, int width, int height) {
        BufferedImage filled = FrameImages.copy(pixels, width, height, back);
        synchronized (frameLock) {
            back = front;
            front = filled;
        }
        repaint();
    }

    @Override
    protected void paintComponent(Graphics g) {
        synchronized (frameLock) {
            if (front != null) {
                // Device pixels drawn at the component's size: one to one on
                // a scaled screen, whose Graphics carries the scale.
                g.drawImage(front, 0, 0, getWidth(), getHeight(), null);
                return;
            }
        }
        g.setColor(getBackground());
        g.fillRect(0, 0, getWidth(), getHeight());
    }

    @Override
    public void removeNotify() {
        super.removeNotify();
        close();
    }

    /** Closes the browser; the panel shows nothing more. Does nothing the second time. */
    @Override
    public void close() {
        if (closed) {
            return;
        }
        closed = true;
        input.execute(browser::close);
        input.shutdown();
    }

    /**
     * The panel's geometry as Chromium asks for it, on the runtime's thread:
     * copies the event thread keeps up to date, never Swing itself.
     */
    private static final class PanelView implements View {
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
}
