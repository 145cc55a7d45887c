package tiberwick.cef;

import java.util.concurrent.CompletableFuture;

/**
 * One windowless browser. Every method may be called from any thread, the
 * runtime's own included (from a listener or a view), and calls take effect
 * in the order they were made. Calls made before Chromium has created the
 * browser wait and are made once it has. After {@link #close()} every
 * method but {@code close}, {@link #isReady()} and the state's getters
 * ({@link #url()} and the like) throws {@link IllegalStateException}; a
 * browser whose runtime has died throws {@link CefException}. Coordinates
 * are the view's; modifiers are {@link Modifiers} flags OR-ed together.
 *
 * <p>The futures of loads, evaluations and repaints complete on the
 * browser's callback thread, after its listener heard the event. Waiting
 * for one ({@code get}, {@code join}) where it could never complete, on that
 * thread or on a thread that hands frames to a frame listener, throws
 * {@link IllegalStateException} at once: there, use {@code thenAccept} and
 * the like instead.
 */
public interface Browser extends AutoCloseable {
    /**
     * True once Chromium has created the browser, until it is closed; false after.
     *
     * @return whether the browser exists and is open
     */
    boolean isReady();

    /**
     * The main frame's address as the page last told it (a fragment
     * included); before that, the URL the browser was opened with.
     *
     * @return the address; never null
     */
    String url();

    /**
     * The page's title as it last told it; empty before.
     *
     * @return the title; never null
     */
    String title();

    /**
     * Whether the browser is loading, as it last told. CEF tells a load's
     * end before it tells that loading stopped: when a load's future
     * completes, this may still be true for a moment.
     *
     * @return true while a load runs
     */
    boolean isLoading();

    /**
     * Whether {@link #goBack()} has a page to go to, as the browser last told.
     *
     * @return true when the history has a page before this one
     */
    boolean canGoBack();

    /**
     * Whether {@link #goForward()} has a page to go to, as the browser last told.
     *
     * @return true when the history has a page after this one
     */
    boolean canGoForward();

    /** Tells the browser its view changed size or scale; it asks the view again. */
    void resized();

    /**
     * The mouse moved to (x, y) in the view, or left it ({@code leave}).
     *
     * @param x the view's x coordinate
     * @param y the view's y coordinate
     * @param leave true when the mouse left the view
     */
    void mouseMove(int x, int y, boolean leave);

    /**
     * The same with modifiers: a move with a button's flag held drags.
     *
     * @param x the view's x coordinate
     * @param y the view's y coordinate
     * @param leave true when the mouse left the view
     * @param modifiers {@link Modifiers} flags
     * @throws IllegalArgumentException when {@code modifiers} is negative
     */
    void mouseMove(int x, int y, boolean leave, int modifiers);

    /**
     * A whole click of the left button at (x, y): pressed, then released.
     *
     * @param x the view's x coordinate
     * @param y the view's y coordinate
     */
    void click(int x, int y);

    /**
     * The left button pressed ({@code up} false) or released at (x, y);
     * {@code clickCount} is 1 for a single click, 2 for a double click.
     *
     * @param x the view's x coordinate
     * @param y the view's y coordinate
     * @param up true when released, false when pressed
     * @param clickCount 1 for a single click, 2 for a double click
     */
    void click(int x, int y, boolean up, int clickCount);

    /**
     * Any button pressed or released, with modifiers (the button's own flag while pressed).
     *
     * @param button the button; not null
     * @param x the view's x coordinate
     * @param y the view's y coordinate
     * @param up true when released, false when pressed
     * @param clickCount 1 for a single click, 2 for a double click
     * @param modifiers {@link Modifiers} flags
     * @throws IllegalArgumentException when {@code modifiers} is negative
     */
    void mouseButton(MouseButton button, int x, int y, boolean up, int clickCount, int modifiers);

    /**
     * The wheel turned at (x, y); 120 is one notch, positive scrolls up or left.
     *
     * @param x the view's x coordinate
     * @param y the view's y coordinate
     * @param deltaX the sideways turn
     * @param deltaY the vertical turn
     */
    void wheel(int x, int y, int deltaX, int deltaY);

    /**
     * The same with modifiers.
     *
     * @param x the view's x coordinate
     * @param y the view's y coordinate
     * @param deltaX the sideways turn
     * @param deltaY the vertical turn
     * @param modifiers {@link Modifiers} flags
     * @throws IllegalArgumentException when {@code modifiers} is negative
     */
    void wheel(int x, int y, int deltaX, int deltaY, int modifiers);

    /**
     * A key event: {@code windowsKeyCode} is the key's Windows virtual-key
     * code (as CEF uses everywhere; {@link KeyCodes} maps Java's),
     * {@code character} the UTF-16 unit a {@link KeyEventType#CHAR}
     * types (0 for the others). A keystroke is DOWN, CHAR, UP.
     *
     * @param type the event's type; not null
     * @param windowsKeyCode the key's Windows virtual-key code, 0 to 255
     * @param character the character a {@link KeyEventType#CHAR} types
     * @param modifiers {@link Modifiers} flags
     * @throws IllegalArgumentException when {@code windowsKeyCode} is not 0 to 255, or
     *         {@code modifiers} is negative
     */
    void key(KeyEventType type, int windowsKeyCode, char character, int modifiers);

    /**
     * Inserts {@code text} where the caret is, as an input method commits it.
     *
     * @param text the text; not null
     */
    void insertText(String text);

    /**
     * Gives the page the keyboard focus, or takes it away.
     *
     * @param focus true to give the focus, false to take it
     */
    void setFocus(boolean focus);

    /** Goes one page back in the history; nothing when there is none. */
    void goBack();

    /** Goes one page forward in the history; nothing when there is none. */
    void goForward();

    /**
     * Stops the load in progress, if any; a {@link #loadUrl} future still
     * waiting then fails with ERR_ABORTED, or completes if its page had
     * already loaded.
     */
    void stopLoad();

    /**
     * Loads the current page again.
     *
     * @param ignoreCache true to fetch everything anew, false to allow the cache
     */
    void reload(boolean ignoreCache);

    /**
     * The load of the page the browser was created on, as {@link #loadUrl}'s
     * future tells a load: it fails with ERR_ABORTED when another load takes
     * its place first.
     *
     * @return the first page's load; the same future on every call
     */
    CompletableFuture<LoadResult> firstLoad();

    /**
     * Navigates to {@code url}. The future completes when the main frame's
     * document has loaded, with its HTTP status, or fails with a
     * {@link LoadException} carrying Chromium's error, or with ERR_ABORTED
     * when another load takes its place.
     *
     * @param url the page to load; not null
     * @return the load, completing with the document's HTTP status
     * @throws IllegalArgumentException when {@code url} holds a line break
     */
    CompletableFuture<LoadResult> loadUrl(String url);

    /**
     * Asks Chromium to paint the whole view again, changed or not, so that a
     * frame comes even from a page that is still. The future completes once
     * the frame listener has been handed the next frame. A page's load
     * ending does not mean its document has been painted: to take the page
     * as it looks once loaded, wait for its load, then for two of its
     * animation frames ({@code evaluate("new Promise(r =>
     * requestAnimationFrame(() => requestAnimationFrame(r)))")}), then for
     * this, as the demo does.
     *
     * @return completes once the next frame has been handed over
     */
    CompletableFuture<Void> repaint();

    /**
     * Runs {@code script} in the main frame; its result is dropped.
     *
     * @param script JavaScript source; not null
     */
    void executeJavaScript(String script);

    /**
     * Evaluates {@code expression} in the main frame, awaiting a promise.
     * The future completes with the result as JSON ({@code "3"},
     * {@code "\"text\""}, {@code "null"} for undefined) or fails with a
     * {@link CefException} carrying what was thrown or rejected with, as a
     * console shows it: an {@code Error}'s stack ({@code "Error: boom\n
     * at ..."}, an exposed function's failure {@code "Error: " + its
     * message}), a string itself, anything else as JSON ({@code "{\"code\":7}"},
     * {@code "null"}).
     *
     * @param expression JavaScript; not null
     * @return the result as JSON
     */
    CompletableFuture<String> evaluate(String expression);

    /** The origins of {@link #expose}: every origin, asked for explicitly. */
    java.util.Set<String> ANY_ORIGIN = java.util.Set.of("*");

    /**
     * Makes {@code function} callable by the main frame's page as
     * {@code window.NAME(...args)}, which returns a promise: it resolves
     * with what the function answers, parsed from JSON, or rejects with an
     * {@code Error} carrying the message of what it threw or failed with.
     * Arguments travel as JSON. The function is there in the current
     * document and in every document loaded after it, before the page's
     * own scripts run, wherever the document's origin (as the browser
     * knows it, never as the page claims it) is in {@code origins}: a
     * document of another origin, or a frame inside the page, has no such
     * name, and a call made there anyway is rejected in the page and never
     * reaches {@code function}. Script run after this call
     * ({@link #evaluate}, {@link #executeJavaScript}, {@link #postMessage},
     * a load) finds the function in place.
     *
     * <p>The function runs on the browser's callback thread, as the
     * listener does: one that waits for the page (an {@code evaluate}'s
     * future) returns a future instead. What it throws is told to the page,
     * message and all. A call whose document goes (a navigation) is
     * answered into nothing; a promise whose call is never answered stays
     * pending. Origins are written as Chromium writes them: no default
     * port ({@code "https://app.local"}, not {@code ":443"}); a
     * {@code data:} page's origin is opaque and only {@link #ANY_ORIGIN}
     * allows it.
     *
     * @param name a JavaScript identifier, not exposed on this browser yet,
     *        and not one of a window's own ({@code location}, {@code top} ...)
     * @param origins the origins allowed to call ({@code "https://app.local"},
     *        scheme, host and port as the browser writes them), or
     *        {@link #ANY_ORIGIN}
     * @param function answers each call
     * @throws IllegalArgumentException for a bad name or origin, or a name
     *         exposed already
     * @throws IllegalStateException when the browser is closed
     */
    void expose(String name, java.util.Set<String> origins, PageFunction function);

    /**
     * Dispatches a {@code CustomEvent} of {@code type} on the main frame's
     * {@code window}, its {@code detail} the value {@code detailJson}
     * holds: {@code window.addEventListener(type, e => e.detail ...)}.
     *
     * @param type the event's type
     * @param detailJson the event's detail as JSON
     * @throws IllegalArgumentException when {@code detailJson} is no JSON
     * @throws IllegalStateException when the browser is closed or does not
     *         exist yet
     */
    void postMessage(String type, String detailJson);

    /**
     * Serves the files of {@code folder} to this browser's pages under
     * {@code origin}, as a web server would, without one: requests for
     * {@code origin} never reach the network. The type of each file comes
     * from its extension; a missing file, a folder, or a path that leads
     * outside {@code folder} ({@code ..}, encoded or not, or a symbolic
     * link pointing out) is a 404; byte ranges are served for media. A
     * path ending in {@code /} serves its {@code index.html}. Pages served
     * so can call functions {@link #expose exposed} for {@code origin}.
     * Takes effect from the next navigation on. The origin's requests of
     * this browser's pages are answered here; a service worker's, a
     * WebSocket's, and other browsers' (a new window's) are not. Prefer a
     * name that resolves nowhere ({@code .test}, {@code .invalid}), so that
     * nothing that escapes reaches a real host.
     *
     * @param origin {@code "https://app.local"}: http or https, a host and
     *        an optional port, in lower case, without a default port
     * @param folder the folder; its real path is what is served
     * @throws IllegalArgumentException for a bad origin, or a folder that
     *         is none
     * @throws IllegalStateException when the browser is closed
     */
    void serveFolder(String origin, java.nio.file.Path folder);

    /**
     * Stops serving {@code origin}: its requests go to the network again.
     *
     * @param origin as given to {@link #serveFolder}
     * @throws IllegalArgumentException for a bad origin
     * @throws IllegalStateException when the browser is closed
     */
    void stopServing(String origin);

    /**
     * Lets {@code handler} decide where the pages' new windows go: by
     * default, and after {@code onNewWindow(null)}, they load in this
     * browser.
     *
     * @param handler decides each new window, or null for the default
     * @throws IllegalStateException when the browser is closed
     */
    void onNewWindow(NewWindowHandler handler);

    /**
     * Serves class-path resources below {@code root} to this browser's
     * pages under {@code origin}, as {@link #serveFolder} serves a folder:
     * {@code https://app.local/css/app.css} is the resource
     * {@code root + "css/app.css"} of {@code loader}. Each request is
     * answered in Java (see {@link #onRequest}); the origin's requests never
     * reach the network, and requests of other origins go to the handler
     * set with {@link #onRequest}, if any.
     *
     * @param origin {@code "https://app.local"}: http or https, a host and
     *        an optional port, in lower case, without a default port
     * @param loader where the resources are
     * @param root the resources' common prefix, {@code "web/"}; empty for all
     * @throws IllegalArgumentException for a bad origin, or a root that is
     *         not empty and does not end with {@code "/"}
     * @throws IllegalStateException when the browser is closed
     */
    void serveResources(String origin, ClassLoader loader, String root);

    /**
     * Lets {@code handler} decide every request of this browser's pages
     * (but those of {@link #serveFolder served folders}): answer it, block
     * it, or let it go to the network. By default, and after
     * {@code onRequest(null)}, every request goes to the network. Takes
     * effect from the next navigation on.
     *
     * @param handler decides each request, or null for none
     * @throws IllegalStateException when the browser is closed
     */
    void onRequest(RequestHandler handler);

    /**
     * Lets {@code handler} answer servers and proxies that ask this
     * browser's requests for a user name and password (HTTP
     * authentication). By default, and after {@code onAuthRequest(null)},
     * such a request is cancelled, and the page sees the server's answer
     * (401, or 407 from a proxy). Credentials refused are asked for again
     * ({@link AuthRequest#isRetry()}).
     *
     * @param handler answers each, or null for none
     * @throws IllegalStateException when the browser is closed
     */
    void onAuthRequest(AuthHandler handler);

    /**
     * Lets {@code handler} decide about this browser's documents whose
     * secure connection has a certificate Chromium does not trust
     * (self-signed, expired, of another name): allow it, or refuse it. By
     * default, and after {@code onCertificateError(null)}, it is refused, as
     * Chromium does: the load fails with the error and the view shows
     * Chromium's warning page, whose "Proceed" link (for errors Chromium
     * lets users override) the user may follow. A certificate allowed, by
     * the handler or the user, is trusted for its host until the runtime
     * closes. A page's other requests with a bad certificate (images,
     * scripts) are refused unasked, unless it is trusted.
     *
     * @param handler decides each, or null for none
     * @throws IllegalStateException when the browser is closed
     */
    void onCertificateError(CertificateErrorHandler handler);

    /**
     * Lets {@code handler} decide what this browser's pages may use
     * (cameras, microphones, location, notifications, clipboard reads). By
     * default, and after {@code onPermissionRequest(null)}, nothing is
     * granted: a windowless CEF ignores the prompt, so the page sees a
     * refusal, and {@code Notification.permission} stays "default".
     *
     * @param handler decides each, or null for none
     * @throws IllegalStateException when the browser is closed
     */
    void onPermissionRequest(PermissionHandler handler);

    /**
     * Lets {@code handler} decide where this browser's downloads go and hear
     * how they do. By default, and after {@code onDownload(null)}, no
     * download starts and nothing is written (left to itself, CEF would have
     * Chrome save it in the user's Downloads folder).
     *
     * @param handler decides each download, or null for none
     * @throws IllegalStateException when the browser is closed
     */
    void onDownload(DownloadHandler handler);

    /**
     * Lets {@code handler} answer the file dialogs of this browser: a page's
     * file input, a download's "Save as". By default, and after
     * {@code onFileDialog(null)}, each is cancelled: a page's input keeps
     * what it had, a download asked of the user is cancelled. (Left to
     * itself, a windowless CEF would open its own chooser, GTK's on Linux,
     * owned by no window of the program's.) A dialog still unanswered when
     * the handler is taken away is cancelled.
     *
     * @param handler answers each dialog, or null for none
     * @throws IllegalStateException when the browser is closed
     */
    void onFileDialog(FileDialogHandler handler);

    /**
     * Lets {@code handler} show this browser's context menus. By default,
     * and after {@code onContextMenu(null)}, none shows; one still open then
     * is closed with no command.
     *
     * @param handler shows each menu, or null for none
     * @throws IllegalStateException when the browser is closed
     */
    void onContextMenu(ContextMenuHandler handler);

    /**
     * Edits where the page's focus is, as the command's keyboard shortcut
     * does; cut, copy and paste use the desktop's clipboard.
     *
     * @param command what to do
     * @throws IllegalStateException when the browser is closed
     */
    void edit(EditCommand command);

    /**
     * Finds {@code text} in the page, marking every match and scrolling to
     * the active one: a new find from the start, or with {@code findNext}
     * the next match (the same text and case). The listener hears each
     * result ({@link BrowserListener#onFindResult}).
     *
     * @param text what to find; not empty
     * @param forward down the page, or up
     * @param matchCase whether case must match
     * @param findNext false for a new find, true for the next match of the last one
     * @return completes with the last result of this find; a find that a later one overtakes
     *         before CEF tells its result completes with the later one's (as CEF tells only
     *         the latest find's results); one stopped first is cancelled. The same search
     *         again (text and case, not {@code findNext}) finds nothing new in CEF: it
     *         completes with the last result again
     * @throws IllegalArgumentException when the text is empty
     * @throws IllegalStateException when the browser is closed
     */
    CompletableFuture<FindResult> find(String text, boolean forward, boolean matchCase,
            boolean findNext);

    /**
     * Ends finding: the marks go, and a find still waiting for its result is
     * cancelled.
     *
     * @param clearSelection true to leave nothing selected, false to leave
     *        the active match selected
     * @throws IllegalStateException when the browser is closed
     */
    void stopFinding(boolean clearSelection);

    /**
     * Prints the page to a PDF file, written over when it exists.
     *
     * @param file where it goes; made absolute
     * @param settings the paper, margins and the like
     * @return completes with the file once it is written; fails with a
     *         {@link CefException} when the page could not be printed (pages
     *         asked for that it does not have, say)
     * @throws IllegalStateException when the browser is closed
     */
    CompletableFuture<java.nio.file.Path> printToPdf(java.nio.file.Path file, PdfSettings settings);

    /**
     * {@link #printToPdf(java.nio.file.Path, PdfSettings)} with {@link PdfSettings#defaults()}.
     *
     * @param file where it goes
     * @return completes with the file once it is written
     * @throws IllegalStateException when the browser is closed
     */
    CompletableFuture<java.nio.file.Path> printToPdf(java.nio.file.Path file);

    /**
     * The most frames a second, 1 to 240 (CEF's default 30).
     *
     * @param framesPerSecond the frame rate, 1 to 240
     * @throws IllegalArgumentException when {@code framesPerSecond} is not 1 to 240
     */
    void setFrameRate(int framesPerSecond);

    /**
     * Zooms the page: 0 is 100 %; each step up or down is a factor of 1.2.
     * A level beyond Chromium's range, 25 % to 500 % (about -7.6 to 8.8),
     * is taken as that range's end. As in CEF, the level belongs to the
     * page's host: every browser on that host shows it, and it does not
     * follow a navigation to another host.
     *
     * @param zoomLevel the zoom level
     * @throws IllegalArgumentException when {@code zoomLevel} is not a finite number
     */
    void setZoomLevel(double zoomLevel);

    /**
     * Closes the browser; does nothing the second time, nor once its runtime
     * has gone (the host ended or was killed), which took the browser with it.
     */
    @Override
    void close();
}
