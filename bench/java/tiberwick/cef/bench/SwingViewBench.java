package tiberwick.cef.bench;

import java.awt.Dimension;
import java.awt.image.BufferedImage;
import java.lang.reflect.InvocationTargetException;
import java.nio.ByteBuffer;
import java.util.concurrent.atomic.AtomicReference;
import javax.swing.JFrame;
import javax.swing.SwingUtilities;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.swing.BrowserPanel;
import tiberwick.cef.swing.FrameImages;

/** Frames the Swing component takes, against copying the same bytes into the same image. */
public final class SwingViewBench {
    private SwingViewBench() {
    }

    public static double[][] measure(CefRuntime runtime, int width, int height, int runs)
            throws Exception {
        ByteBuffer frame = ByteBuffer.allocateDirect(width * height * 4);
        BufferedImage target = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        return ViewBench.measure(runs, () -> FrameImages.copy(frame, width, height, target),
                () -> show(runtime, width, height), () -> ViewBench.framesHandedOver(runtime));
    }

    /** The panel in a window of its own, closed with it. */
    private static AutoCloseable show(CefRuntime runtime, int width, int height) {
        AtomicReference<JFrame> window = new AtomicReference<>();
        try {
            SwingUtilities.invokeAndWait(() -> {
                JFrame frame = new JFrame("bench");
                frame.setUndecorated(true);
                BrowserPanel panel = new BrowserPanel(runtime, "standin:animate?fps=max");
                panel.setPreferredSize(new Dimension(width, height));
                frame.add(panel);
                frame.pack();
                frame.setVisible(true);
                window.set(frame);
            });
        } catch (InterruptedException | InvocationTargetException e) {
            throw new IllegalStateException("the panel did not open", e);
        }
        return () -> SwingUtilities.invokeAndWait(() -> window.get().dispose());
    }
}
