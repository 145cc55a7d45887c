package tiberwick.cef;

import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.atomic.AtomicLong;

/**
 * One browser's events, whichever way they come (event lines out of
 * process, JNI calls in process: the method names and parameters are the
 * JNI library's), told to the program's listener, and the futures of
 * loadUrl and evaluate completed from them. Called on the runtime's
 * callback thread, one call at a time.
 */
final class PageEvents {
    /** How a dialog's answer goes back to the page. */
    interface DialogReply {
        void reply(int dialogId, boolean accept, String text);
    }

    private static final int ERR_ABORTED = -3;
    private static final System.Logger LOG = System.getLogger("tiberwick.cef");

    private final BrowserListener listener;  // Null: nobody listens.
    private final DialogReply dialogReply;
    private final Runnable firstSign;
    private final Map<String, CompletableFuture<String>> evaluations = new ConcurrentHashMap<>();
    private final AtomicLong nextEvaluation = new AtomicLong(1);
    private final Object loads = new Object();
    private CompletableFuture<LoadResult> load;  // Guarded by |loads|.
    private String loadUrl;                      // Guarded by |loads|.
    private boolean loadStarted;                 // Guarded by |loads|.
    private InitialLoad initialLoad = InitialLoad.WAITING;  // Guarded by |loads|.
    private boolean loadInDocument;              // Guarded by |loads|.
    private String address = "";                 // Guarded by |loads|.
    private int lastStatus = 200;                // Guarded by |loads|.
    private volatile RuntimeException ended;     // Why the browser is gone, once it is.

    /**
     * Where the page the browser was created on stands. Its events may still
     * be on their way when a loadUrl is sent: they are not that load's.
     */
    private enum InitialLoad { WAITING, STARTED, OVER }

    /** {@code firstSign} runs at the browser's first load event: it exists then. */
    PageEvents(BrowserListener listener, DialogReply dialogReply, Runnable firstSign) {
        this.listener = listener;
        this.dialogReply = dialogReply;
        this.firstSign = firstSign;
    }

    /** A future for the next load, for {@code url}; an earlier one waiting is aborted. */
    CompletableFuture<LoadResult> expectLoad(String url) {
        CompletableFuture<LoadResult> next = new CompletableFuture<>();
        CompletableFuture<LoadResult> aborted;
        String abortedUrl;
        synchronized (loads) {
            aborted = load;
            abortedUrl = loadUrl;
            if (ended != null) {
                next.completeExceptionally(ended);  // Asked for as the browser went.
                return next;
            }
            load = next;
            loadUrl = url;
            loadStarted = false;
            // Another fragment of the same document loads nothing.
            loadInDocument = !url.equals(address) && withoutFragment(url).equals(withoutFragment(address))
                    && url.contains("#");
        }
        if (aborted != null) {
            aborted.completeExceptionally(
                    new LoadException(ERR_ABORTED, "net::ERR_ABORTED", abortedUrl));
        }
        return next;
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

    /** The browser is gone: what waits fails with {@code why}. */
    void end(RuntimeException why) {
        CompletableFuture<LoadResult> waiting;
        synchronized (loads) {
            if (ended == null) {
                ended = why;
            }
            waiting = load;
            load = null;
        }
        if (waiting != null) {
            waiting.completeExceptionally(why);
        }
        for (String id : evaluations.keySet()) {
            CompletableFuture<String> future = evaluations.remove(id);
            if (future != null) {
                future.completeExceptionally(why);
            }
        }
    }

    private void tell(String what, Runnable call) {
        if (listener == null) {
            return;
        }
        try {
            call.run();
        } catch (RuntimeException e) {
            LOG.log(System.Logger.Level.WARNING, "browser listener failed in " + what, e);
        }
    }

    void onLoadingState(boolean loading, boolean canGoBack, boolean canGoForward) {
        firstSign.run();
        tell("onLoadingStateChange",
                () -> listener.onLoadingStateChange(loading, canGoBack, canGoForward));
    }

    void onLoadStart(int transitionType) {
        firstSign.run();
        synchronized (loads) {
            switch (initialLoad) {
                case WAITING -> initialLoad = InitialLoad.STARTED;
                // A second start: another load took the initial page's place.
                case STARTED -> {
                    initialLoad = InitialLoad.OVER;
                    loadStarted = true;
                }
                case OVER -> loadStarted = true;
            }
        }
        tell("onLoadStart", () -> listener.onLoadStart(transitionType));
    }

    void onLoadEnd(int httpStatusCode) {
        CompletableFuture<LoadResult> done = takeStartedLoad(httpStatusCode);
        tell("onLoadEnd", () -> listener.onLoadEnd(httpStatusCode));
        if (done != null) {
            done.complete(new LoadResult(httpStatusCode));
        }
    }

    void onLoadError(int errorCode, String errorText, String failedUrl) {
        CompletableFuture<LoadResult> failed = errorCode == ERR_ABORTED
                ? takeAbortedLoad(failedUrl) : takeStartedLoad(0);
        tell("onLoadError", () -> listener.onLoadError(errorCode, errorText, failedUrl));
        if (failed != null) {
            failed.completeExceptionally(new LoadException(errorCode, errorText, failedUrl));
        }
    }

    /** A load cancelled by another: the one waiting only if it is the load cancelled. */
    private CompletableFuture<LoadResult> takeAbortedLoad(String failedUrl) {
        synchronized (loads) {
            if (load != null && sameUrl(failedUrl, loadUrl)) {
                CompletableFuture<LoadResult> taken = load;
                load = null;
                return taken;
            }
            initialLoad = InitialLoad.OVER;
            return null;
        }
    }

    private CompletableFuture<LoadResult> takeStartedLoad(int httpStatusCode) {
        synchronized (loads) {
            if (httpStatusCode != 0) {
                lastStatus = httpStatusCode;
            }
            if (initialLoad != InitialLoad.OVER) {
                initialLoad = InitialLoad.OVER;
                return null;
            }
            if (load == null || !loadStarted) {
                return null;
            }
            CompletableFuture<LoadResult> taken = load;
            load = null;
            return taken;
        }
    }

    void onAddress(String url) {
        // A fragment alone loads nothing: the load asked for is there now.
        CompletableFuture<LoadResult> arrived = null;
        int status;
        synchronized (loads) {
            address = url;
            status = lastStatus;
            if (load != null && loadInDocument && url.equals(loadUrl)) {
                arrived = load;
                load = null;
            }
        }
        tell("onAddressChange", () -> listener.onAddressChange(url));
        if (arrived != null) {
            arrived.complete(new LoadResult(status));
        }
    }

    /** Chromium writes "http://host" as "http://host/". */
    private static boolean sameUrl(String reported, String asked) {
        return reported.equals(asked) || reported.equals(asked + "/");
    }

    private static String withoutFragment(String url) {
        int hash = url.indexOf('#');
        return hash < 0 ? url : url.substring(0, hash);
    }

    void onTitle(String title) {
        tell("onTitleChange", () -> listener.onTitleChange(title));
    }

    void onCursor(int cursorType) {
        tell("onCursorChange", () -> listener.onCursorChange(CursorType.of(cursorType)));
    }

    void onConsole(int level, String source, int line, String message) {
        tell("onConsoleMessage", () -> listener.onConsoleMessage(
                new ConsoleMessage(ConsoleMessage.Level.of(level), source, line, message)));
    }

    void onJsDialog(int dialogId, String type, String defaultPromptText, String message) {
        JsDialog dialog = new JsDialog(JsDialog.typeOf(type), message, defaultPromptText,
                (accept, text) -> dialogReply.reply(dialogId, accept, text));
        if (listener == null) {
            dialog.dismiss();
            return;
        }
        try {
            listener.onJsDialog(dialog);
        } catch (RuntimeException e) {
            LOG.log(System.Logger.Level.WARNING, "browser listener failed in onJsDialog", e);
            dialog.dismissUnanswered();
        }
    }

    void onEvalResult(String evalId, boolean ok, String value) {
        CompletableFuture<String> result = evaluations.remove(evalId);
        if (result == null) {
            return;
        }
        if (ok) {
            result.complete(value);
        } else {
            result.completeExceptionally(new CefException(value));
        }
    }
}
