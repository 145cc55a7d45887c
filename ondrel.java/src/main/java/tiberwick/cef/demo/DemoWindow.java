package tiberwick.cef.demo;

import java.util.concurrent.CountDownLatch;
import javafx.application.Platform;
import javafx.scene.Scene;
import javafx.stage.Stage;
import javax.swing.JFrame;
import javax.swing.SwingUtilities;
import javax.swing.WindowConstants;
import tiberwick.cef.BrowserListener;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.fx.BrowserView;
import tiberwick.cef.swing.BrowserPanel;

/** The demo's live window: the page in the Swing component or the JavaFX node. */
final class DemoWindow {
    private DemoWindow() {
    }

    /** Shows the page until the window is closed. */
    static void show(Demo.Options options) throws Exception {
        CountDownLatch closed = new CountDownLatch(1);
        try (CefRuntime runtime = options.start()) {
            if (options.window().equals("fx")) {
                showFx(runtime, options, closed);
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

    private static void showFx(CefRuntime runtime, Demo.Options options, CountDownLatch closed) {
        Platform.startup(() -> {
            Stage stage = new Stage();
            stage.setTitle(windowTitle(options.page()));
            BrowserView view = new BrowserView(runtime, options.url(), new BrowserListener() {
                @Override
                public void onTitleChange(String title) {
                    Platform.runLater(() -> stage.setTitle(windowTitle(title)));
                }
            });
            stage.setScene(new Scene(view, options.width(), options.height()));
            stage.setOnHidden(e -> closed.countDown());
            stage.show();
        });
    }
}
