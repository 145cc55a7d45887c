package tiberwick.cef.swing;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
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
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.ScreenCheck;

/** What the panel does as a browser does: clipboard, menus, file choosers, finding, downloads. */
class BrowserPanelToolsTest {
    private static final int X = 100;
    private static final int Y = 80;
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

    @BeforeEach
    void showTheToolsPage() throws Exception {
        SwingUtilities.invokeAndWait(() -> {
            window = new JFrame("BrowserPanelToolsTest");
            window.setUndecorated(true);
            panel = new BrowserPanel(runtime, ScreenCheck.url(server, "/tools"));
            panel.setPreferredSize(new java.awt.Dimension(400, 300));
            window.add(panel);
            window.pack();
            window.setLocation(X, Y);
            window.setVisible(true);
        });
        robot = new Robot();
        robot.setAutoDelay(20);
        ScreenCheck.await("the page", () -> ScreenCheck.evaluate(panel.browser(),
                "document.title").equals("\"tools\""));
        // The page paints its text area at (10, 10): white among white, so wait for its frame.
        ScreenCheck.await("the page on screen", () -> ScreenCheck.rgb(
                robot.getPixelColor(X + 390, Y + 290)) == 0xFFFFFF);
    }

    @AfterEach
    void closeTheWindow() throws Exception {
        SwingUtilities.invokeAndWait(() -> window.dispose());
    }

    private void click(int x, int y, int button) {
        robot.mouseMove(X + x, Y + y);
        robot.mousePress(button);
        robot.mouseRelease(button);
    }

    private void withControl(int key) {
        robot.keyPress(KeyEvent.VK_CONTROL);
        robot.keyPress(key);
        robot.keyRelease(key);
        robot.keyRelease(KeyEvent.VK_CONTROL);
    }

    private void type(int... keys) {
        for (int key : keys) {
            robot.keyPress(key);
            robot.keyRelease(key);
        }
    }

    private String page(String expression) {
        return ScreenCheck.evaluate(panel.browser(), expression);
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

    private static String desktopText() {
        return onEdt(() -> {
            try {
                return (String) Toolkit.getDefaultToolkit().getSystemClipboard()
                        .getData(DataFlavor.stringFlavor);
            } catch (Exception e) {
                return "";
            }
        });
    }

    @Test
    void textCopiedInThePagePastesOnTheDesktopAndBack() throws Exception {
        click(60, 30, InputEvent.BUTTON1_DOWN_MASK);
        ScreenCheck.await("the text area focused",
                () -> page("document.activeElement === t && document.hasFocus()").equals("true"));
        withControl(KeyEvent.VK_A);
        withControl(KeyEvent.VK_C);
        ScreenCheck.await("the page's text on the desktop",
                () -> desktopText().equals("from the page"));

        onEdt(() -> {
            Toolkit.getDefaultToolkit().getSystemClipboard()
                    .setContents(new StringSelection("from the desktop"), null);
            return null;
        });
        click(60, 80, InputEvent.BUTTON1_DOWN_MASK);
        ScreenCheck.await("the field focused", () -> page("document.activeElement === i").equals("true"));
        withControl(KeyEvent.VK_V);
        ScreenCheck.await("the desktop's text in the page",
                () -> page("i.value").equals("\"from the desktop\""));
        // Cut takes it out of the page and onto the desktop.
        withControl(KeyEvent.VK_A);
        withControl(KeyEvent.VK_X);
        ScreenCheck.await("the cut text on the desktop", () -> page("i.value").equals("\"\"")
                && desktopText().equals("from the desktop"));
    }

    /** The popup menu showing, or null. */
    private static JPopupMenu popup() {
        return onEdt(() -> {
            MenuElement[] path = MenuSelectionManager.defaultManager().getSelectedPath();
            return path.length > 0 && path[0] instanceof JPopupMenu menu && menu.isShowing()
                    ? menu : null;
        });
    }

    /** The popup's items, as "label" or "label (disabled)", separators as "-". */
    private static List<String> itemsOf(JPopupMenu menu) {
        return onEdt(() -> {
            List<String> items = new ArrayList<>();
            for (java.awt.Component c : menu.getComponents()) {
                items.add(c instanceof JMenuItem item
                        ? item.getText() + (item.isEnabled() ? "" : " (disabled)") : "-");
            }
            return items;
        });
    }

    /** Right-clicks at (x, y), waits for the panel's menu, then chooses {@code label}. */
    private List<String> chooseFromMenu(int x, int y, String label) throws Exception {
        click(x, y, InputEvent.BUTTON3_DOWN_MASK);
        ScreenCheck.await("the context menu", () -> popup() != null);
        JPopupMenu menu = popup();
        List<String> items = itemsOf(menu);
        java.awt.Point at = onEdt(() -> {
            for (java.awt.Component c : menu.getComponents()) {
                if (c instanceof JMenuItem item && item.getText().equals(label)) {
                    java.awt.Point corner = item.getLocationOnScreen();
                    return new java.awt.Point(corner.x + item.getWidth() / 2,
                            corner.y + item.getHeight() / 2);
                }
            }
            throw new AssertionError(label + " not in " + items);
        });
        robot.mouseMove(at.x, at.y);
        robot.mousePress(InputEvent.BUTTON1_DOWN_MASK);
        robot.mouseRelease(InputEvent.BUTTON1_DOWN_MASK);
        ScreenCheck.await("the menu closed", () -> popup() == null);
        return items;
    }

    @Test
    void aRightClickShowsWhatABrowserOffersAndItsChoicesAct() throws Exception {
        String next = ScreenCheck.url(server, "/next");
        assertEquals(List.of("Open link", "Copy link address"),
                chooseFromMenu(250, 25, "Copy link address"));
        ScreenCheck.await("the link's address on the desktop", () -> desktopText().equals(next));

        // In a field with text: the field's commands, Select all carried out.
        assertEquals(List.of("Cut (disabled)", "Copy (disabled)", "Paste", "-", "Select all"),
                chooseFromMenu(40, 20, "Select all"));
        ScreenCheck.await("the text area selected", () -> page(
                "t.selectionStart === 0 && t.selectionEnd === t.value.length").equals("true"));
        assertEquals(List.of("Cut", "Copy", "Paste", "-", "Select all"),
                chooseFromMenu(40, 20, "Copy"));
        ScreenCheck.await("the copied text on the desktop",
                () -> desktopText().equals("from the page"));

        chooseFromMenu(250, 25, "Open link");
        ScreenCheck.await("the link's page", () -> page("document.title").equals("\"next\""));
        assertEquals(List.of("Back", "Forward (disabled)", "Reload"),
                chooseFromMenu(300, 250, "Back"));
        ScreenCheck.await("the page before", () -> page("document.title").equals("\"tools\""));

        // Closed without a choice, the menu lets the page go on.
        click(300, 250, InputEvent.BUTTON3_DOWN_MASK);
        ScreenCheck.await("the context menu", () -> popup() != null);
        type(KeyEvent.VK_ESCAPE);
        ScreenCheck.await("the menu closed", () -> popup() == null);
        click(60, 80, InputEvent.BUTTON1_DOWN_MASK);
        type(KeyEvent.VK_O, KeyEvent.VK_K);
        ScreenCheck.await("typing after the menu", () -> page("i.value").equals("\"ok\""));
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
    void aFileInputOpensSwingsChooserAndThePageSeesTheFilesChosen() throws Exception {
        Path folder = Files.createTempDirectory("chosen");
        File one = Files.writeString(folder.resolve("one.txt"), "1").toFile();
        File two = Files.writeString(folder.resolve("two.txt"), "22").toFile();
        click(60, 125, InputEvent.BUTTON1_DOWN_MASK);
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
        click(60, 125, InputEvent.BUTTON1_DOWN_MASK);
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
    void aDownloadAsksWhereToSaveWithSwingsChooser() throws Exception {
        Path saved = Files.createTempDirectory("saved").resolve("kept.txt");
        click(250, 75, InputEvent.BUTTON1_DOWN_MASK);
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

    @Test
    void ctrlFOpensTheFindBarUnlessTheProgramLeavesItToThePage() throws Exception {
        click(300, 250, InputEvent.BUTTON1_DOWN_MASK);
        withControl(KeyEvent.VK_F);
        ScreenCheck.await("the find bar, ready to type",
                () -> onEdt(() -> panel.findBar().isShowing() && panel.findBar().text.isFocusOwner()));
        type(KeyEvent.VK_F, KeyEvent.VK_O, KeyEvent.VK_X);
        ScreenCheck.await("the first of three",
                () -> onEdt(() -> panel.findBar().status.getText()).equals("1 of 3"));
        type(KeyEvent.VK_ENTER);
        ScreenCheck.await("the second", () -> onEdt(() -> panel.findBar().status.getText())
                .equals("2 of 3"));
        robot.keyPress(KeyEvent.VK_SHIFT);
        type(KeyEvent.VK_ENTER, KeyEvent.VK_ENTER);
        robot.keyRelease(KeyEvent.VK_SHIFT);
        ScreenCheck.await("back past the first", () -> onEdt(() -> panel.findBar().status.getText())
                .equals("3 of 3"));
        type(KeyEvent.VK_ESCAPE);
        ScreenCheck.await("the bar closed, the page with the keys",
                () -> onEdt(() -> !panel.findBar().isShowing() && panel.isFocusOwner()));
        // The bar's stop leaves the active match selected, as a browser's does.
        ScreenCheck.await("the match selected",
                () -> page("String(getSelection())").equals("\"fox\""));
        assertEquals("\"tools\"", page("document.title"), "the page saw none of it");

        onEdt(() -> {
            panel.setFindBarEnabled(false);
            return null;
        });
        withControl(KeyEvent.VK_F);
        ScreenCheck.await("Ctrl+F in the page", () -> page("document.title").equals("\"ctrl-f\""));
        assertFalse(onEdt(() -> panel.findBar().isShowing()));
    }
}
