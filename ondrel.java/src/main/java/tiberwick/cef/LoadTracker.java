package tiberwick.cef;

import java.nio.charset.StandardCharsets;
import java.util.ArrayDeque;
import java.util.Iterator;
import java.util.Locale;
import java.util.Map;
import java.util.concurrent.CompletableFuture;

/**
 * Which load of the main frame its load events belong to, and the futures
 * they complete. CEF names no load in its events: a load asked for may be
 * preceded by events of loads it replaced, each of which either starts or
 * fails with ERR_ABORTED before the awaited load's events, or, replaced
 * before it began, tells nothing. CEF tells a load by the navigation's own
 * URL, canonical and after its redirects, so URLs only pick: an event that
 * names a replaced load is that load's, one that names the awaited load is
 * its, and one that names neither goes by order. A start is told by the
 * address that follows it. A page the browser was created on always tells
 * one or the other, since CEF begins its load as it creates the browser
 * (alloy_browser_host_impl.cc): its start is its own even where the awaited
 * load has its URL. A load that fails before its document commits
 * sends no start (CEF's browser_contents_delegate.cc): its error ends it
 * whatever came before. Chrome's error page, which then commits in its
 * place, tells the end of its own load (status 0) and no start: an end
 * counts only after a start of the awaited load, so it completes nothing,
 * not even a load asked for as the error was heard. A fragment of the
 * document shown loads nothing: its address ends it.
 *
 * <p>URLs cannot tell everything: a load replaced after it began may commit
 * and end before CEF is asked for the next one, told at a URL of its
 * redirects or spelt as Chromium writes it (a non-ASCII character escaped),
 * which names neither. So the natives tell, in order with the events, when
 * CEF is asked for each load ({@link #onAsked}): whatever comes before is of
 * earlier loads, and only what comes after is matched as above. After it a
 * replaced load may still commit (one its renderer was already told to
 * commit), which its URL, escaped as Chromium escapes it, tells apart.
 *
 * <p>Each method returns what it completed as a task to run once the
 * caller may run other code (never under this object's lock), or null.
 */
final class LoadTracker {
    static final int ERR_ABORTED = -3;

    /** The schemes whose URLs have hosts, and their default ports. */
    private static final Map<String, String> DEFAULT_PORTS = Map.of(
            "http", "80", "https", "443", "ws", "80", "wss", "443", "ftp", "21");

    /** The load the browser opens with, asked for under this id once it is set up. */
    static final String FIRST_LOAD_ID = "l0";

    private record Expected(String loadId, String url, CompletableFuture<LoadResult> future,
            boolean inDocument) {
    }

    /** A load replaced before it started; {@code begun} for a page the browser was created on. */
    private record Replaced(String url, boolean begun) {
    }

    private final CompletableFuture<LoadResult> firstLoad;
    private final ArrayDeque<Replaced> unstarted = new ArrayDeque<>();  // In the order asked.
    private Expected pending;
    private boolean asked;  // CEF was asked for the awaited load: what follows may be its.
    private boolean started;
    private Replaced startTakenBy;  // The replaced load a start was taken for, until its address.
    private String address = "";
    private int lastStatus = 200;
    private boolean stopped;  // Since the awaited load was asked for.
    private RuntimeException ended;

    /**
     * The browser loads {@code firstUrl} first, after {@code before} (URLs
     * loaded and replaced before it); {@code firstLoad} is its future.
     * Without {@code before} CEF began it as it created the browser; else
     * it is asked for as {@link #FIRST_LOAD_ID}.
     */
    LoadTracker(String firstUrl, CompletableFuture<LoadResult> firstLoad, String... before) {
        this.firstLoad = firstLoad;
        for (String url : before) {
            unstarted.add(new Replaced(url, true));
        }
        pending = new Expected(FIRST_LOAD_ID, firstUrl, firstLoad, false);
        asked = before.length == 0;
    }

    CompletableFuture<LoadResult> firstLoad() {
        return firstLoad;
    }

    /**
     * A load of {@code url} wanted, completing {@code future}, which CEF is
     * asked for as {@code loadId}; the one waiting is aborted.
     */
    synchronized Runnable expect(String loadId, String url, CompletableFuture<LoadResult> future) {
        if (ended != null) {
            RuntimeException why = ended;
            return () -> future.completeExceptionally(why);
        }
        Runnable aborted = abortPending();
        // Another fragment of the document shown loads nothing.
        boolean inDocument = url.contains("#") && !sameUrl(address, url)
                && withoutFragment(canonical(url)).equals(withoutFragment(address));
        pending = new Expected(loadId, url, future, inDocument);
        asked = false;
        started = false;
        stopped = false;
        return aborted;
    }

    /** CEF is asked now for load {@code loadId}: the events after this may be its. */
    synchronized void onAsked(String loadId) {
        if (pending != null && pending.loadId().equals(loadId)) {
            asked = true;
        }
    }

    /** Whether the events told now are of loads before the one awaited. */
    private boolean beforeAwaited() {
        return pending != null && !asked;
    }

    /** The program stopped loading: an ERR_ABORTED now is the awaited load's. */
    synchronized void onStop() {
        stopped = true;
    }

    synchronized void onLoadStart() {
        startTakenBy = unstarted.poll();
        if (startTakenBy == null && pending != null && asked) {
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
        boolean names = pending != null && sameUrl(failedUrl, pending.url());
        boolean replacedAbort = errorCode == ERR_ABORTED && !stopped;
        if ((replacedAbort || beforeAwaited()) && startTakenBy != null
                && sameUrl(failedUrl, startTakenBy.url())) {
            startTakenBy = null;  // The replaced load that started ends here.
            return null;
        }
        if (beforeAwaited()) {
            // An earlier load's end, by its URL or else in the order asked.
            if (!removeNamed(failedUrl)) {
                unstarted.poll();
            }
            return null;
        }
        if (!unstarted.isEmpty()) {
            // A replaced load of the awaited one's URL is replaced by it: the
            // abort is the replaced one's.
            if ((!names || replacedAbort) && removeNamed(failedUrl)) {
                return null;
            }
            if (!names && replacedAbort) {
                unstarted.poll();  // A replaced load, told where its redirects led.
                return null;
            }
        }
        // Those before it that told nothing never began.
        unstarted.clear();
        if (pending == null) {
            return null;
        }
        // A navigation the page began itself, cancelled by the one awaited,
        // fails with ERR_ABORTED too: that is not the awaited load's end.
        boolean ours = errorCode != ERR_ABORTED || stopped || names
                || (started && sameUrl(failedUrl, address));
        if (!ours) {
            return null;
        }
        LoadException failed = new LoadException(errorCode, errorText, failedUrl);
        CompletableFuture<LoadResult> future = pending.future();
        pending = null;
        return () -> future.completeExceptionally(failed);
    }

    synchronized Runnable onAddress(String url) {
        address = url;
        Replaced takenBy = startTakenBy;
        startTakenBy = null;
        if (beforeAwaited()) {
            return null;  // The start was an earlier load's.
        }
        if (takenBy != null && pending != null && (!sameUrl(url, takenBy.url())
                || (!takenBy.begun() && sameUrl(url, pending.url())))) {
            // The start was the awaited load's: those before it never began.
            unstarted.clear();
            started = true;
        }
        // Loading within the document shown starts nothing: its address ends it.
        if (pending == null || started || !url.contains("#") || !sameUrl(url, pending.url())) {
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
            unstarted.add(new Replaced(replaced.url(), false));
        }
        return () -> replaced.future().completeExceptionally(
                new LoadException(ERR_ABORTED, "ERR_ABORTED", replaced.url()));
    }

    /** Whether CEF's {@code reported} URL is {@code asked} as Chromium writes it. */
    static boolean sameUrl(String reported, String asked) {
        return reported.equals(asked) || reported.equals(canonical(asked));
    }

    /**
     * {@code url} as Chromium writes a URL it was given, in the main: the
     * scheme in lower case and, for the schemes with hosts, the host in
     * lower case, no default port and "/" for an empty path; control and
     * non-ASCII characters outside the host escaped as UTF-8, tabs and line
     * breaks dropped.
     */
    static String canonical(String url) {
        int colon = url.indexOf(':');
        if (colon <= 0) {
            return url;
        }
        String scheme = url.substring(0, colon).toLowerCase(Locale.ROOT);
        String defaultPort = DEFAULT_PORTS.get(scheme);
        if (defaultPort == null || !url.startsWith("//", colon + 1)) {
            return scheme + escaped(url.substring(colon));
        }
        int hostStart = colon + 3;
        int hostEnd = hostStart;
        while (hostEnd < url.length() && "/?#".indexOf(url.charAt(hostEnd)) < 0) {
            hostEnd++;
        }
        String authority = url.substring(hostStart, hostEnd);
        int at = authority.lastIndexOf('@');
        String host = authority.substring(at + 1).toLowerCase(Locale.ROOT);
        if (host.endsWith(":" + defaultPort)) {
            host = host.substring(0, host.length() - defaultPort.length() - 1);
        }
        String rest = url.substring(hostEnd);
        if (!rest.startsWith("/")) {
            rest = "/" + rest;
        }
        return scheme + "://" + authority.substring(0, at + 1) + host + escaped(rest);
    }

    /**
     * {@code part} with its control and non-ASCII characters escaped as
     * UTF-8, as Chromium (GURL) writes every part of a URL but its host.
     */
    private static String escaped(String part) {
        StringBuilder out = null;
        for (int i = 0; i < part.length(); i++) {
            char c = part.charAt(i);
            if (c >= 0x20 && c < 0x7F) {
                if (out != null) {
                    out.append(c);
                }
                continue;
            }
            if (out == null) {
                out = new StringBuilder(part.length() + 16).append(part, 0, i);
            }
            if (c == '\t' || c == '\n' || c == '\r') {
                continue;  // Dropped wherever they stand.
            }
            int end = Character.isHighSurrogate(c) && i + 1 < part.length()
                    && Character.isLowSurrogate(part.charAt(i + 1)) ? i + 2 : i + 1;
            for (byte b : part.substring(i, end).getBytes(StandardCharsets.UTF_8)) {
                out.append('%').append(HEX[(b >> 4) & 0xF]).append(HEX[b & 0xF]);
            }
            i = end - 1;
        }
        return out == null ? part : out.toString();
    }

    private static final char[] HEX = "0123456789ABCDEF".toCharArray();

    /** Drops the replaced load that {@code failedUrl} names, if one does. */
    private boolean removeNamed(String failedUrl) {
        for (Iterator<Replaced> it = unstarted.iterator(); it.hasNext(); ) {
            if (sameUrl(failedUrl, it.next().url())) {
                it.remove();
                return true;
            }
        }
        return false;
    }

    private static String withoutFragment(String url) {
        int hash = url.indexOf('#');
        return hash < 0 ? url : url.substring(0, hash);
    }
}
