package tiberwick.cef.fx;

import java.nio.ByteBuffer;
import java.util.Objects;
import javafx.application.Platform;
import javafx.geometry.Bounds;
import javafx.geometry.Point2D;
import javafx.scene.image.ImageView;
import javafx.scene.image.PixelFormat;
import javafx.scene.image.WritableImage;
import javafx.event.Event;
import javafx.scene.Node;
import javafx.scene.input.InputMethodRequests;
import javafx.scene.input.KeyCode;
import javafx.scene.input.KeyEvent;
import javafx.scene.input.MouseEvent;
import javafx.scene.input.ScrollEvent;
import javafx.scene.layout.Region;
import javafx.stage.Screen;
import javafx.stage.Window;
import tiberwick.cef.Browser;
import tiberwick.cef.BrowserInput;
import tiberwick.cef.BrowserListener;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.CursorType;
import tiberwick.cef.DownloadHandler;
import tiberwick.cef.ForwardingBrowserListener;
import tiberwick.cef.FrameListener;
import tiberwick.cef.JsDialog;
import tiberwick.cef.JsDialogHandler;
import tiberwick.cef.KeyEventType;
import tiberwick.cef.Modifiers;
import tiberwick.cef.MouseButton;
import tiberwick.cef.NewWindowHandler;
import tiberwick.cef.Point;
import tiberwick.cef.Rectangle;
import tiberwick.cef.ScreenInfo;
import tiberwick.cef.View;

/**
 * A JavaFX node that shows one browser. It follows its own size and its
 * window's scale factor (frames come in device pixels and are drawn at the
 * node's size, sharp on HiDPI screens) and forwards input: the mouse with
 * every button, modifiers and drags, scrolling, entering and leaving, keys
 * (Tab included) and typed characters, text an input method commits, and its
 * focus. It shows the cursor the page asks for and answers the page's
 * dialogs with JavaFX's own, unless the program gives a
 * {@link JsDialogHandler} of its own. As a browser does, it shows a
 * context menu on a right click (Back, Forward, Reload; Cut, Copy, Paste
 * and Select all in fields; Copy for a selection; Open link and Copy link
 * address on links), JavaFX's file and folder choosers for a page's file
 * inputs, a "Save as" chooser for each download, and a find bar on Ctrl+F
 * (see {@link #setFindBarEnabled}); Ctrl+C, Ctrl+X and Ctrl+V go through
 * the desktop's clipboard. Its browser's {@link Browser#onContextMenu},
 * {@link Browser#onFileDialog} and {@link Browser#onDownload} replace
 * these with the program's own. Removing it from its scene closes the
 * browser, unless it is in a scene again once the event that removed it is
 * handled (moving it to another parent keeps its browser); {@link #close()}
 * closes it at once. Create it on the JavaFX application
 * thread.
 *
 * <pre>
 * BrowserView view = new BrowserView(runtime, "https://example.org/");
 * stage.setScene(new Scene(view, 800, 600));
 * </pre>
 */
public final class BrowserView extends Region implements AutoCloseable {
    private static final System.Logger LOG = System.getLogger("tiberwick.cef");
    private static final PixelFormat<ByteBuffer> BGRA_PRE = PixelFormat.getByteBgraPreInstance();

    private final CefRuntime runtime;
    private final Browser browser;
    private final BrowserListener listener;
    private final NodeView view = new NodeView();
    private final ImageView image = new ImageView();
    // Calls to the browser leave the application thread: out of process each
    // waits for the host's answer. One thread keeps them in order.
    private final BrowserInput input;
    // Two images: the runtime's thread writes the one not shown, under
    // |frameLock|, and the application thread shows it under the same lock.
    private final Object frameLock = new Object();
    private WritableImage shown;      // Guarded by frameLock.
    private WritableImage spare;      // Guarded by frameLock.
    private WritableImage toShow;     // Guarded by frameLock; null when none waits.
    private final FxFindBar findBar;
    final FxFileDialogs fileDialogs;
    private boolean findBarEnabled = true;  // The application thread's.
    private boolean findKeyHeld;  // Ctrl+F went to the bar: its release does not reach the page.

    /**
     * A node of 800 x 600 until laid out, showing {@code url}.
     *
     * @param runtime the runtime that opens the browser; not null
     * @param url the first page; not null
     * @throws IllegalStateException when the runtime is closed
     * @throws tiberwick.cef.CefException when the runtime cannot open the browser
     */
    public BrowserView(CefRuntime runtime, String url) {
        this(runtime, url, new BrowserListener() { });
    }

    /**
     * The same, with {@code listener} hearing what the page does.
     *
     * @param runtime the runtime that opens the browser; not null
     * @param url the first page; not null
     * @param listener what hears the page's events; not null
     * @throws IllegalStateException when the runtime is closed
     * @throws tiberwick.cef.CefException when the runtime cannot open the browser
     */
    public BrowserView(CefRuntime runtime, String url, BrowserListener listener) {
        this(runtime, url, listener, null);
    }

    /**
     * The same, with {@code dialogs} answering the page's dialogs instead
     * of JavaFX's own.
     *
     * @param runtime the runtime that opens the browser; not null
     * @param url the first page; not null
     * @param listener what hears the page's events; not null
     * @param dialogs what answers the page's dialogs; null for JavaFX's own
     * @throws IllegalStateException when the runtime is closed
     * @throws tiberwick.cef.CefException when the runtime cannot open the browser
     */
    public BrowserView(CefRuntime runtime, String url, BrowserListener listener,
            JsDialogHandler dialogs) {
        Objects.requireNonNull(runtime, "runtime");
        Objects.requireNonNull(url, "url");
        this.listener = Objects.requireNonNull(listener, "listener");
        this.runtime = runtime;
        setPrefSize(800, 600);
        setFocusTraversable(true);
        image.setPreserveRatio(false);
        image.setSmooth(false);
        getChildren().add(image);
        view.update(this, 800, 600);
        NodeListener pageListener = new NodeListener();
        browser = runtime.newBrowser(url).view(view).frames(pageListener).listener(pageListener)
                .dialogs(dialogs != null ? dialogs : this::showDialog).open();
        input = new BrowserInput(browser);
        // What a browser does, unless the program gives handlers of its own.
        fileDialogs = new FxFileDialogs(this, input);
        browser.onFileDialog(fileDialogs);
        browser.onContextMenu(new FxContextMenus(this, input));
        browser.onDownload(DownloadHandler.askingTheUser());
        findBar = new FxFindBar(input, this::requestFocus);
        getChildren().add(findBar);

        addEventHandler(MouseEvent.MOUSE_PRESSED, e -> {
            if (!inFindBar(e)) {
                requestFocus();
                button(e, false);
            }
        });
        addEventHandler(MouseEvent.MOUSE_RELEASED, e -> {
            if (!inFindBar(e)) {
                button(e, true);
            }
        });
        addEventHandler(MouseEvent.MOUSE_MOVED, e -> move(e, false));
        addEventHandler(MouseEvent.MOUSE_DRAGGED, e -> move(e, false));
        addEventHandler(MouseEvent.MOUSE_ENTERED, e -> move(e, false));
        addEventHandler(MouseEvent.MOUSE_EXITED, e -> move(e, true));
        addEventHandler(ScrollEvent.SCROLL, e -> {
            if (inFindBar(e)) {
                return;
            }
            int x = (int) e.getX();
            int y = (int) e.getY();
            int deltaX = notches(e.getDeltaX(), e.getMultiplierX());
            int deltaY = notches(e.getDeltaY(), e.getMultiplierY());
            int modifiers = modifiersOf(e.isShiftDown(), e.isControlDown(), e.isAltDown(),
                    e.isMetaDown());
            input.send(b -> b.wheel(x, y, deltaX, deltaY, modifiers));
        });
        // Filters: Tab and the arrows belong to the page, not to focus traversal.
        addEventFilter(KeyEvent.KEY_PRESSED, e -> {
            if (inFindBar(e)) {
                return;
            }
            if (findBarEnabled && e.getCode() == KeyCode.F && e.isShortcutDown()
                    && !e.isAltDown()) {
                e.consume();
                findKeyHeld = true;
                showFindBar();
                return;
            }
            key(KeyEventType.DOWN, e);
        });
        addEventFilter(KeyEvent.KEY_RELEASED, e -> {
            if (inFindBar(e)) {
                return;
            }
            if (findKeyHeld && e.getCode() == KeyCode.F) {
                e.consume();
                findKeyHeld = false;
                return;
            }
            key(KeyEventType.UP, e);
        });
        addEventFilter(KeyEvent.KEY_TYPED, e -> {
            if (inFindBar(e)) {
                return;
            }
            e.consume();
            if (findKeyHeld) {
                return;
            }
            String typed = e.getCharacter();
            if (typed.isEmpty() || typed.equals(KeyEvent.CHAR_UNDEFINED)) {
                return;
            }
            char c = typed.charAt(0) == '\n' ? '\r' : typed.charAt(0);
            // Keys such as Backspace and Tab act on their key down.
            if ((c < ' ' && c != '\r') || c == 0x7F) {
                return;
            }
            int modifiers = modifiersOf(e.isShiftDown(), e.isControlDown(), e.isAltDown(),
                    e.isMetaDown());
            input.send(b -> b.key(KeyEventType.CHAR, c < 256 ? c : 0, c, modifiers));
        });
        setInputMethodRequests(new InputMethodRequests() {
            @Override
            public Point2D getTextLocation(int offset) {
                Bounds at = localToScreen(getLayoutBounds());
                return at == null ? Point2D.ZERO : new Point2D(at.getMinX(), at.getMinY());
            }

            @Override
            public int getLocationOffset(int x, int y) {
                return 0;
            }

            @Override
            public void cancelLatestCommittedText() {
            }

            @Override
            public String getSelectedText() {
                return "";
            }
        });
        setOnInputMethodTextChanged(e -> {
            String committed = e.getCommitted();
            if (!committed.isEmpty()) {
                input.send(b -> b.insertText(committed));
            }
        });
        focusedProperty().addListener((o, was, now) -> input.send(b -> b.setFocus(now)));
        widthProperty().addListener((o, was, now) -> geometryChanged());
        heightProperty().addListener((o, was, now) -> geometryChanged());
        sceneProperty().addListener((o, was, now) -> {
            if (was != null && now == null) {
                // Moved to another parent, it is in a scene again once this
                // event is handled: only a node that stays out closes its browser.
                Platform.runLater(() -> {
                    if (getScene() == null) {
                        close();
                    }
                });
                return;
            }
            // Its window shows it on a screen of some scale, and may move.
            now.windowProperty().addListener((w, before, window) -> {
                if (window != null) {
                    window.outputScaleXProperty().addListener(x -> geometryChanged());
                    window.xProperty().addListener(x -> geometryChanged());
                    window.yProperty().addListener(x -> geometryChanged());
                    window.showingProperty().addListener(x -> geometryChanged());
                }
            });
            geometryChanged();
        });
    }

    /** CEF's modifier flags. */
    static int modifiersOf(boolean shift, boolean control, boolean alt, boolean meta) {
        return (shift ? Modifiers.SHIFT : 0) | (control ? Modifiers.CONTROL : 0)
                | (alt ? Modifiers.ALT : 0) | (meta ? Modifiers.COMMAND : 0);
    }

    private static int modifiersOf(MouseEvent e) {
        return modifiersOf(e.isShiftDown(), e.isControlDown(), e.isAltDown(), e.isMetaDown())
                | (e.isPrimaryButtonDown() ? Modifiers.LEFT_BUTTON : 0)
                | (e.isMiddleButtonDown() ? Modifiers.MIDDLE_BUTTON : 0)
                | (e.isSecondaryButtonDown() ? Modifiers.RIGHT_BUTTON : 0);
    }

    private void button(MouseEvent e, boolean up) {
        MouseButton button = switch (e.getButton()) {
            case PRIMARY -> MouseButton.LEFT;
            case MIDDLE -> MouseButton.MIDDLE;
            case SECONDARY -> MouseButton.RIGHT;
            default -> null;
        };
        if (button == null) {
            return;
        }
        int x = (int) e.getX();
        int y = (int) e.getY();
        input.mouseButton(button, x, y, up, e.getClickCount(), modifiersOf(e));
    }

    private void key(KeyEventType type, KeyEvent e) {
        e.consume();
        input.key(type, e.getCode().getCode(), e.getCode().isKeypadKey(),
                modifiersOf(e.isShiftDown(), e.isControlDown(), e.isAltDown(), e.isMetaDown()));
    }

    /**
     * The browser this node shows: for navigation, script, everything but input.
     *
     * @return the browser, the same on every call; closed with the node
     */
    public Browser browser() {
        return browser;
    }

    private static int notches(double delta, double pixelsPerNotch) {
        return (int) Math.round(delta / (pixelsPerNotch == 0 ? 40 : pixelsPerNotch) * 120);
    }

    private void move(MouseEvent e, boolean leave) {
        if (inFindBar(e)) {
            return;
        }
        int x = (int) e.getX();
        int y = (int) e.getY();
        int modifiers = modifiersOf(e);
        input.send(b -> b.mouseMove(x, y, leave, modifiers));
    }

    private void geometryChanged() {
        if (view.update(this, getWidth(), getHeight())) {
            input.send(Browser::resized);
        }
    }

    @Override
    protected void layoutChildren() {
        image.setFitWidth(getWidth());
        image.setFitHeight(getHeight());
        image.relocate(0, 0);
        double width = Math.min(findBar.prefWidth(-1), getWidth());
        double height = findBar.prefHeight(width);
        findBar.resizeRelocate(Math.max(0, getWidth() - width), 0, width, height);
    }

    FxFindBar findBar() {
        return findBar;
    }

    /** Whether {@code e} is meant for the find bar rather than the page. */
    private boolean inFindBar(Event e) {
        for (Object at = e.getTarget(); at instanceof Node node; at = node.getParent()) {
            if (node == findBar) {
                return true;
            }
        }
        return false;
    }

    /**
     * Shows the find bar at the view's top right, ready to type; Ctrl+F in
     * the view does the same while it is enabled. Call it on the
     * application thread.
     */
    public void showFindBar() {
        findBar.open();
        requestLayout();
    }

    /**
     * Whether Ctrl+F opens the find bar (the default) or reaches the page,
     * for a program that finds in its own way. Call it on the application thread.
     *
     * @param enabled true for the find bar
     */
    public void setFindBarEnabled(boolean enabled) {
        findBarEnabled = enabled;
        if (!enabled) {
            findBar.close();
        }
    }

    /** The toolkit's own dialog, on its thread. */
    private void showDialog(JsDialog dialog) {
        Platform.runLater(() -> {
            try {
                FxDialogs.show(BrowserView.this, dialog);
            } catch (Throwable t) {
                // The page must not wait for a dialog that never showed (a
                // program on the module path without javafx.controls).
                LOG.log(System.Logger.Level.WARNING, "the page's dialog could not be shown", t);
                dismissUnanswered(dialog);
            }
        });
    }

    private static void dismissUnanswered(JsDialog dialog) {
        try {
            dialog.dismiss();
        } catch (IllegalStateException answered) {
            // Answered before it failed: nothing waits.
        }
    }

    /** What the page does: frames drawn, the cursor shown, dialogs answered, the rest passed on. */
    private final class NodeListener extends ForwardingBrowserListener implements FrameListener {
        NodeListener() {
            super(listener);
        }

        @Override
        public void onFrame(ByteBuffer pixels, int width, int height) {
            showFrame(pixels, width, height);
        }

        @Override
        public void onCursorChange(CursorType cursor) {
            Platform.runLater(() -> setCursor(FxCursors.cursorOf(cursor)));
            super.onCursorChange(cursor);
        }

    }

    /** On the runtime's thread: one copy into the image not shown. */
    private void showFrame(ByteBuffer pixels, int width, int height) {
        boolean schedule;
        synchronized (frameLock) {
            WritableImage target = toShow != null ? toShow : spare;
            if (target == null || (int) target.getWidth() != width
                    || (int) target.getHeight() != height) {
                target = new WritableImage(width, height);
            }
            target.getPixelWriter().setPixels(0, 0, width, height, BGRA_PRE, pixels, width * 4);
            schedule = toShow == null;
            toShow = target;
        }
        if (schedule) {
            Platform.runLater(this::swap);
        }
    }

    /** On the application thread. */
    private void swap() {
        synchronized (frameLock) {
            if (toShow == null) {
                return;
            }
            spare = shown;
            shown = toShow;
            toShow = null;
            image.setImage(shown);
        }
    }

    /**
     * Where the page's new windows go ({@code window.open}, links with
     * {@code target="_blank"}, middle clicks and Ctrl+clicks on links):
     * with {@code true}, each opens in a stage of its own with a view of its
     * own (which does the same), closed with its stage, when the user's click
     * or key asked for it; one a page opens by itself is ignored. With
     * {@code false}, the default, it loads in this view. This replaces any
     * {@link Browser#onNewWindow} handler of the view's browser. The new
     * view's browser is a new one: give it what the pages need (served
     * folders, functions) through its {@link #browser()} if they need it.
     *
     * @param open true for stages of their own
     * @throws IllegalStateException when the view is closed
     */
    public void setOpenNewWindows(boolean open) {
        browser.onNewWindow(open ? request -> {
            if (request.userGesture()) {
                Platform.runLater(() -> openStage(request.url()));
            }
            return NewWindowHandler.Decision.IGNORE;
        } : null);
    }

    /** A stage of its own for a page's new window. */
    private void openStage(String url) {
        javafx.stage.Stage stage = new javafx.stage.Stage();
        stage.setTitle(url);
        BrowserView view;
        try {
            view = new BrowserView(runtime, url, new BrowserListener() {
                @Override
                public void onTitleChange(String title) {
                    Platform.runLater(() -> stage.setTitle(title));
                }
            });
        } catch (RuntimeException e) {
            LOG.log(System.Logger.Level.WARNING, "no window could open for " + url, e);
            return;
        }
        view.setOpenNewWindows(true);
        stage.setScene(new javafx.scene.Scene(view));
        stage.setOnHidden(e -> view.close());
        stage.show();
    }

    /** Closes the browser; the node shows nothing more. Does nothing the second time. */
    @Override
    public void close() {
        input.close();
    }

    /**
     * The node's geometry as Chromium asks for it, on the runtime's thread:
     * copies the application thread keeps up to date, never the scene itself.
     */
    private static final class NodeView implements View {
        private volatile Rectangle rect = new Rectangle(0, 0, 1, 1);
        private volatile Point2D origin = Point2D.ZERO;
        private volatile Rectangle window;
        private volatile ScreenInfo screen;

        /** On the application thread; true when size or scale changed. */
        boolean update(Region node, double width, double height) {
            Rectangle before = rect;
            float scaleBefore = screen == null ? 0 : screen.deviceScaleFactor;
            rect = new Rectangle(0, 0, Math.max(1, (int) Math.ceil(width)),
                    Math.max(1, (int) Math.ceil(height)));
            Bounds onScreen = node.getScene() == null ? null
                    : node.localToScreen(node.getLayoutBounds());
            origin = onScreen == null ? Point2D.ZERO
                    : new Point2D(onScreen.getMinX(), onScreen.getMinY());
            Window stage = node.getScene() == null ? null : node.getScene().getWindow();
            window = stage == null || !stage.isShowing() ? null
                    : new Rectangle((int) stage.getX(), (int) stage.getY(), (int) stage.getWidth(),
                            (int) stage.getHeight());
            Screen display = stage == null ? Screen.getPrimary()
                    : Screen.getScreensForRectangle(stage.getX(), stage.getY(), 1, 1).stream()
                            .findFirst().orElse(Screen.getPrimary());
            float scale = stage == null ? (float) display.getOutputScaleX()
                    : (float) stage.getOutputScaleX();
            javafx.geometry.Rectangle2D b = display.getBounds();
            Rectangle bounds = new Rectangle((int) b.getMinX(), (int) b.getMinY(),
                    (int) b.getWidth(), (int) b.getHeight());
            screen = new ScreenInfo(scale, 24, 8, false, bounds, bounds);
            return before.width != rect.width || before.height != rect.height
                    || scaleBefore != scale;
        }

        @Override
        public Rectangle viewRect() {
            return rect;
        }

        @Override
        public Rectangle rootScreenRect() {
            return window;
        }

        @Override
        public ScreenInfo screenInfo() {
            return screen;
        }

        @Override
        public Point screenPoint(int x, int y) {
            Point2D at = origin;
            return new Point((int) at.getX() + x, (int) at.getY() + y);
        }
    }
}
