package tiberwick.cef.demo;

import java.awt.Color;
import java.awt.Robot;
import java.awt.Window;
import java.awt.event.WindowEvent;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import javax.swing.JFrame;
import javax.swing.SwingUtilities;

/**
 * Runs the demo with its arguments (a window on a page of one colour, given
 * as RRGGBB first), closes its window as a user would once it shows that
 * colour, and exits with the demo's status; 2 if no window showed it. It
 * names no JavaFX class, so it runs without JavaFX.
 */
public final class DemoWindowProgram {
    private DemoWindowProgram() {
    }

    public static void main(String[] args) throws Exception {
        int colour = Integer.parseInt(args[0], 16);
        String[] demoArgs = java.util.Arrays.copyOfRange(args, 1, args.length);
        AtomicInteger status = new AtomicInteger(-1);
        Thread demo = new Thread(() -> status.set(Demo.run(demoArgs)), "demo");
        demo.start();
        Robot robot = new Robot();
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(60);
        JFrame shown = null;
        while (shown == null && demo.isAlive() && System.nanoTime() < deadline) {
            shown = showing(robot, colour);
            if (shown == null) {
                Thread.sleep(50);
            }
        }
        if (shown == null) {
            System.out.println(demo.isAlive() ? "no window showed the page" : "the demo ended");
            demo.join(TimeUnit.SECONDS.toMillis(30));
            System.exit(demo.isAlive() ? 2 : status.get() == 0 ? 2 : status.get());
        }
        JFrame window = shown;
        SwingUtilities.invokeAndWait(() -> window.dispatchEvent(
                new WindowEvent(window, WindowEvent.WINDOW_CLOSING)));
        demo.join(TimeUnit.SECONDS.toMillis(30));
        System.out.println("closed: " + window.getTitle());
        System.exit(demo.isAlive() ? 3 : status.get());
    }

    /** The demo's window once its middle shows {@code colour}. */
    private static JFrame showing(Robot robot, int colour) throws Exception {
        JFrame[] found = new JFrame[1];
        SwingUtilities.invokeAndWait(() -> {
            for (Window window : Window.getWindows()) {
                if (window instanceof JFrame frame && frame.isShowing()) {
                    java.awt.Container content = frame.getContentPane();
                    java.awt.Point at = content.getLocationOnScreen();
                    Color middle = robot.getPixelColor(at.x + content.getWidth() / 2,
                            at.y + content.getHeight() / 2);
                    if ((middle.getRGB() & 0xFFFFFF) == colour) {
                        found[0] = frame;
                    }
                }
            }
        });
        return found[0];
    }
}
