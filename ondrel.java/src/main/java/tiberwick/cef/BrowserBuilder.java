package tiberwick.cef;

import java.util.ArrayList;
import java.util.List;
import java.util.Objects;
import java.util.Set;
import java.util.function.Consumer;

/**
 * What a new browser is given, from {@link CefRuntime#newBrowser}: its view
 * (required), who gets its frames, who hears what its page does, and who
 * answers its dialogs, and what its pages have from their first document on:
 * functions they call, folders served to them, and the program's say over
 * their requests and new windows. {@link #open()} opens it.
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
    private final List<Consumer<Browser>> setUp = new ArrayList<>();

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
     * {@link Browser#expose}, in place before the first page's scripts run.
     *
     * @param name a JavaScript identifier
     * @param origins the origins allowed to call it, or {@link Browser#ANY_ORIGIN}
     * @param function answers each call
     * @return this builder
     */
    public BrowserBuilder expose(String name, Set<String> origins, PageFunction function) {
        Objects.requireNonNull(name, "name");
        Objects.requireNonNull(origins, "origins");
        Objects.requireNonNull(function, "function");
        setUp.add(browser -> browser.expose(name, origins, function));
        return this;
    }

    /**
     * {@link Browser#serveFolder}, for the first page already.
     *
     * @param origin {@code "https://app.local"}
     * @param folder the folder
     * @return this builder
     */
    public BrowserBuilder serveFolder(String origin, java.nio.file.Path folder) {
        Objects.requireNonNull(origin, "origin");
        Objects.requireNonNull(folder, "folder");
        setUp.add(browser -> browser.serveFolder(origin, folder));
        return this;
    }

    /**
     * {@link Browser#serveResources}, for the first page already.
     *
     * @param origin {@code "https://app.local"}
     * @param loader where the resources are
     * @param root the resources' common prefix, {@code "web/"}; empty for all
     * @return this builder
     */
    public BrowserBuilder serveResources(String origin, ClassLoader loader, String root) {
        Objects.requireNonNull(origin, "origin");
        Objects.requireNonNull(loader, "loader");
        Objects.requireNonNull(root, "root");
        setUp.add(browser -> browser.serveResources(origin, loader, root));
        return this;
    }

    /**
     * {@link Browser#onRequest}, for the first page's requests already.
     *
     * @param handler decides each request; not null
     * @return this builder
     */
    public BrowserBuilder onRequest(RequestHandler handler) {
        Objects.requireNonNull(handler, "handler");
        setUp.add(browser -> browser.onRequest(handler));
        return this;
    }

    /**
     * {@link Browser#onAuthRequest}, for the first page's requests already.
     *
     * @param handler answers each request for credentials; not null
     * @return this builder
     */
    public BrowserBuilder onAuthRequest(AuthHandler handler) {
        Objects.requireNonNull(handler, "handler");
        setUp.add(browser -> browser.onAuthRequest(handler));
        return this;
    }

    /**
     * {@link Browser#onCertificateError}, for the first page's requests already.
     *
     * @param handler decides about each bad certificate; not null
     * @return this builder
     */
    public BrowserBuilder onCertificateError(CertificateErrorHandler handler) {
        Objects.requireNonNull(handler, "handler");
        setUp.add(browser -> browser.onCertificateError(handler));
        return this;
    }

    /**
     * {@link Browser#onPermissionRequest}, for the first page already.
     *
     * @param handler decides each permission request; not null
     * @return this builder
     */
    public BrowserBuilder onPermissionRequest(PermissionHandler handler) {
        Objects.requireNonNull(handler, "handler");
        setUp.add(browser -> browser.onPermissionRequest(handler));
        return this;
    }

    /**
     * {@link Browser#onDownload}, for the first page already.
     *
     * @param handler decides each download; not null
     * @return this builder
     */
    public BrowserBuilder onDownload(DownloadHandler handler) {
        Objects.requireNonNull(handler, "handler");
        setUp.add(browser -> browser.onDownload(handler));
        return this;
    }

    /**
     * {@link Browser#onFileDialog}, for the first page already.
     *
     * @param handler answers each file dialog; not null
     * @return this builder
     */
    public BrowserBuilder onFileDialog(FileDialogHandler handler) {
        Objects.requireNonNull(handler, "handler");
        setUp.add(browser -> browser.onFileDialog(handler));
        return this;
    }

    /**
     * {@link Browser#onContextMenu}, for the first page already.
     *
     * @param handler shows each context menu; not null
     * @return this builder
     */
    public BrowserBuilder onContextMenu(ContextMenuHandler handler) {
        Objects.requireNonNull(handler, "handler");
        setUp.add(browser -> browser.onContextMenu(handler));
        return this;
    }

    /**
     * {@link Browser#onNewWindow}, from the first page on.
     *
     * @param handler decides each new window; not null
     * @return this builder
     */
    public BrowserBuilder onNewWindow(NewWindowHandler handler) {
        Objects.requireNonNull(handler, "handler");
        setUp.add(browser -> browser.onNewWindow(handler));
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
     * @throws IllegalArgumentException when what the pages are to have is
     *         refused (a bad origin or name, a folder that is none), as the
     *         browser's methods refuse it; no browser stays open then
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

    /** Whether the browser must be set up before it loads its URL. */
    boolean setsUpPages() {
        return !setUp.isEmpty();
    }

    /** Sets {@code browser} up; closes it when that is refused. */
    void setUp(Browser browser) {
        try {
            for (Consumer<Browser> step : setUp) {
                step.accept(browser);
            }
        } catch (RuntimeException e) {
            browser.close();
            throw e;
        }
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
