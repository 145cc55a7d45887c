package tiberwick.cef.swing;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.sun.net.httpserver.HttpServer;
import java.awt.Robot;
import java.awt.Toolkit;
import java.awt.datatransfer.DataFlavor;
import java.awt.datatransfer.StringSelection;
import java.awt.event.InputEvent;
import java.awt.event.KeyEvent;
import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.concurrent.atomic.AtomicReference;
import javax.swing.JFileChooser;
import javax.swing.JFrame;
import javax.swing.JMenuItem;
import javax.swing.JPopupMenu;
import javax.swing.MenuElement;
import javax.swing.MenuSelectionManager;
import javax.swing.SwingUtilities;
import javax.swing.filechooser.FileNameExtensionFilter;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import tiberwick.cef.Browser;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.ScreenCheck;
import tiberwick.cef.ViewToolsContract;

/** The panel as a browser: its clipboard, menus and find bar, Swing's file choosers; out of process. */
class BrowserPanelToolsTest extends ViewToolsContract {
    private static CefRuntime runtime;
    private static HttpServer server;
    private JFrame window;
    private BrowserPanel panel;
    private Robot robot;

    @BeforeAll
    static void start() throws Exception {
        runtime = CefRuntime.outOfProcess(ScreenCheck.outputDir());
        server = ScreenCheck.toolsServer();
    }

    @AfterAll
    static void stop() {
        runtime.close();
        server.stop(0);
    }

    @Override
    protected HttpServer server() {
        return server;
    }

    @Override
    protected Browser show(String url) throws Exception {
        SwingUtilities.invokeAndWait(() -> {
            window = new JFrame("BrowserPanelToolsTest");
            window.setUndecorated(true);
            panel = new BrowserPanel(runtime, url);
            panel.setPreferredSize(new java.awt.Dimension(400, 300));
            window.add(panel);
            window.pack();
            window.setLocation(X, Y);
            window.setVisible(true);
        });
        robot = new Robot();
        robot.setAutoDelay(20);
        return panel.browser();
    }

    @Override
    protected void closeWindow() throws Exception {
        SwingUtilities.invokeAndWait(() -> window.dispose());
    }

    @Override
    protected int pixel(int x, int y) {
        return ScreenCheck.rgb(robot.getPixelColor(X + x, Y + y));
    }

    @Override
    protected void click(int x, int y, boolean right) {
        int button = right ? InputEvent.BUTTON3_DOWN_MASK : InputEvent.BUTTON1_DOWN_MASK;
        robot.mouseMove(X + x, Y + y);
        robot.mousePress(button);
        robot.mouseRelease(button);
    }

    @Override
    protected void key(String name, boolean control, boolean shift) {
        int code;
        try {
            code = KeyEvent.class.getField("VK_" + name).getInt(null);
        } catch (ReflectiveOperationException e) {
            throw new IllegalArgumentException(name, e);
        }
        int held = control ? KeyEvent.VK_CONTROL : shift ? KeyEvent.VK_SHIFT : 0;
        if (held != 0) {
            robot.keyPress(held);
        }
        robot.keyPress(code);
        robot.keyRelease(code);
        if (held != 0) {
            robot.keyRelease(held);
        }
    }

    private static <T> T onEdt(Callable<T> work) {
        AtomicReference<T> result = new AtomicReference<>();
        try {
            SwingUtilities.invokeAndWait(() -> {
                try {
                    result.set(work.call());
                } catch (Exception e) {
                    throw new IllegalStateException(e);
                }
            });
        } catch (Exception e) {
            throw new AssertionError(e);
        }
        return result.get();
    }

    @Override
    protected String desktopText() {
        return onEdt(() -> {
            try {
                return (String) Toolkit.getDefaultToolkit().getSystemClipboard()
                        .getData(DataFlavor.stringFlavor);
            } catch (Exception e) {
                return "";
            }
        });
    }

    @Override
    protected void setDesktopText(String text) {
        onEdt(() -> {
            Toolkit.getDefaultToolkit().getSystemClipboard()
                    .setContents(new StringSelection(text), null);
            return null;
        });
    }

    /** The popup menu showing, or null. */
    private static JPopupMenu popup() {
        return onEdt(() -> {
            MenuElement[] path = MenuSelectionManager.defaultManager().getSelectedPath();
            return path.length > 0 && path[0] instanceof JPopupMenu menu && menu.isShowing()
                    ? menu : null;
        });
    }

    @Override
    protected boolean menuShowing() {
        return popup() != null;
    }

    @Override
    protected List<String> menuItems() {
        JPopupMenu menu = popup();
        return onEdt(() -> {
            List<String> items = new ArrayList<>();
            for (java.awt.Component c : menu.getComponents()) {
                items.add(c instanceof JMenuItem item
                        ? item.getText() + (item.isEnabled() ? "" : " (disabled)") : "-");
            }
            return items;
        });
    }

    @Override
    protected void chooseMenuItem(String label) {
        JPopupMenu menu = popup();
        // The robot clicks the item where it shows.
        java.awt.Point at = onEdt(() -> {
            for (java.awt.Component c : menu.getComponents()) {
                if (c instanceof JMenuItem item && item.getText().equals(label)) {
                    java.awt.Point corner = item.getLocationOnScreen();
                    return new java.awt.Point(corner.x + item.getWidth() / 2,
                            corner.y + item.getHeight() / 2);
                }
            }
            throw new AssertionError("no " + label + " in the menu");
        });
        robot.mouseMove(at.x, at.y);
        robot.mousePress(InputEvent.BUTTON1_DOWN_MASK);
        robot.mouseRelease(InputEvent.BUTTON1_DOWN_MASK);
    }

    @Override
    protected void dismissMenu() {
        key("ESCAPE", false, false);
    }

    @Override
    protected boolean findBarReady() {
        return onEdt(() -> panel.findBar().isShowing() && panel.findBar().text.isFocusOwner());
    }

    @Override
    protected String findBarStatus() {
        return onEdt(() -> panel.findBar().status.getText());
    }

    @Override
    protected boolean findBarShowing() {
        return onEdt(() -> panel.findBar().isShowing());
    }

    @Override
    protected boolean viewFocused() {
        return onEdt(() -> panel.isFocusOwner());
    }

    @Override
    protected void setFindBarEnabled(boolean enabled) {
        onEdt(() -> {
            panel.setFindBarEnabled(enabled);
            return null;
        });
    }

    /** The file chooser showing, or null. */
    private static JFileChooser chooser() {
        return onEdt(() -> {
            for (java.awt.Window w : java.awt.Window.getWindows()) {
                if (w instanceof javax.swing.JDialog dialog && dialog.isShowing()
                        && dialog.getContentPane().getComponentCount() > 0
                        && dialog.getContentPane().getComponent(0) instanceof JFileChooser c) {
                    return c;
                }
            }
            return null;
        });
    }

    @Test
    void aFileInputOpensSwingsChooserAndThePageSeesTheFilesChosen(@TempDir Path folder)
            throws Exception {
        File one = Files.writeString(folder.resolve("one.txt"), "1").toFile();
        File two = Files.writeString(folder.resolve("two.txt"), "22").toFile();
        click(60, 125, false);
        ScreenCheck.await("Swing's file chooser", () -> chooser() != null);
        JFileChooser chooser = chooser();
        onEdt(() -> {
            assertTrue(chooser.isMultiSelectionEnabled());
            assertEquals(JFileChooser.OPEN_DIALOG, chooser.getDialogType());
            FileNameExtensionFilter filter = (FileNameExtensionFilter) chooser.getFileFilter();
            assertEquals(List.of("txt"), List.of(filter.getExtensions()));
            chooser.setSelectedFiles(new File[] {one, two});
            chooser.approveSelection();
            return null;
        });
        ScreenCheck.await("the files in the page", () -> page(
                "[...f.files].map(x => x.name + ':' + x.size).join()").equals("\"one.txt:1,two.txt:2\""));

        // Cancelled, the input keeps what it had.
        page("window.cancelled = false; f.oncancel = () => cancelled = true");
        click(60, 125, false);
        ScreenCheck.await("Swing's file chooser", () -> chooser() != null);
        JFileChooser again = chooser();
        onEdt(() -> {
            again.cancelSelection();
            return null;
        });
        ScreenCheck.await("the page told", () -> page("cancelled").equals("true"));
        assertEquals("2", page("f.files.length"));
    }

    @Test
    void aDownloadAsksWhereToSaveWithSwingsChooser(@TempDir Path folder) throws Exception {
        Path saved = folder.resolve("kept.txt");
        click(250, 75, false);
        ScreenCheck.await("Swing's save dialog", () -> chooser() != null);
        JFileChooser chooser = chooser();
        onEdt(() -> {
            assertEquals(JFileChooser.SAVE_DIALOG, chooser.getDialogType());
            assertEquals("data.txt", chooser.getSelectedFile().getName());
            chooser.setSelectedFile(saved.toFile());
            chooser.approveSelection();
            return null;
        });
        ScreenCheck.await("the download saved", () -> {
            try {
                return Files.readString(saved).equals(ScreenCheck.DOWNLOADED);
            } catch (java.io.IOException notYet) {
                return false;
            }
        });
        assertEquals("\"tools\"", page("document.title"));
    }
}
