package tiberwick.cef;

import java.util.ArrayDeque;
import java.util.Iterator;
import java.util.concurrent.CompletableFuture;

/**
 * Which load of the main frame its load events belong to, and the futures
 * they complete. CEF names no load in its start and end events, and a load
 * asked for may be preceded by events of loads it replaced: those that had
 * not started yet still either start or end with ERR_ABORTED, and an
 * end before the awaited load's start is another's. A load that fails
 * before its document commits sends no start (CEF's
 * browser_contents_delegate.cc): its error ends it whatever came before.
 * A fragment of the document shown loads nothing: its address ends it.
 *
 * <p>Each method returns what it completed as a task to run once the
 * caller may run other code (never under this object's lock), or null.
 */
final class LoadTracker {
    static final int ERR_ABORTED = -3;

    private record Expected(String url, CompletableFuture<LoadResult> future,
            boolean inDocument) {
    }

    private final CompletableFuture<LoadResult> firstLoad;
    private final ArrayDeque<String> unstarted = new ArrayDeque<>();  // Replaced before they started.
    private Expected pending;
    private boolean started;
    private String address = "";
    private int lastStatus = 200;
    private RuntimeException ended;

    /**
     * The browser loads {@code firstUrl} first, after {@code before} (URLs
     * loaded and replaced before it); {@code firstLoad} is its future.
     */
    LoadTracker(String firstUrl, CompletableFuture<LoadResult> firstLoad, String... before) {
        this.firstLoad = firstLoad;
        unstarted.addAll(java.util.List.of(before));
        pending = new Expected(firstUrl, firstLoad, false);
    }

    CompletableFuture<LoadResult> firstLoad() {
        return firstLoad;
    }

    /** A load of {@code url} asked for, completing {@code future}; the one waiting is aborted. */
    synchronized Runnable expect(String url, CompletableFuture<LoadResult> future) {
        if (ended != null) {
            RuntimeException why = ended;
            return () -> future.completeExceptionally(why);
        }
        Runnable aborted = abortPending();
        // Another fragment of the document shown loads nothing.
        boolean inDocument = url.contains("#") && !url.equals(address)
                && withoutFragment(url).equals(withoutFragment(address));
        pending = new Expected(url, future, inDocument);
        started = false;
        return aborted;
    }

    synchronized void onLoadStart() {
        if (unstarted.poll() == null && pending != null) {
            started = true;
        }
    }

    synchronized Runnable onLoadEnd(int httpStatusCode) {
        if (httpStatusCode != 0) {
            lastStatus = httpStatusCode;
        }
        if (pending == null || !started || pending.inDocument()) {
            return null;
        }
        return finish(pending.future(), new LoadResult(httpStatusCode));
    }

    synchronized Runnable onLoadError(int errorCode, String errorText, String failedUrl) {
        for (Iterator<String> it = unstarted.iterator(); it.hasNext(); ) {
            if (sameUrl(failedUrl, it.next())) {
                it.remove();
                return null;
            }
        }
        if (pending == null) {
            return null;
        }
        // A load cancelled by one nobody asked for here is not ours.
        if (errorCode == ERR_ABORTED && !sameUrl(failedUrl, pending.url())) {
            return null;
        }
        LoadException failed = new LoadException(errorCode, errorText, failedUrl);
        CompletableFuture<LoadResult> future = pending.future();
        pending = null;
        return () -> future.completeExceptionally(failed);
    }

    synchronized Runnable onAddress(String url) {
        address = url;
        if (pending == null || !pending.inDocument() || !url.equals(pending.url())) {
            return null;
        }
        return finish(pending.future(), new LoadResult(lastStatus));
    }

    /** The browser has gone: what waits fails with {@code why}. */
    synchronized Runnable end(RuntimeException why) {
        if (ended == null) {
            ended = why;
        }
        Expected waiting = pending;
        pending = null;
        return () -> {
            if (waiting != null) {
                waiting.future().completeExceptionally(why);
            }
            firstLoad.completeExceptionally(why);
        };
    }

    private Runnable finish(CompletableFuture<LoadResult> future, LoadResult result) {
        pending = null;
        return () -> future.complete(result);
    }

    private Runnable abortPending() {
        Expected replaced = pending;
        if (replaced == null) {
            return null;
        }
        if (!started && !replaced.inDocument()) {
            unstarted.add(replaced.url());
        }
        return () -> replaced.future().completeExceptionally(
                new LoadException(ERR_ABORTED, "ERR_ABORTED", replaced.url()));
    }

    /** Chromium writes "http://host" as "http://host/". */
    static boolean sameUrl(String reported, String asked) {
        return reported.equals(asked) || reported.equals(asked + "/");
    }

    private static String withoutFragment(String url) {
        int hash = url.indexOf('#');
        return hash < 0 ? url : url.substring(0, hash);
    }
}
