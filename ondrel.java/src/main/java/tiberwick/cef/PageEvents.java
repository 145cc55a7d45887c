package tiberwick.cef;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.atomic.AtomicLong;
import java.util.function.Consumer;
import java.util.function.Supplier;

/**
 * One browser's events, whichever way they come (event lines out of
 * process, JNI calls in process: the method names and parameters are the
 * JNI library's), told to the program's listener on the browser's own
 * callback lane, and the futures of loads and evaluations completed from
 * them, after the listener heard the event. Any thread may call in.
 *
 * <p>The JNI library calls the {@code on*} methods by name and descriptor
 * (its {@code JavaMembers.h}, checked against this class by its tests) and
 * keeps their ids from the first object: the class stays final.
 */
final class PageEvents implements HostCodec.EventSink {
    /** The loading state and the history's, as one event tells them. */
    private record History(boolean loading, boolean canGoBack, boolean canGoForward) {
    }

    /** How a call's answer goes back to the page. */
    interface CallReply {
        void reply(long callId, boolean ok, String value);
    }

    /** How a request's answer goes back to the browser. */
    interface RequestReply {
        void reply(long requestId, ResourceResponse response);
    }

    /** How a dialog's answer goes back to the page. */
    interface DialogReply {
        void reply(int dialogId, boolean accept, String text);
    }

    /** Makes the browser's futures. */
    interface Futures {
        <T> CompletableFuture<T> make();
    }

    private static final System.Logger LOG = System.getLogger("tiberwick.cef");

    private final BrowserListener listener;
    private final JsDialogHandler dialogHandler;  // Null: dialogs are dismissed.
    private final DialogReply dialogReply;
    private final Runnable firstSign;
    private final CallbackLane lane;
    private final LoadTracker loads;
    private final Map<String, CompletableFuture<String>> evaluations = new ConcurrentHashMap<>();
    private final Map<Integer, JsDialog> dialogs = new ConcurrentHashMap<>();  // Not answered yet.
    private final AtomicLong nextEvaluation = new AtomicLong(1);
    private final AtomicLong nextLoad = new AtomicLong(1);  // l0 is the first page's.
    private final Map<String, PageFunction> functions = new ConcurrentHashMap<>();
    private volatile CallReply callReply = (callId, ok, value) -> { };
    private volatile NewWindowHandler newWindows;  // Null: they load in this browser.
    private volatile RequestHandler requests;  // Null: they go to the network.
    private volatile AuthHandler authHandler;  // Null: asked credentials are cancelled.
    private volatile CertificateErrorHandler certificates;  // Null: bad ones are refused.
    private volatile PermissionHandler permissions;  // Null: CEF refuses every request.
    private volatile PermissionRequest.Reply permissionReply = (id, grant) -> false;
    private final Map<Long, PermissionRequest> permissionsAsked = new ConcurrentHashMap<>();
    private volatile DownloadHandler downloads;  // Null: downloads are cancelled.
    private volatile DownloadRequest.Reply downloadReply = (id, answer, path) -> false;
    private volatile Download.Control downloadControl = (id, action) -> false;
    private final Map<Long, DownloadRequest> downloadsRunning = new ConcurrentHashMap<>();
    private final Map<Long, CompletableFuture<java.nio.file.Path>> downloadsFinished =
            new ConcurrentHashMap<>();
    private volatile FileDialogHandler fileDialogs;  // Null: file dialogs are cancelled.
    private volatile FileDialog.Reply fileDialogReply = (id, paths) -> null;
    private final Map<Long, FileDialog> fileDialogsWaiting = new ConcurrentHashMap<>();
    private volatile ContextMenuHandler contextMenus;  // Null: no menu shows.
    private volatile ContextMenu.Reply contextMenuReply = (id, command) -> false;
    // Finds waiting for their last result, by number. A result answers the
    // find of its number and those it overtook; it may come before the call
    // that asked for it has its number back, so the last is kept.
    private final Object findLock = new Object();
    private final java.util.TreeMap<Integer, CompletableFuture<FindResult>> finds =
            new java.util.TreeMap<>();  // Guarded by findLock.
    private int lastFound;              // Guarded by findLock: the number of lastResult's find.
    private FindResult lastResult;      // Guarded by findLock.
    private int lastStopped;            // Guarded by findLock: finds up to it get no result now.
    private final Map<String, CompletableFuture<java.nio.file.Path>> pdfs =
            new ConcurrentHashMap<>();
    private final AtomicLong nextPdf = new AtomicLong(1);
    /** The page ranges of a PDF in {@link #pdfs} that has some, for its failure's reason. */
    private final Map<String, String> pdfRanges = new ConcurrentHashMap<>();
    private volatile Futures futures = CompletableFuture::new;
    private volatile CertificateError.Reply certificateReply = (id, allow) -> false;
    private final Map<Long, CertificateError> certificatesAsked = new ConcurrentHashMap<>();
    private volatile AuthRequest.Reply authReply = (authId, ok, username, password) -> false;
    private final Map<Long, AuthRequest> authAsked = new ConcurrentHashMap<>();
    private final Map<String, RequestHandler> servedOrigins = new ConcurrentHashMap<>();
    private volatile RequestReply requestReply = (requestId, response) -> { };
    private final Map<Long, BodyWanted> bodiesWanted = new ConcurrentHashMap<>();
    private volatile java.util.function.Consumer<String> loadHere = url -> { };
    private volatile RuntimeException ended;  // Why the browser is gone, once it is.
    // The browser's state as the events told it, changed on the lane before
    // the listener hears of it.
    private volatile String url;
    private volatile String title = "";
    private volatile History history = new History(false, false, false);  // Told as one.

    /**
     * Events of a browser opened on {@code firstUrl}. {@code firstSign} runs
     * at the browser's first load event: it exists then. Events are told on
     * {@code lane}; {@code loads} tracks the browser's loads.
     */
    PageEvents(String firstUrl, BrowserListener listener, JsDialogHandler dialogHandler,
            DialogReply dialogReply, Runnable firstSign, CallbackLane lane, LoadTracker loads) {
        this.url = firstUrl;
        this.listener = listener;
        this.dialogHandler = dialogHandler;
        this.dialogReply = dialogReply;
        this.firstSign = firstSign;
        this.lane = lane;
        this.loads = loads;
    }

    /**
     * The future of the next load, of {@code url}; an earlier one waiting is
     * aborted. Returns the id to ask CEF for it under.
     */
    String expectLoad(String url, CompletableFuture<LoadResult> future) {
        String id = "l" + nextLoad.getAndIncrement();
        run(loads.expect(id, url, future));
        return id;
    }

    /** An id for an evaluation, and the future its result completes. */
    String expectEvaluation(CompletableFuture<String> result) {
        String id = "v" + nextEvaluation.getAndIncrement();
        evaluations.put(id, result);
        RuntimeException why = ended;
        if (why != null && evaluations.remove(id) != null) {
            result.completeExceptionally(why);  // Asked for as the browser went.
        }
        return id;
    }

    void answerCallsWith(CallReply reply) {
        this.callReply = reply;
    }

    void answerRequestsWith(RequestReply reply) {
        this.requestReply = reply;
    }

    void answerAuthWith(AuthRequest.Reply reply) {
        this.authReply = reply;
    }

    void answerCertificatesWith(CertificateError.Reply reply) {
        this.certificateReply = reply;
    }

    void answerPermissionsWith(PermissionRequest.Reply reply) {
        this.permissionReply = reply;
    }

    void makeFuturesWith(Futures futures) {
        this.futures = futures;
    }

    void answerDownloadsWith(DownloadRequest.Reply reply, Download.Control control) {
        this.downloadReply = reply;
        this.downloadControl = control;
    }

    void answerFileDialogsWith(FileDialog.Reply reply) {
        this.fileDialogReply = reply;
    }

    void answerContextMenusWith(ContextMenu.Reply reply) {
        this.contextMenuReply = reply;
    }

    /** Sets the handler of downloads; true while there is one. */
    boolean handleDownloads(DownloadHandler handler) {
        downloads = handler;
        return handler != null;
    }

    /**
     * Sets the handler of file dialogs; without one they are cancelled, and
     * so are those still waiting for the one taken away.
     */
    void handleFileDialogs(FileDialogHandler handler) {
        fileDialogs = handler;
        if (handler == null) {
            for (Long id : fileDialogsWaiting.keySet()) {
                FileDialog dialog = fileDialogsWaiting.remove(id);
                if (dialog != null) {
                    dialog.cancelUnlessAnswered();
                }
            }
        }
    }

    /** Sets the handler of context menus; true while there is one. */
    boolean handleContextMenus(ContextMenuHandler handler) {
        contextMenus = handler;
        return handler != null;
    }

    @Override
    public void onDownloadStart(long downloadId, String url, String suggestedName,
            String mimeType, long totalBytes) {
        CompletableFuture<java.nio.file.Path> finished = futures.make();
        DownloadRequest request = new DownloadRequest(downloadId, url, suggestedName, mimeType,
                totalBytes, downloadReply, finished);
        downloadsRunning.put(downloadId, request);
        downloadsFinished.put(downloadId, finished);
        RuntimeException why = ended;
        if (why != null && downloadsFinished.remove(downloadId) != null) {
            finished.completeExceptionally(why);
        }
        DownloadHandler handler = downloads;
        decide("download", request, handler, DownloadHandler::onDownload,
                request::cancelUnlessAnswered);
    }

    @Override
    public void onDownloadUpdated(long downloadId, String state, long receivedBytes,
            long totalBytes, long bytesPerSecond, int percent, int interruptReason,
            String fullPath) {
        DownloadState told = DownloadState.named(state);
        DownloadRequest request = downloadsRunning.get(downloadId);
        Download download = new Download(downloadId, request == null ? "" : request.url(), told,
                receivedBytes, totalBytes, bytesPerSecond, percent, interruptReason, fullPath,
                downloadControl);
        DownloadHandler handler = downloads;
        tell("onDownloadUpdated", () -> {
            if (handler != null) {
                handler.onDownloadUpdated(download);
            }
        }, () -> () -> finishDownload(download));
    }

    /** The future of a download's file ends with it. */
    private void finishDownload(Download download) {
        DownloadState state = download.state();
        if (state.isEnded()) {
            downloadsRunning.remove(download.id());
        }
        CompletableFuture<java.nio.file.Path> finished = state.isEnded()
                || state == DownloadState.INTERRUPTED ? downloadsFinished.remove(download.id())
                : null;
        if (finished == null) {
            return;
        }
        if (state == DownloadState.COMPLETE && download.file().isPresent()) {
            finished.complete(download.file().get());
        } else if (state == DownloadState.INTERRUPTED) {
            String why = Download.reasonText(download.interruptReason());
            finished.completeExceptionally(new CefException("the download of " + download.url()
                    + " was interrupted (reason " + download.interruptReason()
                    + (why.isEmpty() ? "" : ": " + why) + ")"));
        } else {
            finished.completeExceptionally(
                    new CefException("the download of " + download.url() + " was cancelled"));
        }
    }

    @Override
    public void onFileDialog(long dialogId, String mode, String title, String defaultPath,
            String acceptedLines) {
        FileDialog.Reply reply = fileDialogReply;
        FileDialog dialog = new FileDialog(dialogId, FileDialog.Mode.named(mode), title,
                defaultPath, FileDialog.typesOf(acceptedLines), (id, paths) -> {
                    fileDialogsWaiting.remove(id);
                    return reply.reply(id, paths);
                });
        fileDialogsWaiting.put(dialogId, dialog);
        // Cancelled, not left to CEF, without a handler: CEF would open its
        // own chooser, owned by no window of the program's.
        decide("file dialog", dialog, fileDialogs, FileDialogHandler::onFileDialog,
                dialog::cancelUnlessAnswered);
    }

    @Override
    public void onContextMenu(long menuId, int x, int y, int typeFlags, int mediaType,
            int mediaFlags, int editFlags, String linkUrl, String sourceUrl, String pageUrl,
            String frameUrl, String titleText, String selectionText, String itemLines) {
        ContextMenu menu = new ContextMenu(menuId, x, y, typeFlags, mediaType, editFlags, linkUrl,
                sourceUrl, pageUrl, frameUrl, titleText, selectionText,
                ContextMenu.itemsOf(itemLines), contextMenuReply);
        decide("context menu", menu, contextMenus, ContextMenuHandler::onContextMenu,
                menu::cancelUnlessAnswered);
    }

    /** The future of find {@code number}'s last result. */
    void expectFind(int number, CompletableFuture<FindResult> found) {
        FindResult answered = null;
        boolean stopped = false;
        RuntimeException why;
        synchronized (findLock) {
            why = ended;
            if (number <= lastFound) {
                answered = lastResult;
            } else if (number <= lastStopped) {
                stopped = true;
            } else if (why == null) {
                finds.put(number, found);
                return;
            }
        }
        if (answered != null) {
            found.complete(answered);
        } else if (stopped) {
            found.cancel(false);
        } else {
            found.completeExceptionally(why);
        }
    }

    /** Finding stopped after find {@code number}: those still waiting get no result. */
    void stoppedFinding(int number) {
        List<CompletableFuture<FindResult>> waiting;
        synchronized (findLock) {
            lastStopped = Math.max(lastStopped, number);
            var stopped = finds.headMap(number, true);
            waiting = new ArrayList<>(stopped.values());
            stopped.clear();
        }
        waiting.forEach(found -> found.cancel(false));
    }

    @Override
    public void onFindResult(int identifier, int count, int activeOrdinal, int x, int y,
            int width, int height, boolean finalUpdate, int find) {
        FindResult result = new FindResult(identifier, count, activeOrdinal,
                new Rectangle(x, y, width, height), finalUpdate);
        tell("onFindResult", () -> listener.onFindResult(result), () -> {
            if (!finalUpdate) {
                return null;
            }
            return () -> {
                List<CompletableFuture<FindResult>> answered;
                synchronized (findLock) {
                    if (find > lastFound) {
                        lastFound = find;
                        lastResult = result;
                    }
                    var overtaken = finds.headMap(find, true);
                    answered = new ArrayList<>(overtaken.values());
                    overtaken.clear();
                }
                answered.forEach(found -> found.complete(result));
            };
        });
    }

    /** An id for a PDF, and the future its file completes. */
    String expectPdf(CompletableFuture<java.nio.file.Path> printed, String pageRanges) {
        String id = "p" + nextPdf.getAndIncrement();
        if (!pageRanges.isBlank()) {
            pdfRanges.put(id, pageRanges);
        }
        pdfs.put(id, printed);
        RuntimeException why = ended;
        if (why != null && pdfs.remove(id) != null) {
            pdfRanges.remove(id);
            printed.completeExceptionally(why);
        }
        return id;
    }

    /** The PDF {@code pdfId} will not come: its future fails with {@code why}. */
    void forgetPdf(String pdfId, RuntimeException why) {
        pdfRanges.remove(pdfId);
        CompletableFuture<java.nio.file.Path> printed = pdfs.remove(pdfId);
        if (printed != null) {
            printed.completeExceptionally(why);
        }
    }

    @Override
    public void onPdfResult(String pdfId, boolean ok, String path) {
        lane.execute(() -> {
            String ranges = pdfRanges.remove(pdfId);
            CompletableFuture<java.nio.file.Path> printed = pdfs.remove(pdfId);
            if (printed == null) {
                return;
            }
            if (ok) {
                printed.complete(java.nio.file.Path.of(path));
            } else if (!path.isEmpty()) {
                // Printed, but the file could not take it.
                printed.completeExceptionally(new CefException(
                        "the page could not be printed to a PDF: " + path + " could not be written"));
            } else {
                // CEF tells no reason; the ranges' syntax was checked, not the pages they need.
                printed.completeExceptionally(new CefException("the page could not be printed to a PDF"
                        + (ranges == null ? "" : ": page ranges beyond its last page fail it ("
                                + JsonText.string(ranges) + ")")));
            }
        });
    }

    /**
     * Questions the natives answered as their browser went: each is taken
     * away, on the lane, so that what waits on it (a view's open dialog)
     * hears so.
     */
    private <T> void dismissWaiting(Map<Long, T> asked, Consumer<T> dismiss) {
        for (Long id : asked.keySet()) {
            T waiting = asked.remove(id);
            if (waiting != null) {
                lane.execute(() -> dismiss.accept(waiting));
            }
        }
    }

    /** Sets the handler of permission requests; true while there is one. */
    boolean handlePermissions(PermissionHandler handler) {
        permissions = handler;
        if (handler == null) {
            permissionsAsked.clear();  // The natives answer them as without a handler.
        }
        return handler != null;
    }

    @Override
    public void onPermissionRequest(long permissionId, String origin, String names) {
        PermissionRequest.Reply reply = permissionReply;
        PermissionRequest request = new PermissionRequest(permissionId, origin,
                PermissionRequest.permissionsNamed(names), (id, grant) -> {
                    permissionsAsked.remove(id);
                    return reply.reply(id, grant);
                });
        permissionsAsked.put(permissionId, request);
        decide("permission", request, permissions, PermissionHandler::onPermissionRequest,
                request::denyUnlessDecided);
    }

    @Override
    public void onPermissionDismissed(long permissionId) {
        lane.execute(() -> {
            PermissionRequest request = permissionsAsked.remove(permissionId);
            if (request != null) {
                request.dismiss();
            }
        });
    }

    /**
     * Sets the handler of bad certificates: null refuses each, and those
     * still waiting for the one taken away.
     */
    void handleCertificates(CertificateErrorHandler handler) {
        certificates = handler;
        if (handler == null) {
            for (Long id : certificatesAsked.keySet()) {
                CertificateError waiting = certificatesAsked.remove(id);
                if (waiting != null) {
                    waiting.refuseUnlessDecided();
                }
            }
        }
    }

    @Override
    public void onCertificateError(long certificateId, int error, String url, String subject,
            String issuer) {
        CertificateError.Reply reply = certificateReply;
        CertificateError found = new CertificateError(certificateId, error, url, subject, issuer,
                (id, allow) -> {
                    certificatesAsked.remove(id);
                    return reply.reply(id, allow);
                });
        certificatesAsked.put(certificateId, found);
        CertificateErrorHandler handler = certificates;
        decide("certificate error", found, handler,
                CertificateErrorHandler::onCertificateError, found::refuseUnlessDecided);
    }

    @Override
    public void onCertificateDismissed(long certificateId) {
        lane.execute(() -> {
            CertificateError found = certificatesAsked.remove(certificateId);
            if (found != null) {
                found.dismiss();
            }
        });
    }

    /** Sets the handler of requests for credentials; true while there is one. */
    boolean handleAuth(AuthHandler handler) {
        authHandler = handler;
        if (handler == null) {
            authAsked.clear();  // The natives cancel them.
        }
        return handler != null;
    }

    @Override
    public void onAuthRequest(long authId, boolean isProxy, String host, int port, String scheme,
            String realm, int attempt, String originUrl) {
        AuthRequest.Reply reply = authReply;
        AuthRequest request = new AuthRequest(authId, isProxy, host, port, scheme, realm,
                attempt, originUrl, (id, ok, username, password) -> {
                    authAsked.remove(id);
                    return reply.reply(id, ok, username, password);
                });
        authAsked.put(authId, request);
        decide("auth", request, authHandler, AuthHandler::onAuthRequest,
                request::cancelUnlessAnswered);
    }

    @Override
    public void onAuthDismissed(long authId) {
        lane.execute(() -> {
            AuthRequest request = authAsked.remove(authId);
            if (request != null) {
                request.dismiss();
            }
        });
    }

    /**
     * On the lane: {@code handler} decides {@code request}; without one, or
     * when it throws before deciding, {@code refuse} answers no.
     */
    private <H, R> void decide(String what, R request, H handler,
            java.util.function.BiConsumer<H, R> asked, Runnable refuse) {
        lane.execute(() -> {
            if (handler == null) {
                refuse.run();
                return;
            }
            try {
                asked.accept(handler, request);
            } catch (Throwable t) {
                LOG.log(System.Logger.Level.WARNING, what + " handler failed on " + request
                        + ": the answer is no", t);
                refuse.run();
            }
        });
    }

    /** Sets the handler of every request; true while any request is asked about. */
    boolean handleRequests(RequestHandler handler) {
        requests = handler;
        return asksRequests();
    }

    /** Serves {@code origin} with {@code handler}; true while any request is asked about. */
    boolean serveOrigin(String origin, RequestHandler handler) {
        if (handler == null) {
            servedOrigins.remove(origin);
        } else {
            servedOrigins.put(origin, handler);
        }
        return asksRequests();
    }

    private boolean asksRequests() {
        return requests != null || !servedOrigins.isEmpty();
    }

    /** Where a new window decided to stay here loads. */
    void loadNewWindowsWith(java.util.function.Consumer<String> load) {
        this.loadHere = load;
    }

    /** Sets the handler; true when one was set before. */
    boolean decideNewWindows(NewWindowHandler handler) {
        boolean had = newWindows != null;
        newWindows = handler;
        return had;
    }

    /** False when {@code name} is taken. */
    boolean addFunction(String name, PageFunction function) {
        return functions.putIfAbsent(name, function) == null;
    }

    void removeFunction(String name, PageFunction function) {
        functions.remove(name, function);
    }

    /** The browser is gone: what waits fails with {@code why}. */
    void end(RuntimeException why) {
        if (ended == null) {
            ended = why;
        }
        bodiesWanted.values().forEach(BodyWanted::signal);
        // The natives answered them as the browser went.
        dismissWaiting(permissionsAsked, PermissionRequest::dismiss);
        dismissWaiting(authAsked, AuthRequest::dismiss);
        dismissWaiting(certificatesAsked, CertificateError::dismiss);
        run(loads.end(why));
        for (String id : evaluations.keySet()) {
            CompletableFuture<String> future = evaluations.remove(id);
            if (future != null) {
                future.completeExceptionally(why);
            }
        }
        List<CompletableFuture<FindResult>> waiting;
        synchronized (findLock) {
            waiting = new ArrayList<>(finds.values());
            finds.clear();
        }
        waiting.forEach(found -> found.completeExceptionally(why));
        fileDialogsWaiting.clear();  // The natives cancel them with the browser.
        // The natives answered them as the browser went: views close theirs.
        for (Integer id : dialogs.keySet()) {
            JsDialog dialog = dialogs.remove(id);
            if (dialog != null) {
                lane.execute(dialog::closeByPage);
            }
        }
        for (String id : pdfs.keySet()) {
            forgetPdf(id, why);
        }
        for (Long id : downloadsFinished.keySet()) {
            CompletableFuture<java.nio.file.Path> finished = downloadsFinished.remove(id);
            if (finished != null) {
                finished.completeExceptionally(why);
            }
        }
    }

    /** The runtime has gone: the listener hears why. */
    void runtimeGone(String why) {
        tell("onRuntimeGone", () -> listener.onRuntimeGone(why), null);
    }

    /** On the lane: tells the listener, then does the library's own part, whatever happened. */
    private void tell(String what, Runnable call, Supplier<Runnable> ownPart) {
        lane.execute(() -> {
            Runnable own = ownPart == null ? null : ownPart.get();
            try {
                call.run();
            } catch (Throwable t) {
                LOG.log(System.Logger.Level.WARNING, "browser listener failed in " + what, t);
            } finally {
                run(own);
            }
        });
    }

    private static void run(Runnable completion) {
        if (completion != null) {
            completion.run();
        }
    }

    String url() {
        return url;
    }

    String title() {
        return title;
    }

    boolean isLoading() {
        return history.loading();
    }

    boolean canGoBack() {
        return history.canGoBack();
    }

    boolean canGoForward() {
        return history.canGoForward();
    }

    @Override
    public void onLoadingState(boolean loading, boolean canGoBack, boolean canGoForward) {
        tell("onLoadingStateChange", () -> {
            history = new History(loading, canGoBack, canGoForward);
            listener.onLoadingStateChange(loading, canGoBack, canGoForward);
        },
                () -> {
                    firstSign.run();
                    return null;
                });
    }

    @Override
    public void onLoadAsked(String loadId) {
        lane.execute(() -> loads.onAsked(loadId));
    }

    @Override
    public void onLoadStart(int transitionType) {
        tell("onLoadStart", () -> listener.onLoadStart(transitionType), () -> {
            firstSign.run();
            loads.onLoadStart();
            return null;
        });
    }

    @Override
    public void onLoadEnd(int httpStatusCode) {
        tell("onLoadEnd", () -> listener.onLoadEnd(httpStatusCode),
                () -> loads.onLoadEnd(httpStatusCode));
    }

    @Override
    public void onLoadError(int errorCode, String errorText, String failedUrl) {
        tell("onLoadError", () -> listener.onLoadError(errorCode, errorText, failedUrl),
                () -> loads.onLoadError(errorCode, errorText, failedUrl));
    }

    @Override
    public void onAddress(String url) {
        tell("onAddressChange", () -> {
            this.url = url;
            listener.onAddressChange(url);
        }, () -> loads.onAddress(url));
    }

    @Override
    public void onTitle(String title) {
        tell("onTitleChange", () -> {
            this.title = title;
            listener.onTitleChange(title);
        }, null);
    }

    @Override
    public void onRenderProcessTerminated(int status, int errorCode, String errorText) {
        tell("onRenderProcessTerminated", () -> listener.onRenderProcessTerminated(
                TerminationStatus.of(status), errorCode, errorText), null);
    }

    @Override
    public void onCursor(int cursorType) {
        tell("onCursorChange", () -> listener.onCursorChange(CursorType.of(cursorType)), null);
    }

    @Override
    public void onConsole(int level, String source, int line, String message) {
        tell("onConsoleMessage", () -> listener.onConsoleMessage(
                new ConsoleMessage(ConsoleMessage.Level.of(level), source, line, message)), null);
    }

    @Override
    public void onJsDialog(int dialogId, String type, String defaultPromptText, String message) {
        JsDialog dialog = new JsDialog(JsDialog.Type.named(type), message, defaultPromptText,
                (accept, text) -> {
                    dialogs.remove(dialogId);
                    dialogReply.reply(dialogId, accept, text);
                });
        dialogs.put(dialogId, dialog);
        lane.execute(() -> {
            if (dialogHandler == null) {
                dialog.dismiss();
                return;
            }
            try {
                dialogHandler.onJsDialog(dialog);
            } catch (Throwable t) {
                LOG.log(System.Logger.Level.WARNING, "dialog handler failed", t);
                dialog.dismissUnanswered();
            }
        });
    }

    @Override
    public void onJsDialogClosed(int dialogId) {
        lane.execute(() -> {
            JsDialog dialog = dialogs.remove(dialogId);
            if (dialog != null) {
                dialog.closeByPage();
            }
        });
    }

    @Override
    public void onEvalResult(String evalId, boolean ok, String value) {
        lane.execute(() -> {
            CompletableFuture<String> result = evaluations.remove(evalId);
            if (result == null) {
                return;
            }
            if (ok) {
                result.complete(value);
            } else {
                result.completeExceptionally(new CefException(value));
            }
        });
    }

    @Override
    public void onRequest(long requestId, String method, String url, String headers) {
        lane.execute(() -> {
            RequestHandler handler = servedOrigins.getOrDefault(originOf(url), requests);
            if (handler == null) {
                requestReply.reply(requestId, ResourceResponse.network());
                return;
            }
            java.util.concurrent.CompletionStage<ResourceResponse> answer;
            try {
                answer = handler.handle(ResourceRequest.of(method, url, headers));
                if (answer == null) {
                    throw new NullPointerException("the request handler answered with no future");
                }
            } catch (Throwable t) {
                blocked(requestId, url, t);
                return;
            }
            answer.whenComplete((response, failure) -> {
                if (failure != null || response == null) {
                    blocked(requestId, url, failure != null ? failure
                            : new NullPointerException("the request handler answered null"));
                } else {
                    requestReply.reply(requestId, response);
                }
            });
        });
    }

    /** The signal that request {@code requestId}'s body, once full, is wanted again. */
    BodyWanted expectBodyWanted(long requestId) {
        BodyWanted wanted = new BodyWanted();
        bodiesWanted.put(requestId, wanted);
        if (ended != null) {
            wanted.signal();  // Gone already: nothing waits.
        }
        return wanted;
    }

    void forgetBodyWanted(long requestId) {
        bodiesWanted.remove(requestId);
    }

    @Override
    public void onRequestBodyWanted(long requestId) {
        // Not on the lane: the body's thread waits for it, not the listener.
        BodyWanted wanted = bodiesWanted.get(requestId);
        if (wanted != null) {
            wanted.signal();
        }
    }

    private void blocked(long requestId, String url, Throwable why) {
        LOG.log(System.Logger.Level.WARNING, "request handler failed on " + url
                + ": the request is blocked", why);
        requestReply.reply(requestId, ResourceResponse.block());
    }

    /** "scheme://host[:port]" of {@code url}, in lower case. */
    static String originOf(String url) {
        int scheme = url.indexOf("://");
        if (scheme < 0) {
            return "";
        }
        int end = scheme + 3;
        while (end < url.length() && "/?#".indexOf(url.charAt(end)) < 0) {
            end++;
        }
        return url.substring(0, end).toLowerCase(java.util.Locale.ROOT);
    }

    @Override
    public void onNewWindow(String url, String disposition, boolean userGesture) {
        lane.execute(() -> {
            NewWindowHandler handler = newWindows;
            NewWindowHandler.Decision decision = NewWindowHandler.Decision.SAME_BROWSER;
            if (handler != null) {
                try {
                    decision = handler.decide(new NewWindowRequest(url,
                            NewWindowRequest.Disposition.named(disposition), userGesture));
                    if (decision == null) {
                        decision = NewWindowHandler.Decision.IGNORE;
                    }
                } catch (Throwable t) {
                    LOG.log(System.Logger.Level.WARNING, "new window handler failed on " + url, t);
                    decision = NewWindowHandler.Decision.IGNORE;
                }
            }
            if (decision == NewWindowHandler.Decision.SAME_BROWSER && !url.isEmpty()) {
                loadHere.accept(url);
            }
        });
    }

    @Override
    public void onPageCall(long callId, String name, String origin, String arguments) {
        lane.execute(() -> {
            PageFunction function = functions.get(name);
            if (function == null) {
                callReply.reply(callId, false, "no function " + name + " is exposed");
                return;
            }
            java.util.concurrent.CompletionStage<String> answer;
            try {
                answer = function.call(new PageCall(name, origin, arguments));
                if (answer == null) {
                    throw new NullPointerException(name + " answered with no future");
                }
            } catch (Throwable t) {
                callReply.reply(callId, false, messageOf(t));
                return;
            }
            answer.whenComplete((value, failure) -> {
                if (failure != null) {
                    callReply.reply(callId, false, messageOf(failure));
                } else {
                    callReply.reply(callId, true, value == null ? "null" : value);
                }
            });
        });
    }

    /** What the page's Error says of {@code failure}. */
    private static String messageOf(Throwable failure) {
        Throwable cause = failure;
        while ((cause instanceof java.util.concurrent.CompletionException
                || cause instanceof java.util.concurrent.ExecutionException)
                && cause.getCause() != null) {
            cause = cause.getCause();
        }
        return cause.getMessage() != null ? cause.getMessage() : cause.toString();
    }
}
