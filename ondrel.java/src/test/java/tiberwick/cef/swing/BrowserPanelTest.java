package tiberwick.cef.swing;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.Rectangle;
import java.awt.Robot;
import java.awt.event.InputEvent;
import java.awt.event.KeyEvent;
import java.nio.file.Files;
import java.util.concurrent.atomic.AtomicReference;
import javax.swing.JFrame;
import javax.swing.JPanel;
import javax.swing.SwingUtilities;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.LogSeverity;
import tiberwick.cef.ScreenCheck;

/** The Swing component in a real window, driven by java.awt.Robot. */
class BrowserPanelTest {
    private static final int PAGE = 0x336699;
    private static final int X = 100;
    private static final int Y = 80;
    private static CefRuntime runtime;

    @BeforeAll
    static void start() throws Exception {
        // Verbose: the stand-in's probe logs there what CEF saw.
        runtime = CefRuntime.builder().nativeDir(ScreenCheck.outputDir())
                .logSeverity(LogSeverity.VERBOSE).start();
    }

    @AfterAll
    static void stop() {
        runtime.close();
    }

    /** A 400 x 300 window at (X, Y) showing {@code url}, kept in {@code window}. */
    private static BrowserPanel show(String url, AtomicReference<JFrame> window)
            throws Exception {
        AtomicReference<BrowserPanel> shown = new AtomicReference<>();
        SwingUtilities.invokeAndWait(() -> {
            JFrame frame = new JFrame("BrowserPanelTest");
            frame.setUndecorated(true);
            BrowserPanel panel = new BrowserPanel(runtime, url);
            panel.setPreferredSize(new java.awt.Dimension(400, 300));
            frame.add(panel);
            frame.pack();
            frame.setLocation(X, Y);
            frame.setVisible(true);
            window.set(frame);
            shown.set(panel);
        });
        return shown.get();
    }

    @Test
    void showsThePageFollowsClicksAndResizesAndClosesWithItsWindow() throws Exception {
        AtomicReference<JFrame> window = new AtomicReference<>();
        BrowserPanel panel = show("standin:color/336699", window);
        Robot robot = new Robot();
        double scale = panel.getGraphicsConfiguration().getDefaultTransform().getScaleX();
        assertEquals(ScreenCheck.expectedScale(), scale);
        ScreenCheck.await("the page on screen",
                () -> ScreenCheck.rgb(robot.getPixelColor(X + 390, Y + 290)) == PAGE);

        // The stand-in marks a press with a square of 5 x 5 device pixels:
        // drawn one to one, it is exactly 5 device pixels wide on screen.
        robot.mouseMove(X + 50, Y + 60);
        robot.mousePress(InputEvent.BUTTON1_DOWN_MASK);
        robot.mouseRelease(InputEvent.BUTTON1_DOWN_MASK);
        ScreenCheck.await("the click's mark",
                () -> ScreenCheck.rgb(robot.getPixelColor(X + 50, Y + 60)) == 0);
        int[] row = ScreenCheck.deviceRow(robot, new Rectangle(X + 40, Y + 59, 20, 3), scale);
        assertEquals(5, ScreenCheck.count(row, pixel -> pixel == 0));
        assertEquals(row.length - 5, ScreenCheck.count(row, pixel -> pixel == PAGE));
        String log = Files.readString(runtime.extractionDir().resolve("debug.log"));
        assertTrue(log.contains(String.format("GetScreenInfo -> scale=%f", scale)), log);

        SwingUtilities.invokeAndWait(() -> window.get().setSize(600, 450));
        ScreenCheck.await("the page at its new size",
                () -> ScreenCheck.rgb(robot.getPixelColor(X + 590, Y + 440)) == PAGE);

        // Moved to another parent, it keeps its browser.
        SwingUtilities.invokeAndWait(() -> {
            JFrame frame = window.get();
            JPanel holder = new JPanel(new java.awt.BorderLayout());
            frame.remove(panel);
            holder.add(panel);
            frame.add(holder);
            frame.validate();
        });
        SwingUtilities.invokeAndWait(() -> { });  // What the removal asked for has run.
        // Its input still reaches the page: a click there leaves its mark.
        robot.mouseMove(X + 120, Y + 100);
        robot.mousePress(InputEvent.BUTTON1_DOWN_MASK);
        robot.mouseRelease(InputEvent.BUTTON1_DOWN_MASK);
        ScreenCheck.await("a click after the move",
                () -> ScreenCheck.rgb(robot.getPixelColor(X + 120, Y + 100)) == 0);
        assertTrue(panel.browser().isReady());

        SwingUtilities.invokeAndWait(() -> window.get().dispose());
        ScreenCheck.await("the browser closed with its window", () -> !panel.browser().isReady());
        assertThrows(IllegalStateException.class, () -> panel.browser().reload(false));
    }

    @Test
    void keysRightClicksCursorsAndDialogsReachThePageThroughTheComponent() throws Exception {
        AtomicReference<JFrame> window = new AtomicReference<>();
        BrowserPanel panel = show(ScreenCheck.INPUT_PAGE, window);
        Robot robot = new Robot();
        robot.setAutoDelay(20);
        ScreenCheck.await("the page on screen",
                () -> ScreenCheck.rgb(robot.getPixelColor(X + 350, Y + 250)) == 0x808080);

        // Typing into the field, then Enter.
        robot.mouseMove(X + 50, Y + 25);
        robot.mousePress(InputEvent.BUTTON1_DOWN_MASK);
        robot.mouseRelease(InputEvent.BUTTON1_DOWN_MASK);
        ScreenCheck.await("the field focused", () -> ScreenCheck.inputFieldFocused(panel.browser()));
        for (int key : new int[] {KeyEvent.VK_H, KeyEvent.VK_I, KeyEvent.VK_ENTER}) {
            robot.keyPress(key);
            robot.keyRelease(key);
        }
        ScreenCheck.await("Enter after \"hi\"",
                () -> ScreenCheck.rgb(robot.getPixelColor(X + 350, Y + 250)) == 0x00FF00);

        // The hand over the link.
        robot.mouseMove(X + 250, Y + 30);
        ScreenCheck.await("the hand cursor",
                () -> panel.getCursor().getType() == java.awt.Cursor.HAND_CURSOR);

        // A right click opens the page's confirm, which Swing asks; OK goes back.
        robot.mouseMove(X + 50, Y + 170);
        robot.mousePress(InputEvent.BUTTON3_DOWN_MASK);
        robot.mouseRelease(InputEvent.BUTTON3_DOWN_MASK);
        AtomicReference<javax.swing.JButton> ok = new AtomicReference<>();
        ScreenCheck.await("Swing's dialog", () -> {
            ok.set(okButton());
            return ok.get() != null;
        });
        SwingUtilities.invokeAndWait(() -> ok.get().doClick());
        ScreenCheck.await("the page's answer",
                () -> ScreenCheck.rgb(robot.getPixelColor(X + 350, Y + 250)) == 0x0000FF);
        SwingUtilities.invokeAndWait(() -> window.get().dispose());
    }

    @Test
    void aSelectOpensItsListAndTheChoiceReachesThePage() throws Exception {
        AtomicReference<JFrame> window = new AtomicReference<>();
        show(ScreenCheck.SELECT_PAGE, window);
        Robot robot = new Robot();
        robot.setAutoDelay(20);
        ScreenCheck.await("the page on screen",
                () -> ScreenCheck.rgb(robot.getPixelColor(X + 120, Y + 70)) == 0xFF0000);
        robot.mouseMove(X + 40, Y + 22);
        robot.mousePress(InputEvent.BUTTON1_DOWN_MASK);
        robot.mouseRelease(InputEvent.BUTTON1_DOWN_MASK);
        ScreenCheck.await("the list over the page",
                () -> ScreenCheck.rgb(robot.getPixelColor(X + 120, Y + 70)) == 0xFFFFFF);
        robot.mouseMove(X + 60, Y + 92);
        robot.mousePress(InputEvent.BUTTON1_DOWN_MASK);
        robot.mouseRelease(InputEvent.BUTTON1_DOWN_MASK);
        ScreenCheck.await("the page's answer",
                () -> ScreenCheck.rgb(robot.getPixelColor(X + 120, Y + 70)) == 0x0000FF);
        SwingUtilities.invokeAndWait(() -> window.get().dispose());
    }

    @Test
    void aDialogThePageClosesLeavesTheScreenToo() throws Exception {
        AtomicReference<JFrame> window = new AtomicReference<>();
        BrowserPanel panel = show(ScreenCheck.INPUT_PAGE, window);
        Robot robot = new Robot();
        ScreenCheck.await("the page on screen",
                () -> ScreenCheck.rgb(robot.getPixelColor(X + 350, Y + 250)) == 0x808080);
        panel.browser().executeJavaScript("confirm('sure?')");
        ScreenCheck.await("Swing's dialog", () -> okButton() != null);
        panel.browser().loadUrl("standin:color/336699");
        ScreenCheck.await("Swing's dialog gone", () -> okButton() == null);
        ScreenCheck.await("the next page",
                () -> ScreenCheck.rgb(robot.getPixelColor(X + 350, Y + 250)) == PAGE);
        SwingUtilities.invokeAndWait(() -> window.get().dispose());
    }

    /** The OK button of a JOptionPane showing, or null. */
    private static javax.swing.JButton okButton() {
        AtomicReference<javax.swing.JButton> found = new AtomicReference<>();
        try {
            SwingUtilities.invokeAndWait(() -> {
                for (java.awt.Window w : java.awt.Window.getWindows()) {
                    if (w instanceof javax.swing.JDialog dialog && dialog.isShowing()) {
                        found.set(find(dialog.getContentPane(), "OK"));
                    }
                }
            });
        } catch (Exception e) {
            throw new AssertionError(e);
        }
        return found.get();
    }

    private static javax.swing.JButton find(java.awt.Container in, String text) {
        for (java.awt.Component c : in.getComponents()) {
            if (c instanceof javax.swing.JButton button && text.equals(button.getText())) {
                return button;
            }
            if (c instanceof java.awt.Container inner) {
                javax.swing.JButton button = find(inner, text);
                if (button != null) {
                    return button;
                }
            }
        }
        return null;
    }

    @Test
    void newWindowsOpenInWindowsOfTheirOwnWhenAsked() throws Exception {
        AtomicReference<JFrame> window = new AtomicReference<>();
        BrowserPanel panel = show("data:text/html,<title>opener</title><a href=\"data:text/html,<title>child</title>\" target=_blank style=\"display:block;position:fixed;inset:0\">open</a>", window);
        panel.browser().firstLoad().get(20, java.util.concurrent.TimeUnit.SECONDS);
        panel.setOpenNewWindows(true);
        // A window the page opens by itself is not opened; the user's click is.
        // Done before the click: after it, the click's activation would let it open.
        assertEquals("true", panel.browser().evaluate(
                "window.open('data:text/html,<title>unasked</title>') === null")
                .get(20, java.util.concurrent.TimeUnit.SECONDS));
        Robot robot = new Robot();
        robot.mouseMove(X + 50, Y + 60);
        robot.mousePress(InputEvent.BUTTON1_DOWN_MASK);
        robot.mouseRelease(InputEvent.BUTTON1_DOWN_MASK);
        AtomicReference<JFrame> child = new AtomicReference<>();
        ScreenCheck.await("the child's window", () -> {
            for (java.awt.Window open : java.awt.Window.getWindows()) {
                if (open instanceof JFrame frame && frame.isShowing()
                        && frame.getTitle().equals("child")) {
                    child.set(frame);
                }
            }
            return child.get() != null;
        });
        for (java.awt.Window open : java.awt.Window.getWindows()) {
            assertTrue(!(open instanceof JFrame frame) || !frame.getTitle().contains("unasked"));
        }
        BrowserPanel childPanel = (BrowserPanel) child.get().getContentPane().getComponent(0);
        assertEquals("\"opener\"", panel.browser().evaluate("document.title")
                .get(20, java.util.concurrent.TimeUnit.SECONDS));
        // Closed with its window.
        SwingUtilities.invokeAndWait(() -> child.get().dispatchEvent(
                new java.awt.event.WindowEvent(child.get(), java.awt.event.WindowEvent.WINDOW_CLOSING)));
        ScreenCheck.await("the child's browser closed", () -> {
            try {
                childPanel.browser().evaluate("1");
                return false;
            } catch (IllegalStateException closed) {
                return true;
            }
        });

        // Back to the default: the page loads in the panel.
        panel.setOpenNewWindows(false);
        panel.browser().executeJavaScript("window.open('data:text/html,<title>here</title>')");
        ScreenCheck.await("the page in the panel", () -> {
            try {
                return panel.browser().evaluate("document.title")
                        .get(5, java.util.concurrent.TimeUnit.SECONDS).equals("\"here\"");
            } catch (Exception e) {
                return false;
            }
        });
        SwingUtilities.invokeAndWait(() -> window.get().dispose());
        panel.close();
    }
}
