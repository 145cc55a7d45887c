package tiberwick.cef.fx;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.sun.net.httpserver.HttpServer;
import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.Callable;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import javafx.application.Platform;
import javafx.scene.Scene;
import javafx.scene.control.ContextMenu;
import javafx.scene.control.MenuItem;
import javafx.scene.control.SeparatorMenuItem;
import javafx.scene.input.ClipboardContent;
import javafx.scene.input.KeyCode;
import javafx.scene.input.MouseButton;
import javafx.scene.robot.Robot;
import javafx.stage.FileChooser;
import javafx.stage.Stage;
import javafx.stage.StageStyle;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.FileDialog;
import tiberwick.cef.ScreenCheck;

/**
 * What the node does as a browser does: clipboard, menus, file choosers,
 * finding, downloads; CEF in process. JavaFX's choosers are the desktop's
 * own windows, out of a robot's reach: the tests choose in their place and
 * check what they would show.
 */
class BrowserViewToolsTest {
    private static final int X = 100;
    private static final int Y = 80;
    private static CefRuntime runtime;
    private static HttpServer server;
    private Stage window;
    private BrowserView view;
    private Robot robot;
    /** The dialogs the view asked to show. */
    private final BlockingQueue<FileDialog> asked = new LinkedBlockingQueue<>();

    @BeforeAll
    static void start() throws Exception {
        runtime = CefRuntime.inProcess(ScreenCheck.outputDir());
        server = ScreenCheck.toolsServer();
        CompletableFuture<Void> up = new CompletableFuture<>();
        Platform.startup(() -> up.complete(null));
        up.get(30, TimeUnit.SECONDS);
        Platform.setImplicitExit(false);
    }

    @AfterAll
    static void stop() {
        runtime.close();
        server.stop(0);
        Platform.exit();
    }

    @BeforeEach
    void showTheToolsPage() throws Exception {
        onFx(() -> {
            window = new Stage(StageStyle.UNDECORATED);
            view = new BrowserView(runtime, ScreenCheck.url(server, "/tools"));
            // As JavaFX's choosers do: the application thread runs on while one shows.
            view.fileDialogs.chooser = (dialog, owner) -> {
                asked.add(dialog);
                @SuppressWarnings("unchecked")
                List<File> chosen = (List<File>) Platform.enterNestedEventLoop(asked);
                return chosen;
            };
            window.setScene(new Scene(view, 400, 300));
            window.setX(X);
            window.setY(Y);
            window.show();
            robot = new Robot();
            return null;
        });
        ScreenCheck.await("the page", () -> page("document.title").equals("\"tools\""));
        ScreenCheck.await("the page on screen", () -> onFx(() -> {
            javafx.scene.paint.Color c = robot.getPixelColor(X + 390, Y + 290);
            return c.equals(javafx.scene.paint.Color.WHITE);
        }));
    }

    @AfterEach
    void closeTheWindow() throws Exception {
        onFx(() -> {
            window.close();
            return null;
        });
        view.close();
    }

    private static <T> T onFx(Callable<T> work) {
        CompletableFuture<T> result = new CompletableFuture<>();
        Platform.runLater(() -> {
            try {
                result.complete(work.call());
            } catch (Exception | Error e) {
                result.completeExceptionally(e);
            }
        });
        try {
            return result.get(30, TimeUnit.SECONDS);
        } catch (Exception e) {
            throw new AssertionError(e);
        }
    }

    private void click(int x, int y, MouseButton button) {
        onFx(() -> {
            robot.mouseMove(X + x, Y + y);
            robot.mouseClick(button);
            return null;
        });
    }

    private void type(KeyCode... keys) {
        onFx(() -> {
            for (KeyCode key : keys) {
                robot.keyType(key);
            }
            return null;
        });
    }

    private void withControl(KeyCode key) {
        onFx(() -> {
            robot.keyPress(KeyCode.CONTROL);
            robot.keyType(key);
            robot.keyRelease(KeyCode.CONTROL);
            return null;
        });
    }

    private String page(String expression) {
        return ScreenCheck.evaluate(view.browser(), expression);
    }

    /** Chooses {@code files} in the chooser showing; none cancels it. */
    private void answer(List<File> files) {
        onFx(() -> {
            Platform.exitNestedEventLoop(asked, files);
            return null;
        });
    }

    private static String desktopText() {
        return onFx(() -> {
            String text = javafx.scene.input.Clipboard.getSystemClipboard().getString();
            return text == null ? "" : text;
        });
    }

    @Test
    void textCopiedInThePagePastesOnTheDesktopAndBack() throws Exception {
        click(60, 30, MouseButton.PRIMARY);
        ScreenCheck.await("the text area focused",
                () -> page("document.activeElement === t && document.hasFocus()").equals("true"));
        withControl(KeyCode.A);
        withControl(KeyCode.C);
        ScreenCheck.await("the page's text on the desktop",
                () -> desktopText().equals("from the page"));

        onFx(() -> {
            ClipboardContent content = new ClipboardContent();
            content.putString("from the desktop");
            return javafx.scene.input.Clipboard.getSystemClipboard().setContent(content);
        });
        click(60, 80, MouseButton.PRIMARY);
        ScreenCheck.await("the field focused", () -> page("document.activeElement === i").equals("true"));
        withControl(KeyCode.V);
        ScreenCheck.await("the desktop's text in the page",
                () -> page("i.value").equals("\"from the desktop\""));
    }

    /** The context menu showing, or null. */
    private static ContextMenu popup() {
        return onFx(() -> javafx.stage.Window.getWindows().stream()
                .filter(w -> w instanceof ContextMenu && w.isShowing())
                .map(w -> (ContextMenu) w).findFirst().orElse(null));
    }

    /** Right-clicks at (x, y), waits for the view's menu, then chooses {@code label}. */
    private List<String> chooseFromMenu(int x, int y, String label) throws Exception {
        click(x, y, MouseButton.SECONDARY);
        ScreenCheck.await("the context menu", () -> popup() != null);
        ContextMenu menu = popup();
        return onFx(() -> {
            List<String> items = new ArrayList<>();
            MenuItem chosen = null;
            for (MenuItem item : menu.getItems()) {
                items.add(item instanceof SeparatorMenuItem ? "-"
                        : item.getText() + (item.isDisable() ? " (disabled)" : ""));
                if (label.equals(item.getText())) {
                    chosen = item;
                }
            }
            assertTrue(chosen != null, label + " not in " + items);
            // As a click on it does: the item's action, then the menu hides.
            chosen.fire();
            menu.hide();
            return items;
        });
    }

    @Test
    void aRightClickShowsWhatABrowserOffersAndItsChoicesAct() throws Exception {
        String next = ScreenCheck.url(server, "/next");
        assertEquals(List.of("Open link", "Copy link address"),
                chooseFromMenu(250, 25, "Copy link address"));
        ScreenCheck.await("the link's address on the desktop", () -> desktopText().equals(next));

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

        // Hidden without a choice, the menu lets the page go on.
        click(300, 250, MouseButton.SECONDARY);
        ScreenCheck.await("the context menu", () -> popup() != null);
        ContextMenu unchosen = popup();
        onFx(() -> {
            unchosen.hide();
            return null;
        });
        click(60, 80, MouseButton.PRIMARY);
        type(KeyCode.O, KeyCode.K);
        ScreenCheck.await("typing after the menu", () -> page("i.value").equals("\"ok\""));
    }

    @Test
    void aFileInputAsksForFilesAndThePageSeesTheFilesChosen() throws Exception {
        Path folder = Files.createTempDirectory("chosen");
        File one = Files.writeString(folder.resolve("one.txt"), "1").toFile();
        File two = Files.writeString(folder.resolve("two.txt"), "22").toFile();
        click(60, 125, MouseButton.PRIMARY);
        FileDialog dialog = asked.poll(20, TimeUnit.SECONDS);
        assertEquals(FileDialog.Mode.OPEN_MULTIPLE, dialog.mode());
        List<String> filters = onFx(() -> FxFileDialogs.fileChooserFor(dialog).getExtensionFilters()
                .stream().map(FileChooser.ExtensionFilter::getExtensions).map(String::valueOf)
                .toList());
        assertEquals(List.of("[*.txt]", "[*]"), filters);
        answer(List.of(one, two));
        ScreenCheck.await("the files in the page", () -> page(
                "[...f.files].map(x => x.name + ':' + x.size).join()").equals("\"one.txt:1,two.txt:2\""));

        page("window.cancelled = false; f.oncancel = () => cancelled = true");
        click(60, 125, MouseButton.PRIMARY);
        assertEquals(FileDialog.Mode.OPEN_MULTIPLE, asked.poll(20, TimeUnit.SECONDS).mode());
        answer(List.of());
        ScreenCheck.await("the page told", () -> page("cancelled").equals("true"));
        assertEquals("2", page("f.files.length"));
    }

    @Test
    void aDownloadAsksWhereToSaveWithASaveChooser() throws Exception {
        Path saved = Files.createTempDirectory("saved").resolve("kept.txt");
        click(250, 75, MouseButton.PRIMARY);
        FileDialog dialog = asked.poll(20, TimeUnit.SECONDS);
        assertEquals(FileDialog.Mode.SAVE, dialog.mode());
        assertEquals("data.txt", onFx(() -> FxFileDialogs.fileChooserFor(dialog).getInitialFileName()));
        answer(List.of(saved.toFile()));
        ScreenCheck.await("the download saved", () -> {
            try {
                return Files.readString(saved).equals(ScreenCheck.DOWNLOADED);
            } catch (java.io.IOException notYet) {
                return false;
            }
        });
    }

    @Test
    void ctrlFOpensTheFindBarUnlessTheProgramLeavesItToThePage() throws Exception {
        click(300, 250, MouseButton.PRIMARY);
        withControl(KeyCode.F);
        ScreenCheck.await("the find bar, ready to type",
                () -> onFx(() -> view.findBar().isVisible() && view.findBar().text.isFocused()));
        type(KeyCode.F, KeyCode.O, KeyCode.X);
        ScreenCheck.await("the first of three",
                () -> onFx(() -> view.findBar().status.getText()).equals("1 of 3"));
        type(KeyCode.ENTER);
        ScreenCheck.await("the second", () -> onFx(() -> view.findBar().status.getText())
                .equals("2 of 3"));
        onFx(() -> {
            robot.keyPress(KeyCode.SHIFT);
            robot.keyType(KeyCode.ENTER);
            robot.keyType(KeyCode.ENTER);
            robot.keyRelease(KeyCode.SHIFT);
            return null;
        });
        ScreenCheck.await("back past the first", () -> onFx(() -> view.findBar().status.getText())
                .equals("3 of 3"));
        type(KeyCode.ESCAPE);
        ScreenCheck.await("the bar closed, the page with the keys",
                () -> onFx(() -> !view.findBar().isVisible() && view.isFocused()));
        // The bar's stop leaves the active match selected, as a browser's does.
        ScreenCheck.await("the match selected",
                () -> page("String(getSelection())").equals("\"fox\""));
        assertEquals("\"tools\"", page("document.title"), "the page saw none of it");

        onFx(() -> {
            view.setFindBarEnabled(false);
            return null;
        });
        withControl(KeyCode.F);
        ScreenCheck.await("Ctrl+F in the page", () -> page("document.title").equals("\"ctrl-f\""));
        assertFalse(onFx(() -> view.findBar().isVisible()));
    }
}
