package tiberwick.cef.swing;

import java.awt.Dimension;
import java.awt.image.BufferedImage;
import java.nio.ByteBuffer;
import java.util.concurrent.atomic.AtomicReference;
import javax.swing.JFrame;
import javax.swing.SwingUtilities;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.bench.ViewBench;

/** Frames the Swing component takes, against copying the same bytes into the same image. */
public final class SwingViewBench {
    private SwingViewBench() {
    }

    public static double[][] measure(CefRuntime runtime, int width, int height, int runs)
            throws Exception {
        AtomicReference<JFrame> window = new AtomicReference<>();
        AtomicReference<BrowserPanel> shown = new AtomicReference<>();
        SwingUtilities.invokeAndWait(() -> {
            JFrame frame = new JFrame("bench");
            frame.setUndecorated(true);
            BrowserPanel panel = new BrowserPanel(runtime, "standin:animate?fps=max");
            panel.setPreferredSize(new Dimension(width, height));
            frame.add(panel);
            frame.pack();
            frame.setVisible(true);
            window.set(frame);
            shown.set(panel);
        });
        BrowserPanel panel = shown.get();
        ByteBuffer frame = ByteBuffer.allocateDirect(width * height * 4);
        BufferedImage target = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        double[][] result = ViewBench.alternate(runs,
                () -> FrameImages.copy(frame, width, height, target),
                panel.frameLock, () -> panel.framesTaken);
        SwingUtilities.invokeAndWait(() -> window.get().dispose());
        return result;
    }
}
