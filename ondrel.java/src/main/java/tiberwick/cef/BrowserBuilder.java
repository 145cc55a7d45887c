package tiberwick.cef;

import java.util.Objects;

/**
 * What a new browser is given, from {@link CefRuntime#newBrowser}: its view
 * (required), who gets its frames, who hears what its page does, and who
 * answers its dialogs. {@link #open()} opens it.
 *
 * <pre>
 * Browser browser = runtime.newBrowser("https://example.org/")
 *         .view(new SizedView(800, 600))
 *         .frames((pixels, width, height) -&gt; { ... })
 *         .listener(listener)
 *         .dialogs(dialog -&gt; dialog.accept())
 *         .open();
 * </pre>
 */
public final class BrowserBuilder {
    /** Opens a browser as the builder describes it. */
    interface Opener {
        Browser open(BrowserBuilder wanted);
    }

    private static final FrameListener NO_FRAMES = (pixels, width, height) -> { };
    private static final BrowserListener NO_LISTENER = new BrowserListener() { };

    private final String url;
    private final Opener opener;
    private View view;
    private FrameListener frames = NO_FRAMES;
    private BrowserListener listener = NO_LISTENER;
    private JsDialogHandler dialogs;

    BrowserBuilder(String url, Opener opener) {
        this.url = Objects.requireNonNull(url, "url");
        AbstractBrowser.checkUrl(url);
        this.opener = opener;
    }

    /**
     * Where the browser's view lies and what screen it is on.
     *
     * @param view the view; not null
     * @return this builder
     */
    public BrowserBuilder view(View view) {
        this.view = Objects.requireNonNull(view, "view");
        return this;
    }

    /**
     * Who gets every frame; none by default.
     *
     * @param frames the frames' receiver; not null
     * @return this builder
     */
    public BrowserBuilder frames(FrameListener frames) {
        this.frames = Objects.requireNonNull(frames, "frames");
        return this;
    }

    /**
     * Who hears what the page does; nobody by default.
     *
     * @param listener the page's listener; not null
     * @return this builder
     */
    public BrowserBuilder listener(BrowserListener listener) {
        this.listener = Objects.requireNonNull(listener, "listener");
        return this;
    }

    /**
     * Who answers the page's dialogs; without one they are dismissed.
     *
     * @param dialogs the dialogs' handler; not null
     * @return this builder
     */
    public BrowserBuilder dialogs(JsDialogHandler dialogs) {
        this.dialogs = Objects.requireNonNull(dialogs, "dialogs");
        return this;
    }

    /**
     * Opens the browser on its URL. The view is asked once, on this thread,
     * for its rectangle and screen; the listeners and the view are called on
     * threads of the runtime afterwards (see {@link CefRuntime}).
     *
     * @return the new browser, to be closed
     * @throws IllegalStateException when no view was given, or the runtime
     *         is closed
     * @throws CefException when the runtime cannot open the browser
     * @throws NullPointerException when the view has no rectangle yet; a
     *         view that throws when asked for it or its screen fails this
     *         call with its own exception
     */
    public Browser open() {
        if (view == null) {
            throw new IllegalStateException("a browser needs a view: call view(...) first");
        }
        return opener.open(this);
    }

    String url() {
        return url;
    }

    View view() {
        return view;
    }

    FrameListener frameListener() {
        return frames;
    }

    BrowserListener browserListener() {
        return listener;
    }

    /** Null: dialogs are dismissed. */
    JsDialogHandler dialogHandler() {
        return dialogs;
    }
}
