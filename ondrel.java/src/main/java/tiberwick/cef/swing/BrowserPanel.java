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
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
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
    // Three images, so that neither thread ever waits for the other's work:
    // the runtime's thread fills |free| and makes it |ready|; the event
    // thread takes |ready| as |shown| and draws it. Only the handing over
    // happens under |frameLock|.
    final transient Object frameLock = new Object();
    private transient BufferedImage shown;  // Drawn on the event thread only.
    private transient BufferedImage ready;  // Guarded by frameLock.
    private transient BufferedImage free;   // Guarded by frameLock.
    // Drawing a frame costs the event thread far more than copying one; it
    // draws at most |DRAW_NANOS| apart, so that frames keep coming at full
    // speed while the screen shows the latest at the display's pace.
    private static final long DRAW_NANOS = 16_000_000;
    private static final ScheduledExecutorService PACER =
            Executors.newSingleThreadScheduledExecutor(task -> {
                Thread thread = new Thread(task, "ondrel-repaint");
                thread.setDaemon(true);
                return thread;
            });
    private final transient AtomicBoolean drawAsked = new AtomicBoolean();
    private volatile long lastDrawNanos;
    private volatile boolean closed;
    // Frames taken so far, for the benchmarks.
    volatile long framesTaken;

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

    /** On the runtime's thread: one copy into a free image, then it is ready. */
    private void showFrame(ByteBuffer pixels, int width, int height) {
        BufferedImage target;
        synchronized (frameLock) {
            target = free;
            free = null;
        }
        if (target == null || target.getWidth() != width || target.getHeight() != height) {
            // Pages are opaque: without alpha, drawing is a plain copy, not
            // a blend of every pixel.
            target = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        }
        BufferedImage filled = FrameImages.copy(pixels, width, height, target);
        synchronized (frameLock) {
            // A frame not drawn yet is overtaken: its image is free again.
            free = ready;
            ready = filled;
        }
        framesTaken++;
        if (drawAsked.compareAndSet(false, true)) {
            long wait = lastDrawNanos + DRAW_NANOS - System.nanoTime();
            if (wait <= 0) {
                repaint();
            } else {
                PACER.schedule(() -> repaint(), wait, TimeUnit.NANOSECONDS);
            }
        }
    }

    @Override
    protected void paintComponent(Graphics g) {
        drawAsked.set(false);
        lastDrawNanos = System.nanoTime();
        synchronized (frameLock) {
            if (ready != null) {
                if (free == null) {
                    free = shown;
                }
                shown = ready;
                ready = null;
            }
        }
        if (shown == null) {
            g.setColor(getBackground());
            g.fillRect(0, 0, getWidth(), getHeight());
            return;
        }
        // Device pixels drawn at the component's size: one to one on a
        // scaled screen, whose Graphics carries the scale.
        if (shown.getWidth() == getWidth() && shown.getHeight() == getHeight()) {
            g.drawImage(shown, 0, 0, null);
        } else {
            g.drawImage(shown, 0, 0, getWidth(), getHeight(), null);
        }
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
