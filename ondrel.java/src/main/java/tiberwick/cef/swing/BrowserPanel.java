package tiberwick.cef.swing;

import java.awt.Cursor;
import java.awt.Dimension;
import java.awt.Graphics;
import java.awt.event.ComponentAdapter;
import java.awt.event.ComponentEvent;
import java.awt.event.FocusAdapter;
import java.awt.event.FocusEvent;
import java.awt.event.HierarchyEvent;
import java.awt.event.InputEvent;
import java.awt.event.InputMethodEvent;
import java.awt.event.InputMethodListener;
import java.awt.event.KeyAdapter;
import java.awt.event.KeyEvent;
import java.awt.event.MouseAdapter;
import java.awt.event.MouseEvent;
import java.awt.event.MouseWheelEvent;
import java.awt.im.InputMethodRequests;
import java.awt.image.BufferedImage;
import java.nio.ByteBuffer;
import java.util.Objects;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
import javax.swing.JComponent;
import javax.swing.SwingUtilities;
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

/**
 * A Swing component that shows one browser. It follows its own size and its
 * screen's scale factor (frames come in device pixels and are drawn at the
 * component's size, sharp on HiDPI screens) and forwards input: the mouse
 * with every button, modifiers and drags, the wheel, entering and leaving,
 * keys (Tab included) and typed characters, text an input method commits,
 * and its focus. It shows the cursor the page asks for and answers the
 * page's dialogs with Swing's own, unless the program gives a
 * {@link JsDialogHandler} of its own. As a browser does, it shows a
 * popup menu on a right click (Back, Forward, Reload; Cut, Copy, Paste and
 * Select all in fields; Copy for a selection; Open link and Copy link
 * address on links), Swing's file chooser for a page's file inputs, a
 * "Save as" chooser for each download, and a find bar on Ctrl+F (see
 * {@link #setFindBarEnabled}); Ctrl+C, Ctrl+X and Ctrl+V go through the
 * desktop's clipboard. Its browser's {@link Browser#onContextMenu},
 * {@link Browser#onFileDialog} and {@link Browser#onDownload} replace
 * these with the program's own. Removing it from its window closes
 * the browser, unless it is in a window again once the event that removed
 * it is handled (moving it to another parent keeps its browser);
 * {@link #close()} closes it at once.
 *
 * <pre>
 * BrowserPanel panel = new BrowserPanel(runtime, "https://example.org/");
 * frame.add(panel);
 * </pre>
 */
public final class BrowserPanel extends JComponent implements AutoCloseable {
    private static final long serialVersionUID = 1L;
    private static final System.Logger LOG = System.getLogger("tiberwick.cef");

    private final transient CefRuntime runtime;
    private final transient Browser browser;
    private final transient BrowserListener listener;
    private final transient PanelView view = new PanelView();
    // Input leaves the event thread: calls to the browser may wait.
    private final transient BrowserInput input;
    // Three images, so that neither thread ever waits for the other's work:
    // the runtime's thread fills |free| and makes it |ready|; the event
    // thread takes |ready| as |shown| and draws it. Only the handing over
    // happens under |frameLock|.
    private final transient Object frameLock = new Object();
    private transient BufferedImage shown;  // Drawn on the event thread only.
    private transient BufferedImage ready;  // Guarded by frameLock.
    private transient BufferedImage free;   // Guarded by frameLock.
    // Drawing a frame costs the event thread far more than copying one; it
    // draws at most |DRAW_NANOS| apart, so that frames keep coming at full
    // speed while the screen shows the latest at the display's pace.
    private static final long DRAW_NANOS = 16_000_000;
    private static final ScheduledExecutorService PACER =
            Executors.newSingleThreadScheduledExecutor(task -> {
                Thread thread = new Thread(task, "ondrel-repaint");
                thread.setDaemon(true);
                return thread;
            });
    private final transient AtomicBoolean drawAsked = new AtomicBoolean();
    private final transient SwingFindBar findBar;
    private transient boolean findBarEnabled = true;  // The event thread's.
    // Ctrl+F went to the bar: its release does not reach the page.
    private transient boolean findKeyHeld;
    /** When the panel last drew a frame, in {@link System#nanoTime()}'s terms. */
    private volatile long lastDrawNanos;

    /**
     * A panel of 800 x 600 until laid out, showing {@code url}.
     *
     * @param runtime the runtime that opens the browser; not null
     * @param url the first page; not null
     * @throws IllegalStateException when the runtime is closed
     * @throws tiberwick.cef.CefException when the runtime cannot open the browser
     */
    public BrowserPanel(CefRuntime runtime, String url) {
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
    public BrowserPanel(CefRuntime runtime, String url, BrowserListener listener) {
        this(runtime, url, listener, null);
    }

    /**
     * The same, with {@code dialogs} answering the page's dialogs instead
     * of Swing's own.
     *
     * @param runtime the runtime that opens the browser; not null
     * @param url the first page; not null
     * @param listener what hears the page's events; not null
     * @param dialogs what answers the page's dialogs; null for Swing's own
     * @throws IllegalStateException when the runtime is closed
     * @throws tiberwick.cef.CefException when the runtime cannot open the browser
     */
    public BrowserPanel(CefRuntime runtime, String url, BrowserListener listener,
            JsDialogHandler dialogs) {
        Objects.requireNonNull(runtime, "runtime");
        Objects.requireNonNull(url, "url");
        this.listener = Objects.requireNonNull(listener, "listener");
        this.runtime = runtime;
        setPreferredSize(new Dimension(800, 600));
        setFocusable(true);
        setFocusTraversalKeysEnabled(false);  // Tab belongs to the page.
        enableInputMethods(true);
        setSize(getPreferredSize());
        view.update(this);
        PanelListener pageListener = new PanelListener();
        browser = runtime.newBrowser(url).view(view).frames(pageListener).listener(pageListener)
                .dialogs(dialogs != null ? dialogs : this::showDialog).open();
        input = new BrowserInput(browser);
        // What a browser does, unless the program gives handlers of its own.
        browser.onFileDialog(new SwingFileDialogs(this, input));
        browser.onContextMenu(new SwingContextMenus(this, input));
        browser.onDownload(DownloadHandler.askingTheUser());
        findBar = new SwingFindBar(input, this::requestFocusInWindow);
        add(findBar);

        MouseAdapter mouse = new MouseAdapter() {
            @Override
            public void mousePressed(MouseEvent e) {
                requestFocusInWindow();
                button(e, false);
            }

            @Override
            public void mouseReleased(MouseEvent e) {
                button(e, true);
            }

            @Override
            public void mouseMoved(MouseEvent e) {
                int modifiers = modifiersOf(e);
                input.send(b -> b.mouseMove(e.getX(), e.getY(), false, modifiers));
            }

            @Override
            public void mouseDragged(MouseEvent e) {
                mouseMoved(e);
            }

            @Override
            public void mouseEntered(MouseEvent e) {
                mouseMoved(e);
            }

            @Override
            public void mouseExited(MouseEvent e) {
                int modifiers = modifiersOf(e);
                input.send(b -> b.mouseMove(e.getX(), e.getY(), true, modifiers));
            }

            @Override
            public void mouseWheelMoved(MouseWheelEvent e) {
                int delta = (int) Math.round(-e.getPreciseWheelRotation() * 120);
                boolean sideways = e.isShiftDown();
                int modifiers = modifiersOf(e);
                input.send(b -> b.wheel(e.getX(), e.getY(), sideways ? delta : 0,
                        sideways ? 0 : delta, modifiers));
            }
        };
        addMouseListener(mouse);
        addMouseMotionListener(mouse);
        addMouseWheelListener(mouse);
        addKeyListener(new KeyAdapter() {
            @Override
            public void keyPressed(KeyEvent e) {
                if (findBarEnabled && e.getKeyCode() == KeyEvent.VK_F
                        && (e.getModifiersEx() & ~InputEvent.SHIFT_DOWN_MASK)
                                == InputEvent.CTRL_DOWN_MASK) {
                    findKeyHeld = true;
                    showFindBar();
                    return;
                }
                key(KeyEventType.DOWN, e);
            }

            @Override
            public void keyReleased(KeyEvent e) {
                if (findKeyHeld && e.getKeyCode() == KeyEvent.VK_F) {
                    findKeyHeld = false;
                    return;
                }
                key(KeyEventType.UP, e);
            }

            @Override
            public void keyTyped(KeyEvent e) {
                char typed = e.getKeyChar() == '\n' ? '\r' : e.getKeyChar();
                // Keys such as Backspace and Tab act on their key down.
                if (typed == KeyEvent.CHAR_UNDEFINED || (typed < ' ' && typed != '\r')
                        || typed == 0x7F) {
                    return;
                }
                int modifiers = modifiersOf(e);
                input.send(b -> b.key(KeyEventType.CHAR, typed < 256 ? typed : 0, typed,
                        modifiers));
            }
        });
        addInputMethodListener(new InputMethodListener() {
            @Override
            public void inputMethodTextChanged(InputMethodEvent e) {
                String committed = committedText(e);
                if (!committed.isEmpty()) {
                    input.send(b -> b.insertText(committed));
                }
                e.consume();
            }

            @Override
            public void caretPositionChanged(InputMethodEvent e) {
                e.consume();
            }
        });
        addFocusListener(new FocusAdapter() {
            @Override
            public void focusGained(FocusEvent e) {
                input.send(b -> b.setFocus(true));
            }

            @Override
            public void focusLost(FocusEvent e) {
                input.send(b -> b.setFocus(false));
            }
        });
        addComponentListener(new ComponentAdapter() {
            @Override
            public void componentResized(ComponentEvent e) {
                geometryChanged();
            }

            @Override
            public void componentMoved(ComponentEvent e) {
                view.update(BrowserPanel.this);
            }
        });
        // A move of the window, or to another screen (another scale).
        addHierarchyBoundsListener(new java.awt.event.HierarchyBoundsAdapter() {
            @Override
            public void ancestorMoved(HierarchyEvent e) {
                view.update(BrowserPanel.this);
            }
        });
        addPropertyChangeListener("graphicsConfiguration", e -> geometryChanged());
    }

    /** CEF's modifier flags of an AWT input event. */
    static int modifiersOf(InputEvent e) {
        int ex = e.getModifiersEx();
        int flags = 0;
        flags |= (ex & InputEvent.SHIFT_DOWN_MASK) != 0 ? Modifiers.SHIFT : 0;
        flags |= (ex & InputEvent.CTRL_DOWN_MASK) != 0 ? Modifiers.CONTROL : 0;
        flags |= (ex & InputEvent.ALT_DOWN_MASK) != 0 ? Modifiers.ALT : 0;
        flags |= (ex & InputEvent.META_DOWN_MASK) != 0 ? Modifiers.COMMAND : 0;
        flags |= (ex & InputEvent.ALT_GRAPH_DOWN_MASK) != 0 ? Modifiers.ALT_GRAPH : 0;
        flags |= (ex & InputEvent.BUTTON1_DOWN_MASK) != 0 ? Modifiers.LEFT_BUTTON : 0;
        flags |= (ex & InputEvent.BUTTON2_DOWN_MASK) != 0 ? Modifiers.MIDDLE_BUTTON : 0;
        flags |= (ex & InputEvent.BUTTON3_DOWN_MASK) != 0 ? Modifiers.RIGHT_BUTTON : 0;
        return flags;
    }

    private void button(MouseEvent e, boolean up) {
        MouseButton button = SwingUtilities.isRightMouseButton(e) ? MouseButton.RIGHT
                : SwingUtilities.isMiddleMouseButton(e) ? MouseButton.MIDDLE
                : SwingUtilities.isLeftMouseButton(e) ? MouseButton.LEFT : null;
        if (button == null) {
            return;
        }
        input.mouseButton(button, e.getX(), e.getY(), up, e.getClickCount(), modifiersOf(e));
    }

    private void key(KeyEventType type, KeyEvent e) {
        input.key(type, e.getKeyCode(), e.getKeyLocation() == KeyEvent.KEY_LOCATION_NUMPAD,
                modifiersOf(e));
    }

    private static String committedText(InputMethodEvent e) {
        StringBuilder text = new StringBuilder();
        java.text.AttributedCharacterIterator chars = e.getText();
        if (chars == null) {
            return "";
        }
        int count = e.getCommittedCharacterCount();
        for (char c = chars.first(); count-- > 0 && c != java.text.CharacterIterator.DONE;
                c = chars.next()) {
            text.append(c);
        }
        return text.toString();
    }

    @Override
    public InputMethodRequests getInputMethodRequests() {
        // Non-null: the input method then hands over committed text as
        // InputMethodEvents instead of typing it key by key.
        return new CommittedTextOnly(this);
    }

    /**
     * Shows the find bar at the panel's top right, ready to type; Ctrl+F in
     * the panel does the same while it is enabled. Call it on the event thread.
     */
    public void showFindBar() {
        findBar.open();
    }

    /**
     * Whether Ctrl+F opens the find bar (the default) or reaches the page,
     * for a program that finds in its own way. Call it on the event thread.
     *
     * @param enabled true for the find bar
     */
    public void setFindBarEnabled(boolean enabled) {
        findBarEnabled = enabled;
        if (!enabled) {
            findBar.close();
        }
    }

    SwingFindBar findBar() {
        return findBar;
    }

    @Override
    public void doLayout() {
        java.awt.Dimension size = findBar.getPreferredSize();
        findBar.setBounds(Math.max(0, getWidth() - size.width), 0, Math.min(size.width, getWidth()),
                size.height);
    }

    /**
     * The browser this panel shows: for navigation, script, everything but input.
     *
     * @return the browser, the same on every call; closed with the panel
     */
    public Browser browser() {
        return browser;
    }

    /**
     * Where the page's new windows go ({@code window.open}, links with
     * {@code target="_blank"}, middle clicks and Ctrl+clicks on links):
     * with {@code true}, each opens in a window of its own with a panel of
     * its own (which does the same), closed with its window, when the user's
     * click or key asked for it; one a page opens by itself is ignored. With
     * {@code false}, the default, it loads in this panel. This replaces any
     * {@link Browser#onNewWindow} handler of the panel's browser. The new
     * panel's browser is a new one: give it what the pages need (served
     * folders, functions) through its {@link #browser()} if they need it.
     *
     * @param open true for windows of their own
     * @throws IllegalStateException when the panel is closed
     */
    public void setOpenNewWindows(boolean open) {
        browser.onNewWindow(open ? request -> {
            if (request.userGesture()) {
                SwingUtilities.invokeLater(() -> openWindow(request.url()));
            }
            return NewWindowHandler.Decision.IGNORE;
        } : null);
    }

    /** A window of its own for a page's new window. */
    private void openWindow(String url) {
        javax.swing.JFrame frame = new javax.swing.JFrame(url);
        BrowserPanel panel;
        try {
            panel = new BrowserPanel(runtime, url, new BrowserListener() {
                @Override
                public void onTitleChange(String title) {
                    SwingUtilities.invokeLater(() -> frame.setTitle(title));
                }
            });
        } catch (RuntimeException e) {
            LOG.log(System.Logger.Level.WARNING, "no window could open for " + url, e);
            frame.dispose();
            return;
        }
        panel.setOpenNewWindows(true);
        frame.add(panel);
        frame.setDefaultCloseOperation(javax.swing.WindowConstants.DISPOSE_ON_CLOSE);
        frame.addWindowListener(new java.awt.event.WindowAdapter() {
            @Override
            public void windowClosed(java.awt.event.WindowEvent e) {
                panel.close();
            }
        });
        frame.pack();
        frame.setLocationRelativeTo(this);
        frame.setVisible(true);
    }

    private void geometryChanged() {
        if (view.update(this)) {
            input.send(Browser::resized);
        }
    }

    /** The toolkit's own dialog, on its thread. */
    private void showDialog(JsDialog dialog) {
        SwingUtilities.invokeLater(() -> {
            try {
                SwingDialogs.show(BrowserPanel.this, dialog);
            } catch (Throwable t) {
                // The page must not wait for a dialog that never showed.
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
    private final class PanelListener extends ForwardingBrowserListener implements FrameListener {
        PanelListener() {
            super(listener);
        }

        @Override
        public void onFrame(ByteBuffer pixels, int width, int height) {
            showFrame(pixels, width, height);
        }

        @Override
        public void onCursorChange(CursorType cursor) {
            Cursor shown = Cursor.getPredefinedCursor(SwingCursors.cursorOf(cursor));
            SwingUtilities.invokeLater(() -> setCursor(shown));
            super.onCursorChange(cursor);
        }

    }

    /** On the runtime's thread: one copy into a free image, then it is ready. */
    private void showFrame(ByteBuffer pixels, int width, int height) {
        BufferedImage target;
        synchronized (frameLock) {
            target = free;
            free = null;
        }
        if (target == null || target.getWidth() != width || target.getHeight() != height) {
            // Pages are opaque: without alpha, drawing is a plain copy, not
            // a blend of every pixel.
            target = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        }
        BufferedImage filled = FrameImages.copy(pixels, width, height, target);
        synchronized (frameLock) {
            // A frame not drawn yet is overtaken: its image is free again.
            free = ready;
            ready = filled;
        }
        if (drawAsked.compareAndSet(false, true)) {
            long wait = lastDrawNanos + DRAW_NANOS - System.nanoTime();
            if (wait <= 0) {
                repaint();
            } else {
                PACER.schedule(() -> repaint(), wait, TimeUnit.NANOSECONDS);
            }
        }
    }

    @Override
    protected void paintComponent(Graphics g) {
        drawAsked.set(false);
        lastDrawNanos = System.nanoTime();
        synchronized (frameLock) {
            if (ready != null) {
                if (free == null) {
                    free = shown;
                }
                shown = ready;
                ready = null;
            }
        }
        if (shown == null) {
            g.setColor(getBackground());
            g.fillRect(0, 0, getWidth(), getHeight());
            return;
        }
        // Device pixels drawn at the component's size: one to one on a
        // scaled screen, whose Graphics carries the scale.
        if (shown.getWidth() == getWidth() && shown.getHeight() == getHeight()) {
            g.drawImage(shown, 0, 0, null);
        } else {
            g.drawImage(shown, 0, 0, getWidth(), getHeight(), null);
        }
    }

    @Override
    public void removeNotify() {
        super.removeNotify();
        // Moved to another parent, it is back in a window once this event is
        // handled: only a panel that stays out closes its browser.
        SwingUtilities.invokeLater(() -> {
            if (!isDisplayable()) {
                close();
            }
        });
    }

    /** Closes the browser; the panel shows nothing more. Does nothing the second time. */
    @Override
    public void close() {
        input.close();
    }
}
