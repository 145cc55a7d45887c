package tiberwick.cef;

import java.io.IOException;
import java.util.ArrayList;
import java.util.List;
import java.util.Objects;
import java.util.concurrent.CompletableFuture;

/**
 * What a browser does the same way in and out of process: arguments checked
 * at once, calls held back until the browser exists, the futures of loads
 * and evaluations, one behaviour after close. A subclass only carries each
 * call to CEF (its {@code send} methods, made once the browser exists).
 */
abstract class AbstractBrowser implements Browser {
    /** Chromium's zoom range, 25 % to 500 %, as levels. */
    static final double MIN_ZOOM_LEVEL = Math.log(0.25) / Math.log(1.2);
    static final double MAX_ZOOM_LEVEL = Math.log(5.0) / Math.log(1.2);

    /** What every call of a closed browser throws, both ways. */
    static final String CLOSED = "the browser is closed";

    private static final System.Logger LOG = System.getLogger("tiberwick.cef");
    /** The pieces a body travels in. */
    private static final int BODY_PIECE = 64 * 1024;
    /** Reads the program's bodies: a slow stream holds up no other browser. */
    private static final java.util.concurrent.ExecutorService BODIES =
            java.util.concurrent.Executors.newCachedThreadPool(task -> {
                Thread thread = new Thread(task, "ondrel-bodies");
                thread.setDaemon(true);
                return thread;
            });

    final WhenReady whenReady = new WhenReady();
    final CallbackLane lane;
    final PageEvents events;
    private final LoadTracker loads;
    private final List<CompletableFuture<Void>> repaints = new ArrayList<>();  // Guarded by it.
    private volatile boolean closed;
    private boolean decidesWindows;  // Guarded by this.
    private boolean asksRequests;  // Guarded by this.
    private boolean answersAuth;  // Guarded by this.
    private boolean decidesPermissions;  // Guarded by this.
    private boolean decidesDownloads;  // Guarded by this.
    private boolean showsContextMenus;  // Guarded by this.

    /**
     * A browser that shows the URL {@code wanted} names first, after
     * {@code before} (pages it opens on and leaves at once), telling its
     * listener on {@code lane}.
     */
    AbstractBrowser(BrowserBuilder wanted, CallbackLane lane, String... before) {
        this.lane = lane;
        this.loads = new LoadTracker(wanted.url(), newFuture(), before);
        this.events = new PageEvents(wanted.url(), wanted.browserListener(),
                wanted.dialogHandler(), this::replyToDialog, whenReady::open, lane, loads);
        events.answerCallsWith(this::replyToCall);
        events.answerRequestsWith(this::answerRequest);
        events.answerAuthWith(this::sendAuthAnswer);
        events.answerCertificatesWith(this::sendCertificateAnswer);
        events.answerPermissionsWith(this::sendPermissionAnswer);
        events.makeFuturesWith(this::newFuture);
        events.answerDownloadsWith(this::answerDownload, this::controlDownload);
        events.answerFileDialogsWith(this::answerFileDialog);
        events.answerContextMenusWith(this::answerContextMenu);
        events.loadNewWindowsWith(url -> {
            if (!closed) {
                loadUrl(url);
            }
        });
    }

    /** True on a thread that hands this runtime's frames over: it must never wait for a page. */
    abstract boolean onRenderThread();

    /** A future of this browser: waiting for it where it would never come throws. */
    final <T> CompletableFuture<T> newFuture() {
        return new BrowserFuture<>(() -> lane.isCurrent() || onRenderThread());
    }

    /** A name for messages: "browser b3". */
    abstract String name();

    abstract boolean sendIsReady();

    abstract void sendResized();

    abstract void sendMouseMove(int x, int y, boolean leave, int modifiers);

    abstract void sendMouseButton(MouseButton button, int x, int y, boolean up, int clickCount,
            int modifiers);

    abstract void sendWheel(int x, int y, int deltaX, int deltaY, int modifiers);

    abstract void sendKey(KeyEventType type, int windowsKeyCode, char character, int modifiers);

    abstract void sendInsertText(String text);

    abstract void sendFocus(boolean focus);

    abstract void sendGoBack();

    abstract void sendGoForward();

    abstract void sendStopLoad();

    abstract void sendReload(boolean ignoreCache);

    /** Loads {@code url}; the natives tell {@code loadId} back as CEF is asked for it. */
    abstract void sendLoadUrl(String loadId, String url);

    abstract void sendExecuteJavaScript(String script);

    abstract void sendInvalidate();

    abstract void sendEvaluate(String evalId, String expression);

    abstract void sendFrameRate(int framesPerSecond);

    abstract void sendZoomLevel(double zoomLevel);

    abstract void sendDialogReply(int dialogId, boolean accept, String text);

    /** Exposes a function natively: why it cannot, or null. */
    abstract String sendExpose(String name, String[] origins);

    abstract void sendCallReply(long callId, boolean ok, String value);

    /** Why the message cannot go, or null. */
    abstract String sendPostMessage(String type, String detailJson);

    /** Carries out the editing command; false when the natives know no such command. */
    abstract boolean sendEdit(EditCommand command);

    /** @return the find's number, which its results tell */
    abstract int sendFind(String text, boolean forward, boolean matchCase, boolean findNext);

    /** @return the number of the last find it stops, 0 for none */
    abstract int sendStopFinding(boolean clearSelection);

    /** Prints to PDF; why it cannot, or null. */
    abstract String sendPrintToPdf(String pdfId, String path, String settingsJson);

    /** 0 save, 1 ask, 2 cancel; false when the download does not wait. */
    abstract boolean sendDownloadAnswer(long downloadId, int answer, String path);

    /** 0 cancel, 1 pause, 2 resume; false when the download does not run. */
    abstract boolean sendDownloadControl(long downloadId, int action);

    /** Why the dialog cannot take the files, or null once answered. */
    abstract String sendFileDialogAnswer(long dialogId, String[] paths);

    /** False when the menu does not wait. */
    abstract boolean sendContextMenuAnswer(long menuId, int commandId);

    /** Closes the browser in CEF; called once. */
    abstract void sendClose();

    /** Why {@code folder} cannot be served under {@code origin}, or null once it is. */
    abstract String sendServeFolder(String origin, String folder);

    /** Subscribes to the default groups and {@code extraBits} (window, request, auth, permission, ...). */
    abstract void sendSubscription(int extraBits);

    /** Answers request {@code requestId}; false when it no longer waits. */
    abstract boolean sendRequestAnswer(long requestId, int kind, int status, String[] headers);

    /** A piece of an answered request's body: taken, taken but full, or gone. */
    abstract Piece sendRequestBody(long requestId, byte[] bytes, int length);

    /** What became of a piece of a body. */
    enum Piece {
        TAKEN, FULL, GONE
    }

    /** The end of an answered request's body. */
    abstract boolean sendRequestEnd(long requestId, boolean ok);

    boolean closed() {
        return closed;
    }

    private void checkOpen() {
        if (closed) {
            throw new IllegalStateException(CLOSED);
        }
    }

    /** Makes {@code call} now, or once the browser exists. */
    private void whenReady(Runnable call) {
        checkOpen();
        whenReady.run(call);
    }

    @Override
    public boolean isReady() {
        try {
            return !closed && sendIsReady();
        } catch (IllegalStateException e) {
            // Closed by another thread while asking: not ready, as after close().
            if (closed) {
                return false;
            }
            throw e;
        }
    }

    @Override
    public void resized() {
        whenReady(this::sendResized);
    }

    @Override
    public void mouseMove(int x, int y, boolean leave) {
        mouseMove(x, y, leave, Modifiers.NONE);
    }

    @Override
    public void mouseMove(int x, int y, boolean leave, int modifiers) {
        checkModifiers(modifiers);
        whenReady(() -> sendMouseMove(x, y, leave, modifiers));
    }

    @Override
    public String url() {
        return events.url();
    }

    @Override
    public String title() {
        return events.title();
    }

    @Override
    public boolean isLoading() {
        return events.isLoading();
    }

    @Override
    public boolean canGoBack() {
        return events.canGoBack();
    }

    @Override
    public boolean canGoForward() {
        return events.canGoForward();
    }

    @Override
    public void click(int x, int y) {
        click(x, y, false, 1);
        click(x, y, true, 1);
    }

    @Override
    public void click(int x, int y, boolean up, int clickCount) {
        mouseButton(MouseButton.LEFT, x, y, up, clickCount, MouseButton.LEFT.flag());
    }

    @Override
    public void mouseButton(MouseButton button, int x, int y, boolean up, int clickCount,
            int modifiers) {
        Objects.requireNonNull(button, "button");
        checkModifiers(modifiers);
        whenReady(() -> sendMouseButton(button, x, y, up, clickCount, modifiers));
    }

    @Override
    public void wheel(int x, int y, int deltaX, int deltaY) {
        wheel(x, y, deltaX, deltaY, Modifiers.NONE);
    }

    @Override
    public void wheel(int x, int y, int deltaX, int deltaY, int modifiers) {
        checkModifiers(modifiers);
        whenReady(() -> sendWheel(x, y, deltaX, deltaY, modifiers));
    }

    @Override
    public void key(KeyEventType type, int windowsKeyCode, char character, int modifiers) {
        Objects.requireNonNull(type, "type");
        if (windowsKeyCode < 0 || windowsKeyCode > 255) {
            throw new IllegalArgumentException(
                    "windowsKeyCode must be 0 to 255: " + windowsKeyCode);
        }
        checkModifiers(modifiers);
        whenReady(() -> sendKey(type, windowsKeyCode, character, modifiers));
    }

    @Override
    public void insertText(String text) {
        Objects.requireNonNull(text, "text");
        whenReady(() -> sendInsertText(text));
    }

    @Override
    public void setFocus(boolean focus) {
        whenReady(() -> sendFocus(focus));
    }

    @Override
    public void goBack() {
        whenReady(this::sendGoBack);
    }

    @Override
    public void goForward() {
        whenReady(this::sendGoForward);
    }

    @Override
    public void stopLoad() {
        loads.onStop();
        whenReady(this::sendStopLoad);
    }

    @Override
    public void reload(boolean ignoreCache) {
        whenReady(() -> sendReload(ignoreCache));
    }

    /** Loads the first page, whose future {@link #firstLoad()} already is. */
    final void loadFirst(String url) {
        whenReady(() -> sendLoadUrl(LoadTracker.FIRST_LOAD_ID, url));
    }

    @Override
    public CompletableFuture<LoadResult> firstLoad() {
        return loads.firstLoad();
    }

    @Override
    public CompletableFuture<LoadResult> loadUrl(String url) {
        Objects.requireNonNull(url, "url");
        checkUrl(url);
        checkOpen();
        CompletableFuture<LoadResult> loaded = newFuture();
        String loadId = events.expectLoad(url, loaded);
        whenReady(() -> {
            try {
                sendLoadUrl(loadId, url);
            } catch (RuntimeException e) {
                loaded.completeExceptionally(e);
                throw e;
            }
        });
        return loaded;
    }

    @Override
    public void executeJavaScript(String script) {
        Objects.requireNonNull(script, "script");
        whenReady(() -> sendExecuteJavaScript(script));
    }

    @Override
    public CompletableFuture<Void> repaint() {
        checkOpen();
        CompletableFuture<Void> painted = newFuture();
        whenReady(() -> {
            synchronized (repaints) {
                if (closed) {
                    painted.completeExceptionally(new IllegalStateException(CLOSED));
                    return;
                }
                repaints.add(painted);
            }
            try {
                sendInvalidate();
            } catch (RuntimeException e) {
                synchronized (repaints) {
                    repaints.remove(painted);
                }
                painted.completeExceptionally(e);
                throw e;
            }
        });
        return painted;
    }

    /** A frame was handed to the listener: the repaints asked for are done. */
    final void framePainted() {
        List<CompletableFuture<Void>> done;
        synchronized (repaints) {
            if (repaints.isEmpty()) {
                return;
            }
            done = new ArrayList<>(repaints);
            repaints.clear();
        }
        done.forEach(future -> future.complete(null));
    }

    @Override
    public CompletableFuture<String> evaluate(String expression) {
        Objects.requireNonNull(expression, "expression");
        checkOpen();
        CompletableFuture<String> result = newFuture();
        String evalId = events.expectEvaluation(result);
        whenReady(() -> {
            try {
                sendEvaluate(evalId, expression);
            } catch (RuntimeException e) {
                result.completeExceptionally(e);
                throw e;
            }
        });
        return result;
    }

    @Override
    public void setFrameRate(int framesPerSecond) {
        if (framesPerSecond < 1 || framesPerSecond > 240) {
            throw new IllegalArgumentException(
                    "frames per second must be 1 to 240: " + framesPerSecond);
        }
        whenReady(() -> sendFrameRate(framesPerSecond));
    }

    @Override
    public void setZoomLevel(double zoomLevel) {
        if (!Double.isFinite(zoomLevel)) {
            throw new IllegalArgumentException("zoom level must be a finite number: " + zoomLevel);
        }
        double clamped = Math.max(MIN_ZOOM_LEVEL, Math.min(MAX_ZOOM_LEVEL, zoomLevel));
        whenReady(() -> sendZoomLevel(clamped));
    }

    @Override
    public void expose(String name, java.util.Set<String> origins, PageFunction function) {
        Objects.requireNonNull(name, "name");
        Objects.requireNonNull(origins, "origins");
        Objects.requireNonNull(function, "function");
        checkOpen();
        if (origins.isEmpty()) {
            throw new IllegalArgumentException("origins must name at least one origin, or be"
                    + " Browser.ANY_ORIGIN for every origin");
        }
        String[] allowed = origins.toArray(String[]::new);
        synchronized (this) {
            String why = events.addFunction(name, function) ? sendExpose(name, allowed)
                    : "name is exposed already: \"" + name + "\"";
            if (why != null) {
                events.removeFunction(name, function);
                throw new IllegalArgumentException(why);
            }
        }
    }

    @Override
    public void postMessage(String type, String detailJson) {
        Objects.requireNonNull(type, "type");
        Objects.requireNonNull(detailJson, "detailJson");
        checkOpen();
        String why = sendPostMessage(type, detailJson);
        if (why != null) {
            if (why.startsWith("the browser")) {
                throw new IllegalStateException(why);
            }
            throw new IllegalArgumentException(why);
        }
    }

    @Override
    public void serveFolder(String origin, java.nio.file.Path folder) {
        Objects.requireNonNull(origin, "origin");
        Objects.requireNonNull(folder, "folder");
        checkOpen();
        String path = folder.toAbsolutePath().toString();
        if (path.equals("/") || path.isEmpty()) {
            throw new IllegalArgumentException("folder must not be the file system's root");
        }
        refuseWith(sendServeFolder(origin, path));
    }

    @Override
    public void stopServing(String origin) {
        Objects.requireNonNull(origin, "origin");
        checkOpen();
        refuseWith(sendServeFolder(origin, ""));
        synchronized (this) {
            asksRequests = events.serveOrigin(origin, null);
            sendSubscription(extraGroups());
        }
    }

    private static void refuseWith(String why) {
        if (why != null) {
            throw new IllegalArgumentException(why);
        }
    }

    @Override
    public synchronized void onNewWindow(NewWindowHandler handler) {
        checkOpen();
        events.decideNewWindows(handler);
        decidesWindows = handler != null;
        sendSubscription(extraGroups());
    }

    @Override
    public void serveResources(String origin, ClassLoader loader, String root) {
        Objects.requireNonNull(origin, "origin");
        Objects.requireNonNull(loader, "loader");
        Objects.requireNonNull(root, "root");
        if (!root.isEmpty() && (!root.endsWith("/") || root.startsWith("/"))) {
            throw new IllegalArgumentException(
                    "root must be empty or a relative path ending with \"/\": \"" + root + "\"");
        }
        checkOpen();
        String why = PageEvents.originOf(origin).equals(origin) ? null
                : "origin must be http(s)://host[:port] in lower case: \"" + origin + "\"";
        if (why == null && !origin.startsWith("http://") && !origin.startsWith("https://")) {
            why = "origin must be http(s)://host[:port] in lower case: \"" + origin + "\"";
        }
        refuseWith(why);
        synchronized (this) {
            asksRequests = events.serveOrigin(origin, new ClassPathResources(loader, root));
            sendSubscription(extraGroups());
        }
    }

    @Override
    public synchronized void onRequest(RequestHandler handler) {
        checkOpen();
        asksRequests = events.handleRequests(handler);
        sendSubscription(extraGroups());
    }

    @Override
    public synchronized void onAuthRequest(AuthHandler handler) {
        checkOpen();
        answersAuth = events.handleAuth(handler);
        sendSubscription(extraGroups());
    }

    @Override
    public void onCertificateError(CertificateErrorHandler handler) {
        checkOpen();
        events.handleCertificates(handler);
    }

    @Override
    public synchronized void onPermissionRequest(PermissionHandler handler) {
        checkOpen();
        decidesPermissions = events.handlePermissions(handler);
        sendSubscription(extraGroups());
    }

    @Override
    public synchronized void onDownload(DownloadHandler handler) {
        checkOpen();
        decidesDownloads = events.handleDownloads(handler);
        sendSubscription(extraGroups());
    }

    @Override
    public synchronized void onFileDialog(FileDialogHandler handler) {
        checkOpen();
        events.handleFileDialogs(handler);
    }

    @Override
    public synchronized void onContextMenu(ContextMenuHandler handler) {
        checkOpen();
        showsContextMenus = events.handleContextMenus(handler);
        sendSubscription(extraGroups());
    }

    @Override
    public void edit(EditCommand command) {
        Objects.requireNonNull(command, "command");
        whenReady(() -> sendEdit(command));
    }

    @Override
    public CompletableFuture<FindResult> find(String text, boolean forward, boolean matchCase,
            boolean findNext) {
        Objects.requireNonNull(text, "text");
        if (text.isEmpty()) {
            throw new IllegalArgumentException("text must not be empty: stopFinding() ends a find");
        }
        checkOpen();
        CompletableFuture<FindResult> found = newFuture();
        whenReady(() -> events.expectFind(sendFind(text, forward, matchCase, findNext), found));
        return found;
    }

    @Override
    public void stopFinding(boolean clearSelection) {
        whenReady(() -> events.stoppedFinding(sendStopFinding(clearSelection)));
    }

    @Override
    public CompletableFuture<java.nio.file.Path> printToPdf(java.nio.file.Path file,
            PdfSettings settings) {
        Objects.requireNonNull(file, "file");
        Objects.requireNonNull(settings, "settings");
        String path = DownloadRequest.pathOf(file);
        checkOpen();
        CompletableFuture<java.nio.file.Path> printed = newFuture();
        String pdfId = events.expectPdf(printed, settings.pageRanges());
        whenReady(() -> {
            String why;
            try {
                why = sendPrintToPdf(pdfId, path, settings.toJson());
            } catch (RuntimeException e) {
                events.forgetPdf(pdfId, e);
                throw e;
            }
            if (why != null) {
                events.forgetPdf(pdfId, new IllegalArgumentException(why));
            }
        });
        return printed;
    }

    @Override
    public CompletableFuture<java.nio.file.Path> printToPdf(java.nio.file.Path file) {
        return printToPdf(file, PdfSettings.defaults());
    }

    private boolean answerDownload(long downloadId, int answer, String path) {
        return !closed && sendDownloadAnswer(downloadId, answer, path);
    }

    private boolean controlDownload(long downloadId, int action) {
        return !closed && sendDownloadControl(downloadId, action);
    }

    private String answerFileDialog(long dialogId, String[] paths) {
        return closed ? closedDialog(dialogId) : sendFileDialogAnswer(dialogId, paths);
    }

    /** Why file dialog {@code dialogId} takes no answer once its browser is gone. */
    static String closedDialog(long dialogId) {
        return "file dialog " + dialogId + " no longer waits: its browser is closed";
    }

    private boolean answerContextMenu(long menuId, int commandId) {
        return !closed && sendContextMenuAnswer(menuId, commandId);
    }

    private int extraGroups() {
        return (decidesDownloads ? EventGroup.DOWNLOAD.bit() : 0)
                | (showsContextMenus ? EventGroup.CONTEXT_MENU.bit() : 0)
                | (decidesWindows ? EventGroup.WINDOW.bit() : 0)
                | (asksRequests ? EventGroup.REQUEST.bit() : 0)
                | (answersAuth ? EventGroup.AUTH.bit() : 0)
                | (decidesPermissions ? EventGroup.PERMISSION.bit() : 0);
    }

    /** Sends the decision about a permission request; false when none waits. */
    abstract boolean sendPermissionAnswer(long permissionId, boolean grant);

    /** Sends the decision about a bad certificate; false when none waits. */
    abstract boolean sendCertificateAnswer(long certificateId, boolean allow);

    /** Sends the answer to a request for credentials; false when none waits. */
    abstract boolean sendAuthAnswer(long authId, boolean ok, String username, String password);

    /** Answers a request of the page, then sends its body on a thread of its own. */
    private void answerRequest(long requestId, ResourceResponse response) {
        if (closed || !sendRequestAnswer(requestId, response.kind().ordinal(), response.status(),
                response.headers().toArray(String[]::new))) {
            response.discard();  // Nobody waits for it: a stream given is closed still.
            return;
        }
        if (response.kind() == ResourceResponse.Kind.RESPOND) {
            BODIES.execute(() -> sendBody(requestId, response));
        }
    }

    private void sendBody(long requestId, ResourceResponse response) {
        BodyWanted wanted = events.expectBodyWanted(requestId);
        try (java.io.InputStream body = response.body().open()) {
            byte[] piece = new byte[BODY_PIECE];
            int count;
            // What the stream has now goes now: a live body is not held back.
            while ((count = body.read(piece, 0, piece.length)) >= 0) {
                if (count == 0) {
                    continue;
                }
                Piece taken = closed ? Piece.GONE : sendRequestBody(requestId, piece, count);
                if (taken == Piece.GONE) {
                    return;  // The page no longer wants it.
                }
                if (taken == Piece.FULL) {
                    // The browser holds enough: the stream is read on once it is wanted.
                    wanted.await();
                }
            }
            sendRequestEnd(requestId, true);
        } catch (IOException | RuntimeException e) {
            LOG.log(System.Logger.Level.WARNING, "the body of request " + requestId + " failed", e);
            if (!closed) {
                sendRequestEnd(requestId, false);
            }
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            sendRequestEnd(requestId, false);
        } finally {
            events.forgetBodyWanted(requestId);
        }
    }

    /** A call's answer, from any thread; nothing once closed. */
    private void replyToCall(long callId, boolean ok, String value) {
        if (!closed) {
            sendCallReply(callId, ok, value);
        }
    }

    /** A dialog's answer, from any thread; nothing once closed. */
    private void replyToDialog(int dialogId, boolean accept, String text) {
        if (!closed) {
            whenReady.run(() -> sendDialogReply(dialogId, accept, text));
        }
    }

    /** What waits for the page fails with {@code why}: the page can no longer answer. */
    final void fail(RuntimeException why) {
        events.end(why);
        List<CompletableFuture<Void>> waiting;
        synchronized (repaints) {
            waiting = new ArrayList<>(repaints);
            repaints.clear();
        }
        waiting.forEach(future -> future.completeExceptionally(why));
    }

    @Override
    public void close() {
        synchronized (this) {
            if (closed) {
                return;
            }
            closed = true;
        }
        whenReady.drop();
        try {
            sendClose();
        } finally {
            fail(new IllegalStateException(CLOSED));
        }
    }

    /**
     * The view's rectangle when a browser opens. Both ways it and the view's
     * screen are asked on the caller's thread: out of process they size the
     * frame file, so a view that cannot answer yet fails
     * {@code createBrowser} alike.
     */
    static Rectangle openingViewRect(View view) {
        return Objects.requireNonNull(view.viewRect(), "view.viewRect()");
    }

    static void checkUrl(String url) {
        if (url.indexOf('\n') >= 0 || url.indexOf('\r') >= 0) {
            throw new IllegalArgumentException("a URL cannot hold a line break: " + url);
        }
    }

    private static void checkModifiers(int modifiers) {
        if (modifiers < 0) {
            throw new IllegalArgumentException("modifiers are flags, from 0: " + modifiers);
        }
    }
}
