package tiberwick.cef.fx;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static tiberwick.cef.fx.FxThread.onFx;

import com.sun.net.httpserver.HttpServer;
import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import javafx.application.Platform;
import javafx.scene.Node;
import javafx.scene.Scene;
import javafx.scene.control.ContextMenu;
import javafx.scene.control.Labeled;
import javafx.scene.control.MenuItem;
import javafx.scene.control.SeparatorMenuItem;
import javafx.scene.input.ClipboardContent;
import javafx.scene.input.KeyCode;
import javafx.scene.input.MouseButton;
import javafx.scene.paint.Color;
import javafx.scene.robot.Robot;
import javafx.scene.text.Text;
import javafx.stage.FileChooser;
import javafx.stage.Stage;
import javafx.stage.StageStyle;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import tiberwick.cef.Browser;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.FileDialog;
import tiberwick.cef.ScreenCheck;
import tiberwick.cef.ViewToolsContract;

/**
 * The node as a browser: its clipboard, menus and find bar, and what its
 * choosers are asked; CEF in process. JavaFX's choosers are the desktop's
 * own windows, out of a robot's reach: the tests choose in their place and
 * check what they would show.
 */
class BrowserViewToolsTest extends ViewToolsContract {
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

    @Override
    protected HttpServer server() {
        return server;
    }

    @Override
    protected Browser show(String url) {
        return onFx(() -> {
            window = new Stage(StageStyle.UNDECORATED);
            view = new BrowserView(runtime, url);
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
            return view.browser();
        });
    }

    @Override
    protected void closeWindow() {
        onFx(() -> {
            window.close();
            return null;
        });
        view.close();
    }

    @Override
    protected int pixel(int x, int y) {
        Color c = onFx(() -> robot.getPixelColor(X + x, Y + y));
        return ((int) Math.round(c.getRed() * 255) << 16)
                | ((int) Math.round(c.getGreen() * 255) << 8) | (int) Math.round(c.getBlue() * 255);
    }

    @Override
    protected void click(int x, int y, boolean right) {
        onFx(() -> {
            robot.mouseMove(X + x, Y + y);
            robot.mouseClick(right ? MouseButton.SECONDARY : MouseButton.PRIMARY);
            return null;
        });
    }

    @Override
    protected void key(String name, boolean control, boolean shift) {
        KeyCode held = control ? KeyCode.CONTROL : shift ? KeyCode.SHIFT : null;
        onFx(() -> {
            if (held != null) {
                robot.keyPress(held);
            }
            robot.keyType(KeyCode.valueOf(name));
            if (held != null) {
                robot.keyRelease(held);
            }
            return null;
        });
    }

    @Override
    protected String desktopText() {
        return onFx(() -> {
            String text = javafx.scene.input.Clipboard.getSystemClipboard().getString();
            return text == null ? "" : text;
        });
    }

    @Override
    protected void setDesktopText(String text) {
        onFx(() -> {
            ClipboardContent content = new ClipboardContent();
            content.putString(text);
            return javafx.scene.input.Clipboard.getSystemClipboard().setContent(content);
        });
    }

    /** The context menu showing, or null. */
    private static ContextMenu popup() {
        return onFx(() -> javafx.stage.Window.getWindows().stream()
                .filter(w -> w instanceof ContextMenu && w.isShowing())
                .map(w -> (ContextMenu) w).findFirst().orElse(null));
    }

    @Override
    protected boolean menuShowing() {
        return popup() != null;
    }

    @Override
    protected List<String> menuItems() {
        ContextMenu menu = popup();
        return onFx(() -> {
            List<String> items = new ArrayList<>();
            for (MenuItem item : menu.getItems()) {
                items.add(item instanceof SeparatorMenuItem ? "-"
                        : item.getText() + (item.isDisable() ? " (disabled)" : ""));
            }
            return items;
        });
    }

    @Override
    protected void chooseMenuItem(String label) {
        ContextMenu menu = popup();
        onFx(() -> {
            MenuItem chosen = menu.getItems().stream().filter(i -> label.equals(i.getText()))
                    .findFirst().orElseThrow(() -> new AssertionError("no " + label + " in the menu"));
            // As a click on it does: the item's action, then the menu hides.
            chosen.fire();
            menu.hide();
            return null;
        });
    }

    @Override
    protected void dismissMenu() {
        ContextMenu menu = popup();
        onFx(() -> {
            menu.hide();
            return null;
        });
    }

    @Override
    protected boolean findBarReady() {
        return onFx(() -> view.findBar().isVisible() && view.findBar().text.isFocused());
    }

    @Override
    protected String findBarStatus() {
        return onFx(() -> view.findBar().status.getText());
    }

    @Override
    protected boolean findBarShowing() {
        return onFx(() -> view.findBar().isVisible());
    }

    @Override
    protected boolean viewFocused() {
        return onFx(() -> view.isFocused());
    }

    @Override
    protected void setFindBarEnabled(boolean enabled) {
        onFx(() -> {
            view.setFindBarEnabled(enabled);
            return null;
        });
    }

    /** Chooses {@code files} in the chooser showing; none cancels it. */
    private void answer(List<File> files) {
        onFx(() -> {
            Platform.exitNestedEventLoop(asked, files);
            return null;
        });
    }

    @Test
    void aFileInputAsksForFilesAndThePageSeesTheFilesChosen(@TempDir Path folder) throws Exception {
        File one = Files.writeString(folder.resolve("one.txt"), "1").toFile();
        File two = Files.writeString(folder.resolve("two.txt"), "22").toFile();
        click(60, 125, false);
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
        click(60, 125, false);
        assertEquals(FileDialog.Mode.OPEN_MULTIPLE, asked.poll(20, TimeUnit.SECONDS).mode());
        answer(List.of());
        ScreenCheck.await("the page told", () -> page("cancelled").equals("true"));
        assertEquals("2", page("f.files.length"));
    }

    /**
     * The find bar's buttons, check box and match count show whole in a wide
     * view, whatever the count says, as the bar grows with it.
     */
    @Test
    void theFindBarShowsItsLabelsWholeInAWideView() throws Exception {
        onFx(() -> {
            window.setWidth(1260);
            return null;
        });
        ScreenCheck.await("the wide view", () -> onFx(() -> view.getWidth()) == 1260);
        click(300, 250, false);
        key("F", true, false);
        ScreenCheck.await("the find bar, ready to type", this::findBarReady);
        awaitLabelsWhole("the bar opened");
        for (String[] search : new String[][] {{"fox", "1 of 3"}, {"no such words", "No matches"}}) {
            onFx(() -> {
                view.findBar().text.setText(search[0]);
                return null;
            });
            ScreenCheck.await("\"" + search[1] + "\" found", () -> findBarStatus().equals(search[1]));
            awaitLabelsWhole("\"" + search[1] + "\" shown");
            assertEquals(List.of(), onFx(this::crampedCount), search[1]);
        }
    }

    /**
     * In a narrow view the bar stays inside it: the field gives way first,
     * then the buttons and the check box; the count and Close stay whole.
     */
    @Test
    void theFindBarShrinksInANarrowViewKeepingTheCountAndClose() throws Exception {
        onFx(() -> {
            window.setWidth(300);
            return null;
        });
        ScreenCheck.await("the narrow view", () -> onFx(() -> view.getWidth()) == 300);
        click(150, 250, false);
        key("F", true, false);
        ScreenCheck.await("the find bar, ready to type", this::findBarReady);
        onFx(() -> {
            view.findBar().text.setText("fox");
            return null;
        });
        ScreenCheck.await("\"fox\" found", () -> findBarStatus().equals("1 of 3"));
        try {
            ScreenCheck.await("the bar laid out in the view",
                    () -> onFx(this::narrowBarFaults).isEmpty());
        } catch (AssertionError e) {
            throw new AssertionError(onFx(this::narrowBarFaults).toString(), e);
        }
    }

    /** What is wrong with the bar in a narrow view; empty once it is laid out well. */
    private List<String> narrowBarFaults() {
        FxFindBar bar = view.findBar();
        List<String> faults = new ArrayList<>();
        double right = bar.localToScene(bar.getLayoutBounds()).getMaxX();
        List<Node> children = bar.getChildrenUnmodifiable();
        Node close = children.get(children.indexOf(bar.status) + 1);
        for (Node whole : new Node[] {bar.status, close}) {
            Labeled labeled = (Labeled) whole;
            String shown = labeled.lookup(".text") instanceof Text text ? text.getText() : null;
            if (!labeled.getText().equals(shown)) {
                faults.add("\"" + labeled.getText() + "\" shown as \"" + shown + "\"");
            }
            double end = whole.localToScene(whole.getLayoutBounds()).getMaxX();
            if (end > right + 0.5 || end > view.getWidth() + 0.5) {
                faults.add("\"" + labeled.getText() + "\" ends at " + end + ", past " + right);
            }
        }
        if (bar.text.getWidth() > FxFindBar.MIN_TEXT_WIDTH + 0.5) {
            faults.add("the field kept " + bar.text.getWidth() + " while the bar lacks room");
        }
        return faults;
    }

    /** Where the count's text comes closer than the bar's spacing and more to its neighbours. */
    private List<String> crampedCount() {
        FxFindBar bar = view.findBar();
        javafx.geometry.Bounds count = bar.status.lookup(".text").localToScene(
                bar.status.lookup(".text").getBoundsInLocal());
        javafx.geometry.Bounds before = bar.matchCase.localToScene(bar.matchCase.getBoundsInLocal());
        List<Node> children = bar.getChildrenUnmodifiable();
        Node close = children.get(children.indexOf(bar.status) + 1);
        javafx.geometry.Bounds after = close.localToScene(close.getBoundsInLocal());
        double least = bar.getSpacing() + FxFindBar.COUNT_GAP - 1;
        List<String> cramped = new ArrayList<>();
        if (count.getMinX() - before.getMaxX() < least) {
            cramped.add("after the check box by " + (count.getMinX() - before.getMaxX()));
        }
        if (after.getMinX() - count.getMaxX() < least) {
            cramped.add("before the button by " + (after.getMinX() - count.getMaxX()));
        }
        return cramped;
    }

    private void awaitLabelsWhole(String when) throws InterruptedException {
        try {
            ScreenCheck.await("the find bar's labels whole", () -> onFx(this::cutLabels).isEmpty());
        } catch (AssertionError e) {
            throw new AssertionError(when + ", cut: " + onFx(this::cutLabels), e);
        }
    }

    /** The find bar's labels shown with less than their text, or narrower than they ask. */
    private List<String> cutLabels() {
        List<String> cut = new ArrayList<>();
        FxFindBar bar = view.findBar();
        if (bar.getWidth() < bar.prefWidth(-1)) {
            cut.add("the bar, " + bar.getWidth() + " of " + bar.prefWidth(-1) + " wide");
        }
        for (Node node : bar.getChildrenUnmodifiable()) {
            if (node instanceof Labeled labeled) {
                String shown = labeled.lookup(".text") instanceof Text text ? text.getText() : null;
                if (!labeled.getText().equals(shown) || labeled.getWidth() < labeled.prefWidth(-1)) {
                    cut.add("\"" + labeled.getText() + "\" as \"" + shown + "\", " + labeled.getWidth()
                            + " of " + labeled.prefWidth(-1) + " wide");
                }
            }
        }
        return cut;
    }

    @Test
    void aDownloadAsksWhereToSaveWithASaveChooser(@TempDir Path folder) throws Exception {
        Path saved = folder.resolve("kept.txt");
        click(250, 75, false);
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
}
