package tiberwick.cef.demo;

import java.util.concurrent.CountDownLatch;
import javax.swing.JFrame;
import javax.swing.SwingUtilities;
import javax.swing.WindowConstants;
import tiberwick.cef.BrowserListener;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.swing.BrowserPanel;

/**
 * The demo's live window: the page in the Swing component or the JavaFX
 * node. JavaFX is optional: nothing here names its classes.
 */
final class DemoWindow {
    private DemoWindow() {
    }

    /** Shows the page until the window is closed. */
    static void show(Demo.Options options) throws Exception {
        boolean fx = options.window().equals("fx");
        if (fx) {
            checkJavaFx();
        }
        CountDownLatch closed = new CountDownLatch(1);
        try (CefRuntime runtime = options.start()) {
            if (fx) {
                FxDemoWindow.show(runtime, options, closed);
            } else {
                showSwing(runtime, options, closed);
            }
            closed.await();
        }
    }

    /** The page's title, or its address until it has one. */
    static String windowTitle(String page) {
        return "ondrel - " + page;
    }

    private static void showSwing(CefRuntime runtime, Demo.Options options,
            CountDownLatch closed) throws Exception {
        SwingUtilities.invokeAndWait(() -> {
            JFrame window = new JFrame(windowTitle(options.page()));
            window.setDefaultCloseOperation(WindowConstants.DISPOSE_ON_CLOSE);
            window.addWindowListener(new java.awt.event.WindowAdapter() {
                @Override
                public void windowClosed(java.awt.event.WindowEvent e) {
                    closed.countDown();
                }
            });
            BrowserPanel panel = new BrowserPanel(runtime, options.url(), new BrowserListener() {
                @Override
                public void onTitleChange(String title) {
                    SwingUtilities.invokeLater(() -> window.setTitle(windowTitle(title)));
                }
            });
            panel.setPreferredSize(new java.awt.Dimension(options.width(), options.height()));
            window.add(panel);
            window.pack();
            window.setVisible(true);
        });
    }

    private static void checkJavaFx() {
        try {
            Class.forName("javafx.scene.control.Control", false, DemoWindow.class.getClassLoader());
        } catch (ClassNotFoundException | LinkageError e) {
            // java -jar takes no class path: JavaFX comes with -cp and the class's name.
            throw new IllegalStateException("--window fx needs JavaFX (javafx.controls), which"
                    + " this JVM does not have: run java -cp JAR:/usr/share/openjfx/lib/*"
                    + " tiberwick.cef.demo.Demo --window fx (Debian's openjfx)");
        }
    }
}
