package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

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

    private CompletableFuture<LoadResult> expect(String url) {
        CompletableFuture<LoadResult> future = new CompletableFuture<>();
        run(loads.expect(url, future));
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
        loads.onLoadStart();
        run(loads.onAddress(url));
        run(loads.onLoadEnd(200));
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

    /** A browser opened on about:blank and sent elsewhere at once, as programs do. */
    @Test
    void aFirstPageReplacedBeforeItBeganTellsNothingAndTheNextLoadStillEnds() {
        CompletableFuture<LoadResult> firstOfTwo = new CompletableFuture<>();
        LoadTracker opened = new LoadTracker("about:blank", firstOfTwo);
        CompletableFuture<LoadResult> loaded = new CompletableFuture<>();
        run(opened.expect("data:text/html,B", loaded));
        opened.onLoadStart();
        run(opened.onAddress("data:text/html,B"));
        run(opened.onLoadEnd(200));
        assertEquals(200, loaded.join().httpStatusCode());
        assertTrue(firstOfTwo.isCompletedExceptionally());

        LoadTracker failing = new LoadTracker("about:blank", new CompletableFuture<>());
        CompletableFuture<LoadResult> failed = new CompletableFuture<>();
        run(failing.expect("http://nowhere.invalid/", failed));
        run(failing.onLoadError(ERR_NAME_NOT_RESOLVED, "ERR_NAME_NOT_RESOLVED",
                "http://nowhere.invalid/"));
        assertTrue(failed.isCompletedExceptionally());
    }

    @Test
    void urlsAreComparedAsChromiumWritesThem() {
        String[][] table = {
            {"HTTP://LOCALHOST:8765", "http://localhost:8765/"},
            {"http://Example.COM?q=A", "http://example.com/?q=A"},
            {"https://User@Host.test/Path", "https://User@host.test/Path"},
            {"DATA:text/html,X", "data:text/html,X"},
            {"about:blank", "about:blank"},
        };
        for (String[] row : table) {
            assertEquals(row[1], LoadTracker.canonical(row[0]), row[0]);
            assertTrue(LoadTracker.sameUrl(row[1], row[0]), row[0]);
        }
    }
}
