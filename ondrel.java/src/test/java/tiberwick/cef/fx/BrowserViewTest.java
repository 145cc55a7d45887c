package tiberwick.cef.fx;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static tiberwick.cef.fx.FxThread.onFx;

import java.nio.file.Files;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicReference;
import javafx.application.Platform;
import javafx.scene.Scene;
import javafx.scene.image.Image;
import javafx.scene.input.MouseButton;
import javafx.scene.paint.Color;
import javafx.scene.robot.Robot;
import javafx.stage.Stage;
import javafx.stage.StageStyle;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.LogSeverity;
import tiberwick.cef.ScreenCheck;

/** The JavaFX node in a real window, driven by JavaFX's own robot; CEF in process. */
class BrowserViewTest {
    private static final int X = 100;
    private static final int Y = 80;
    private static CefRuntime runtime;

    @BeforeAll
    static void start() throws Exception {
        // Verbose: the stand-in's probe logs there what CEF saw.
        runtime = CefRuntime.builder().nativeDir(ScreenCheck.outputDir()).inProcess()
                .logSeverity(LogSeverity.VERBOSE).start();
        CompletableFuture<Void> up = new CompletableFuture<>();
        Platform.startup(() -> up.complete(null));
        up.get(30, TimeUnit.SECONDS);
        Platform.setImplicitExit(false);  // Each test closes its window.
    }

    @AfterAll
    static void stop() {
        runtime.close();
        Platform.exit();
    }

    private static boolean is(Color color, int rgb) {
        int seen = ((int) Math.round(color.getRed() * 255) << 16)
                | ((int) Math.round(color.getGreen() * 255) << 8)
                | (int) Math.round(color.getBlue() * 255);
        return seen == rgb;
    }

    private static boolean pixelIs(Robot robot, double x, double y, int rgb) {
        return onFx(() -> is(robot.getPixelColor(x, y), rgb));
    }

    /** A 400 x 300 window at (X, Y) showing {@code url}, kept in {@code window}. */
    private static BrowserView show(String url, AtomicReference<Stage> window) throws Exception {
        return onFx(() -> {
            Stage stage = new Stage(StageStyle.UNDECORATED);
            BrowserView node = new BrowserView(runtime, url);
            stage.setScene(new Scene(node, 400, 300));
            stage.setX(X);
            stage.setY(Y);
            stage.show();
            window.set(stage);
            return node;
        });
    }

    @Test
    void showsThePageFollowsClicksAndResizesAndClosesWithItsWindow() throws Exception {
        AtomicReference<Stage> window = new AtomicReference<>();
        BrowserView view = show("standin:color/336699", window);
        Robot robot = onFx(Robot::new);
        ScreenCheck.await("the page on screen", () -> pixelIs(robot, X + 390, Y + 290, 0x336699));

        onFx(() -> {
            robot.mouseMove(X + 50, Y + 60);
            robot.mouseClick(MouseButton.PRIMARY);
            return null;
        });
        ScreenCheck.await("the click's mark", () -> pixelIs(robot, X + 50, Y + 60, 0));
        // The mark is 5 x 5 device pixels: drawn one to one, exactly 5 wide.
        double scale = onFx(() -> window.get().getOutputScaleX());
        assertEquals(ScreenCheck.expectedScale(), scale);
        Image row = onFx(() -> robot.getScreenCapture(null, X + 40, Y + 60, 20, 1, false));
        int black = 0;
        for (int x = 0; x < (int) row.getWidth(); x++) {
            black += is(row.getPixelReader().getColor(x, 0), 0) ? 1 : 0;
        }
        assertEquals(5, black);
        String log = Files.readString(runtime.extractionDir().resolve("debug.log"));
        assertTrue(log.contains(String.format("GetScreenInfo -> scale=%f", scale)), log);

        onFx(() -> {
            window.get().setWidth(600);
            window.get().setHeight(450);
            return null;
        });
        ScreenCheck.await("the page at its new size",
                () -> pixelIs(robot, X + 590, Y + 440, 0x336699));

        // Moved to another parent, it keeps its browser.
        onFx(() -> {
            javafx.scene.layout.StackPane holder = new javafx.scene.layout.StackPane();
            window.get().getScene().setRoot(new javafx.scene.layout.Pane());
            holder.getChildren().add(view);
            window.get().getScene().setRoot(holder);
            return null;
        });
        onFx(() -> null);  // What the removal asked for has run.
        // Its input still reaches the page: a click there leaves its mark.
        onFx(() -> {
            robot.mouseMove(X + 120, Y + 100);
            robot.mouseClick(MouseButton.PRIMARY);
            return null;
        });
        ScreenCheck.await("a click after the move", () -> pixelIs(robot, X + 120, Y + 100, 0));
        assertTrue(view.browser().isReady());

        onFx(() -> {
            window.get().close();
            window.get().getScene().setRoot(new javafx.scene.layout.Pane());
            return null;
        });
        ScreenCheck.await("the browser closed with its node", () -> !view.browser().isReady());
    }

    @Test
    void keysRightClicksCursorsAndDialogsReachThePageThroughTheNode() throws Exception {
        AtomicReference<Stage> window = new AtomicReference<>();
        BrowserView view = show(ScreenCheck.INPUT_PAGE, window);
        Robot robot = onFx(Robot::new);
        ScreenCheck.await("the page on screen", () -> pixelIs(robot, X + 350, Y + 250, 0x808080));

        onFx(() -> {
            robot.mouseMove(X + 50, Y + 25);
            robot.mouseClick(MouseButton.PRIMARY);
            return null;
        });
        ScreenCheck.await("the field focused", () -> ScreenCheck.inputFieldFocused(view.browser()));
        onFx(() -> {
            for (javafx.scene.input.KeyCode key : new javafx.scene.input.KeyCode[] {
                    javafx.scene.input.KeyCode.H, javafx.scene.input.KeyCode.I,
                    javafx.scene.input.KeyCode.ENTER}) {
                robot.keyType(key);
            }
            return null;
        });
        ScreenCheck.await("Enter after \"hi\"", () -> pixelIs(robot, X + 350, Y + 250, 0x00FF00));

        onFx(() -> {
            robot.mouseMove(X + 250, Y + 30);
            return null;
        });
        ScreenCheck.await("the hand cursor",
                () -> onFx(() -> view.getCursor() == javafx.scene.Cursor.HAND));

        onFx(() -> {
            robot.mouseMove(X + 50, Y + 170);
            robot.mouseClick(MouseButton.SECONDARY);
            return null;
        });
        AtomicReference<javafx.scene.control.Button> ok = new AtomicReference<>();
        ScreenCheck.await("JavaFX's dialog", () -> onFx(() -> {
            for (javafx.stage.Window w : javafx.stage.Window.getWindows()) {
                if (w != window.get() && w.isShowing()
                        && w.getScene().getRoot() instanceof javafx.scene.control.DialogPane pane) {
                    ok.set((javafx.scene.control.Button) pane.lookupButton(
                            javafx.scene.control.ButtonType.OK));
                }
            }
            return ok.get() != null;
        }));
        onFx(() -> {
            ok.get().fire();
            return null;
        });
        ScreenCheck.await("the page's answer", () -> pixelIs(robot, X + 350, Y + 250, 0x0000FF));
        onFx(() -> {
            window.get().close();
            return null;
        });
    }

    @Test
    void aSelectOpensItsListAndTheChoiceReachesThePage() throws Exception {
        AtomicReference<Stage> window = new AtomicReference<>();
        show(ScreenCheck.SELECT_PAGE, window);
        Robot robot = onFx(Robot::new);
        ScreenCheck.await("the page on screen", () -> pixelIs(robot, X + 120, Y + 70, 0xFF0000));
        onFx(() -> {
            robot.mouseMove(X + 40, Y + 22);
            robot.mouseClick(MouseButton.PRIMARY);
            return null;
        });
        ScreenCheck.await("the list over the page", () -> pixelIs(robot, X + 120, Y + 70, 0xFFFFFF));
        onFx(() -> {
            robot.mouseMove(X + 60, Y + 92);
            robot.mouseClick(MouseButton.PRIMARY);
            return null;
        });
        ScreenCheck.await("the page's answer", () -> pixelIs(robot, X + 120, Y + 70, 0x0000FF));
        onFx(() -> {
            window.get().close();
            return null;
        });
    }

    @Test
    void aDialogThePageClosesLeavesTheScreenToo() throws Exception {
        AtomicReference<Stage> window = new AtomicReference<>();
        BrowserView view = show(ScreenCheck.INPUT_PAGE, window);
        Robot robot = onFx(Robot::new);
        ScreenCheck.await("the page on screen", () -> pixelIs(robot, X + 350, Y + 250, 0x808080));
        view.browser().executeJavaScript("confirm('sure?')");
        ScreenCheck.await("JavaFX's dialog", () -> dialogShowing(window.get()));
        view.browser().loadUrl("standin:color/336699");
        ScreenCheck.await("JavaFX's dialog gone", () -> !dialogShowing(window.get()));
        ScreenCheck.await("the next page", () -> pixelIs(robot, X + 350, Y + 250, 0x336699));
        onFx(() -> {
            window.get().close();
            return null;
        });
    }

    /** Whether a dialog of JavaFX's other than {@code main} shows. */
    private static boolean dialogShowing(Stage main) {
        return onFx(() -> javafx.stage.Window.getWindows().stream().anyMatch(w -> w != main
                && w.isShowing()
                && w.getScene().getRoot() instanceof javafx.scene.control.DialogPane));
    }

    @Test
    void newWindowsOpenInStagesOfTheirOwnWhenAsked() throws Exception {
        AtomicReference<Stage> window = new AtomicReference<>();
        BrowserView view = show("data:text/html,<title>opener</title><a href=\"data:text/html,<title>child</title>\" target=_blank style=\"display:block;position:fixed;inset:0\">open</a>", window);
        view.browser().firstLoad().get(20, TimeUnit.SECONDS);
        view.setOpenNewWindows(true);
        Robot robot = onFx(Robot::new);
        onFx(() -> {
            robot.mouseMove(X + 50, Y + 60);
            robot.mouseClick(MouseButton.PRIMARY);
            return null;
        });
        AtomicReference<Stage> child = new AtomicReference<>();
        ScreenCheck.await("the child's stage", () -> {
            try {
                return onFx(() -> {
                    for (javafx.stage.Window open : javafx.stage.Window.getWindows()) {
                        if (open instanceof Stage stage && stage.isShowing()
                                && "child".equals(stage.getTitle())) {
                            child.set(stage);
                        }
                    }
                    return child.get() != null;
                });
            } catch (Exception e) {
                return false;
            }
        });
        BrowserView childView = onFx(() -> (BrowserView) child.get().getScene().getRoot());
        onFx(() -> {
            child.get().close();
            return null;
        });
        ScreenCheck.await("the child's browser closed", () -> {
            try {
                childView.browser().evaluate("1");
                return false;
            } catch (IllegalStateException closed) {
                return true;
            }
        });
        assertEquals("\"opener\"", view.browser().evaluate("document.title").get(20, TimeUnit.SECONDS));
        onFx(() -> {
            window.get().close();
            return null;
        });
        view.close();
    }
}
