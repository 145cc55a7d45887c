package tiberwick.cef.demo;

import java.awt.Dimension;
import java.awt.Graphics;
import java.awt.Toolkit;
import java.awt.event.ComponentAdapter;
import java.awt.event.ComponentEvent;
import java.awt.event.MouseAdapter;
import java.awt.event.MouseEvent;
import java.awt.event.MouseWheelEvent;
import java.awt.image.BufferedImage;
import java.nio.ByteBuffer;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import javax.swing.JFrame;
import javax.swing.JPanel;
import javax.swing.SwingUtilities;
import javax.swing.WindowConstants;
import tiberwick.cef.Browser;
import tiberwick.cef.FrameListener;
import tiberwick.cef.SizedView;
import tiberwick.cef.inprocess.InProcessRuntime;
import tiberwick.cef.standalone.StandaloneHost;

/** The demo's live window: frames shown as they come, input and resizes forwarded. */
final class DemoWindow extends JPanel implements FrameListener {
    private static final long serialVersionUID = 1L;

    private transient volatile BufferedImage frame;
    private transient Browser browser;
    private final transient SizedView view;
    // Input goes to the browser off the event thread: a call may wait for the host.
    private final transient ExecutorService input = Executors.newSingleThreadExecutor();

    private DemoWindow(SizedView view) {
        this.view = view;
        setPreferredSize(new Dimension(view.viewRect().width, view.viewRect().height));
        MouseAdapter mouse = new MouseAdapter() {
            @Override
            public void mousePressed(MouseEvent e) {
                send(() -> browser.click(e.getX(), e.getY(), false, e.getClickCount()));
            }

            @Override
            public void mouseReleased(MouseEvent e) {
                send(() -> browser.click(e.getX(), e.getY(), true, e.getClickCount()));
            }

            @Override
            public void mouseMoved(MouseEvent e) {
                send(() -> browser.mouseMove(e.getX(), e.getY(), false));
            }

            @Override
            public void mouseExited(MouseEvent e) {
                send(() -> browser.mouseMove(e.getX(), e.getY(), true));
            }

            @Override
            public void mouseWheelMoved(MouseWheelEvent e) {
                send(() -> browser.wheel(e.getX(), e.getY(), 0, -e.getWheelRotation() * 120));
            }
        };
        addMouseListener(mouse);
        addMouseMotionListener(mouse);
        addMouseWheelListener(mouse);
        addComponentListener(new ComponentAdapter() {
            @Override
            public void componentResized(ComponentEvent e) {
                if (getWidth() > 0 && getHeight() > 0) {
                    view.setSize(getWidth(), getHeight());
                    send(() -> browser.resized());
                }
            }
        });
    }

    private void send(Runnable call) {
        if (browser != null) {
            input.execute(call);
        }
    }

    @Override
    public void onFrame(ByteBuffer pixels, int width, int height) {
        frame = Demo.toImage(pixels, width, height);
        repaint();
    }

    @Override
    protected void paintComponent(Graphics g) {
        super.paintComponent(g);
        BufferedImage shown = frame;
        if (shown != null) {
            g.drawImage(shown, 0, 0, null);
        }
    }

    /** Shows the page until the window is closed. */
    static void show(Demo.Options options) throws Exception {
        SizedView view = new SizedView(options.width(), options.height());
        DemoWindow panel = new DemoWindow(view);
        CountDownLatch closed = new CountDownLatch(1);
        SwingUtilities.invokeAndWait(() -> {
            JFrame window = new JFrame("ondrel - " + options.url());
            window.setDefaultCloseOperation(WindowConstants.DISPOSE_ON_CLOSE);
            window.addWindowListener(new java.awt.event.WindowAdapter() {
                @Override
                public void windowClosed(java.awt.event.WindowEvent e) {
                    closed.countDown();
                }
            });
            window.add(panel);
            window.pack();
            window.setVisible(true);
        });
        Dimension screen = Toolkit.getDefaultToolkit().getScreenSize();
        if (options.jni()) {
            try (InProcessRuntime runtime = InProcessRuntime.start(options.nativeDir());
                    Browser browser = runtime.createBrowser(options.url(), view, panel)) {
                panel.browser = browser;
                closed.await();
            }
        } else {
            try (StandaloneHost host = StandaloneHost.start(options.nativeDir())) {
                host.startMessageLoop();
                try (Browser browser = host.createBrowser(options.url(), view, panel,
                        screen.width, screen.height)) {
                    panel.browser = browser;
                    closed.await();
                }
            }
        }
        panel.input.shutdownNow();
    }
}
