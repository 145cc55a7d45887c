package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.List;
import java.util.concurrent.CompletableFuture;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/**
 * Load events as a real CEF sends them: the URL of an error is the
 * navigation's own, canonical and after its redirects, not the one asked.
 */
class LoadTrackerTest {
    private static final int ERR_NAME_NOT_RESOLVED = -105;

    private final CompletableFuture<LoadResult> first = new CompletableFuture<>();
    private final LoadTracker loads = new LoadTracker("about:blank", first);

    @BeforeEach
    void firstPageLoaded() {
        loaded("about:blank");
        assertTrue(first.isDone() && !first.isCompletedExceptionally());
    }

    private int nextLoad = 1;

    /** A load asked for, which CEF is asked for at once. */
    private CompletableFuture<LoadResult> expect(String url) {
        return expect(loads, url);
    }

    private CompletableFuture<LoadResult> expect(LoadTracker tracker, String url) {
        String loadId = "l" + nextLoad++;
        CompletableFuture<LoadResult> future = new CompletableFuture<>();
        run(tracker.expect(loadId, url, future));
        tracker.onAsked(loadId);
        return future;
    }

    private static void run(Runnable task) {
        if (task != null) {
            task.run();
        }
    }

    private void aborted(String url) {
        run(loads.onLoadError(LoadTracker.ERR_ABORTED, "ERR_ABORTED", url));
    }

    private void loaded(String url) {
        loaded(loads, url);
    }

    private static void loaded(LoadTracker tracker, String url) {
        tracker.onLoadStart();
        run(tracker.onAddress(url));
        run(tracker.onLoadEnd(200));
    }

    @Test
    void aLoadReplacedAfterARedirectLeavesTheNextOneToEnd() {
        expect("http://localhost:8765/redirect");
        CompletableFuture<LoadResult> next = expect("data:text/html,B");
        aborted("http://localhost:8765/slow");  // Where the redirect had led.
        loaded("data:text/html,B");
        assertEquals(200, next.join().httpStatusCode());
    }

    @Test
    void aLoadReplacedWhileItsUrlWasWrittenOtherwiseLeavesTheNextOneToEnd() {
        expect("HTTP://LOCALHOST:8765");
        CompletableFuture<LoadResult> next = expect("data:text/html,B");
        aborted("http://localhost:8765/");
        loaded("data:text/html,B");
        assertTrue(next.isDone() && !next.isCompletedExceptionally());
    }

    @Test
    void replacedLoadsEndInTheOrderAskedWhateverTheirUrls() {
        CompletableFuture<LoadResult> a = expect("http://a.test/");
        CompletableFuture<LoadResult> b = expect("http://b.test/");
        CompletableFuture<LoadResult> c = expect("http://c.test/");
        assertTrue(a.isCompletedExceptionally() && b.isCompletedExceptionally());
        loads.onLoadStart();  // a had committed before it was replaced.
        run(loads.onLoadEnd(200));
        aborted("http://b.test/elsewhere");
        assertFalse(c.isDone());
        loaded("http://c.test/");
        assertEquals(200, c.join().httpStatusCode());
    }

    @Test
    void aReplacedLoadIsToldByItsUrlAsChromiumWritesItNotByItsPlace() {
        expect("http://a.test/");
        expect("HTTP://B.TEST");
        CompletableFuture<LoadResult> c = expect("http://c.test/");
        aborted("http://b.test/");
        loads.onLoadStart();  // a had begun: it commits, and ends.
        run(loads.onAddress("http://a.test/"));
        run(loads.onLoadEnd(200));
        assertFalse(c.isDone());
        loaded("http://c.test/");
        assertEquals(200, c.join().httpStatusCode());
    }

    /** Loads replaced before they began tell nothing at all. */
    @Test
    void aLoadAfterOnesThatToldNothingEndsWhereverItsRedirectsLed() {
        expect("http://a.test/");
        CompletableFuture<LoadResult> b = expect("http://b.test/");
        loaded("https://b.test/home");
        assertEquals(200, b.join().httpStatusCode());

        expect("http://a.test/");
        CompletableFuture<LoadResult> again = expect("http://a.test/");
        loaded("http://a.test/");
        assertEquals(200, again.join().httpStatusCode());

        expect("http://a.test/");
        CompletableFuture<LoadResult> stopped = expect("http://b.test/");
        loads.onStop();
        aborted("http://b.test/");
        assertTrue(stopped.isCompletedExceptionally());
    }

    /** A 204 answer or a download ends a navigation with ERR_ABORTED. */
    @Test
    void anAbortNamingTheLoadAsChromiumWritesItEndsIt() {
        CompletableFuture<LoadResult> load = expect("http://h.test:80/nothing");
        aborted("http://h.test/nothing");
        assertTrue(load.isCompletedExceptionally());
    }

    @Test
    void aFragmentOfTheDocumentShownEndsWithItsAddress() {
        loaded("http://p.test/");
        CompletableFuture<LoadResult> fragment = expect("HTTP://p.test#x");
        run(loads.onAddress("http://p.test/#x"));
        assertEquals(200, fragment.join().httpStatusCode());
        // Asked before the page it is a fragment of had committed: the page
        // loads, then the fragment loads nothing but its address.
        expect("http://q.test/");
        CompletableFuture<LoadResult> within = expect("http://q.test/#z");
        loaded("http://q.test/");
        assertFalse(within.isDone());
        run(loads.onAddress("http://q.test/#z"));
        assertEquals(200, within.join().httpStatusCode());
    }

    @Test
    void stoppingAfterARedirectFailsTheLoad() {
        CompletableFuture<LoadResult> load = expect("http://localhost:8765/redirect");
        loads.onStop();
        aborted("http://localhost:8765/slow");
        assertTrue(load.isCompletedExceptionally());
    }

    @Test
    void aNavigationOfThePageCancelledByTheLoadIsNotItsEnd() {
        CompletableFuture<LoadResult> load = expect("http://b.test/");
        aborted("http://page-went-here.test/");
        assertFalse(load.isDone());
        loaded("http://b.test/");
        assertEquals(200, load.join().httpStatusCode());
    }

    @Test
    void anyOtherErrorEndsTheLoadWhateverItsUrl() {
        CompletableFuture<LoadResult> load = expect("http://localhost:8765/redirect");
        run(loads.onLoadError(ERR_NAME_NOT_RESOLVED, "ERR_NAME_NOT_RESOLVED", "http://gone.test/"));
        assertTrue(load.isCompletedExceptionally());
    }

    /**
     * The error page that commits after the error ends its own load, with
     * status 0: before the next load is asked for, or after, while it has
     * not started.
     */
    @Test
    void theErrorPagesEndCompletesNoLoad() {
        for (boolean askedFirst : new boolean[] {false, true}) {
            CompletableFuture<LoadResult> failing = expect("http://127.0.0.1:9/");
            run(loads.onLoadError(-102, "ERR_CONNECTION_REFUSED", "http://127.0.0.1:9/"));
            assertTrue(failing.isCompletedExceptionally());
            CompletableFuture<LoadResult> next = askedFirst ? expect("data:text/html,B") : null;
            assertNull(loads.onLoadEnd(0));
            if (next == null) {
                next = expect("data:text/html,B");
            }
            assertFalse(next.isDone());
            loaded("data:text/html,B");
            assertEquals(200, next.join().httpStatusCode());
        }
    }

    /** A browser opened on about:blank and sent elsewhere at once, as programs do. */
    @Test
    void aFirstPageReplacedBeforeItBeganTellsNothingAndTheNextLoadStillEnds() {
        CompletableFuture<LoadResult> firstOfTwo = new CompletableFuture<>();
        LoadTracker opened = new LoadTracker("about:blank", firstOfTwo);
        CompletableFuture<LoadResult> loaded = expect(opened, "data:text/html,B");
        opened.onLoadStart();
        run(opened.onAddress("data:text/html,B"));
        run(opened.onLoadEnd(200));
        assertEquals(200, loaded.join().httpStatusCode());
        assertTrue(firstOfTwo.isCompletedExceptionally());

        LoadTracker failing = new LoadTracker("about:blank", new CompletableFuture<>());
        CompletableFuture<LoadResult> failed = expect(failing, "http://nowhere.invalid/");
        run(failing.onLoadError(ERR_NAME_NOT_RESOLVED, "ERR_NAME_NOT_RESOLVED",
                "http://nowhere.invalid/"));
        assertTrue(failed.isCompletedExceptionally());
    }

    /**
     * Opened blank, set up, then sent to about:blank again: the first blank
     * load is replaced before its commit, or commits and ends first, or
     * commits and is replaced while it loads, each before or after CEF is
     * asked for the second. Only the last end is the awaited load's.
     */
    @Test
    void aReplacedLoadOfTheSameUrlIsNotTheAwaitedOnesEnd() {
        String[][] table = {
            {"start", "asked", "abort", "start", "address", "end"},
            {"start", "address", "end", "asked", "start", "address", "end"},
            {"start", "address", "asked", "start", "address", "end"},
            {"asked", "start", "abort", "start", "address", "end"},
            {"asked", "start", "address", "end", "start", "address", "end"},
            {"asked", "start", "address", "start", "address", "end"},
        };
        for (String[] events : table) {
            String name = String.join(", ", events);
            CompletableFuture<LoadResult> blank = new CompletableFuture<>();
            LoadTracker opened = new LoadTracker("about:blank", blank, "about:blank");
            for (int i = 0; i < events.length; i++) {
                assertFalse(blank.isDone(), name + ", before event " + i);
                switch (events[i]) {
                    case "start" -> opened.onLoadStart();
                    case "address" -> run(opened.onAddress("about:blank"));
                    case "end" -> run(opened.onLoadEnd(200));
                    case "asked" -> opened.onAsked(LoadTracker.FIRST_LOAD_ID);
                    default -> assertNull(
                            opened.onLoadError(LoadTracker.ERR_ABORTED, "ERR_ABORTED", "about:blank"));
                }
            }
            assertEquals(200, blank.join().httpStatusCode(), name);
            // What comes next is the next load's.
            CompletableFuture<LoadResult> next = expect(opened, "data:text/html,B");
            opened.onLoadStart();
            run(opened.onAddress("data:text/html,B"));
            assertFalse(next.isDone(), name);
            run(opened.onLoadEnd(200));
            assertEquals(200, next.join().httpStatusCode(), name);
        }
    }

    /**
     * A load asked for while the first page loads may reach CEF only once
     * that page has loaded, or failed: what the page told before CEF was
     * asked for the next is its own, whatever its URL (a redirect's, or one
     * Chromium writes otherwise, with its non-ASCII characters escaped).
     */
    @Test
    void whatIsToldBeforeCefIsAskedForTheLoadIsNotItsOwn() {
        String asked = "data:text/html,<title>premi\u00e8re</title>";
        for (String told : List.of("data:text/html,<title>premi%C3%A8re</title>",
                "https://elsewhere.test/", asked)) {
            CompletableFuture<LoadResult> first = new CompletableFuture<>();
            LoadTracker opened = new LoadTracker(asked, first);
            CompletableFuture<LoadResult> second = new CompletableFuture<>();
            run(opened.expect("l1", "data:text/html,B", second));
            opened.onLoadStart();
            run(opened.onAddress(told));
            run(opened.onLoadEnd(200));
            opened.onAsked("l0");  // Another load's word changes nothing.
            assertFalse(second.isDone(), told);
            opened.onAsked("l1");
            opened.onLoadStart();
            run(opened.onAddress("data:text/html,B"));
            assertFalse(second.isDone(), told);
            run(opened.onLoadEnd(200));
            assertEquals(200, second.join().httpStatusCode(), told);
        }
        // After CEF was asked, a replaced load that still commits is told
        // by its URL as Chromium escapes it.
        CompletableFuture<LoadResult> late = new CompletableFuture<>();
        LoadTracker committing = new LoadTracker(asked, late);
        CompletableFuture<LoadResult> awaited = new CompletableFuture<>();
        run(committing.expect("l1", "data:text/html,B", awaited));
        committing.onAsked("l1");
        loaded(committing, "data:text/html,<title>premi%C3%A8re</title>");
        assertFalse(awaited.isDone());
        loaded(committing, "data:text/html,B");
        assertEquals(200, awaited.join().httpStatusCode());

        CompletableFuture<LoadResult> failing = new CompletableFuture<>();
        LoadTracker opened = new LoadTracker("http://nowhere.invalid/", failing);
        CompletableFuture<LoadResult> next = new CompletableFuture<>();
        run(opened.expect("l1", "data:text/html,B", next));
        run(opened.onLoadError(ERR_NAME_NOT_RESOLVED, "ERR_NAME_NOT_RESOLVED", "http://gone.test/"));
        assertNull(opened.onLoadEnd(0));  // Its error page.
        opened.onAsked("l1");
        assertFalse(next.isDone());
        loaded(opened, "data:text/html,B");
        assertEquals(200, next.join().httpStatusCode());
    }

    @Test
    void urlsAreComparedAsChromiumWritesThem() {
        String[][] table = {
            {"HTTP://LOCALHOST:8765", "http://localhost:8765/"},
            {"http://Example.COM?q=A", "http://example.com/?q=A"},
            {"https://User@Host.test/Path", "https://User@host.test/Path"},
            {"DATA:text/html,X", "data:text/html,X"},
            {"https://Host.test:443/a", "https://host.test/a"},
            {"http://host.test:8080", "http://host.test:8080/"},
            {"custom://Host", "custom://Host"},
            {"about:blank", "about:blank"},
            {"data:text/html,<b>premi\u00e8re \ud83d\ude00</b>",
                "data:text/html,<b>premi%C3%A8re %F0%9F%98%80</b>"},
            {"https://Host.test/caf\u00e9?q=\u00e9\u0001\t#\u00e9",
                "https://host.test/caf%C3%A9?q=%C3%A9%01#%C3%A9"},
        };
        for (String[] row : table) {
            assertEquals(row[1], LoadTracker.canonical(row[0]), row[0]);
            assertTrue(LoadTracker.sameUrl(row[1], row[0]), row[0]);
        }
    }
}
