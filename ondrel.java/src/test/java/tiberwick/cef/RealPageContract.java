package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.ref.WeakReference;
import java.net.InetAddress;
import java.nio.ByteBuffer;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;

/**
 * What browsers on real pages do, whichever way the runtime runs: their
 * lists, the order of calls, listeners that fail or wait, and that a closed
 * browser leaves nothing behind.
 */
abstract class RealPageContract extends PageFunctionsContract {
    static final int WHITE = 0xFFFFFFFF;
    static final int RED = 0x0000FFFF;  // B, G, R, A

    /**
     * A browser whose frames go to {@code listener}, and its page's events
     * and dialogs too when it takes them.
     */
    Browser open(String url, View view, FrameListener listener) {
        BrowserBuilder builder = runtime().newBrowser(url).view(view).frames(listener);
        if (listener instanceof BrowserListener events) {
            builder.listener(events);
        }
        if (listener instanceof JsDialogHandler dialogs) {
            builder.dialogs(dialogs);
        }
        return builder.open();
    }

    /** The process that holds the browsers' memory: the host, or this JVM. */
    abstract ProcessHandle nativeProcess();

    /**
     * A red page with a select of four options at (10, 10), 120 x 24, whose
     * list's rows are 23 high from y 35. Choosing titles the page with the
     * option.
     */
    static final String SELECT_PAGE = "data:text/html,<body style=\"margin:0;background:#ff0000\">"
            + "<select id=s style=\"position:absolute;left:10px;top:10px;width:120px;height:24px;"
            + "font:16px sans-serif\"><option>One</option><option>Two</option><option>Three</option>"
            + "<option>Four</option></select><script>s.onchange = () => document.title = s.value;"
            + "</script></body>";

    static <T> T await(CompletableFuture<T> future) throws Exception {
        return future.get(20, TimeUnit.SECONDS);
    }

    @Test
    void aSelectsListOpensOverThePageAndTakesTheChoice() throws Exception {
        RecordingListener listener = new RecordingListener();
        try (Browser browser = open(SELECT_PAGE, new SizedView(320, 200),
                listener)) {
            await(browser.firstLoad());
            listener.next(f -> f.pixel(120, 70) == RED);
            browser.click(40, 22, false, 1);
            browser.click(40, 22, true, 1);
            listener.next(f -> f.pixel(120, 70) == WHITE);  // The list's second row.
            browser.click(60, 92, false, 1);
            browser.click(60, 92, true, 1);
            listener.await("title Three");
            listener.next(f -> f.pixel(120, 70) == RED);  // The list is gone.
            assertEquals("\"Three\"", await(browser.evaluate("s.value")));
        }
    }

    /** A page that paints a new colour at every animation frame. */
    static final String ANIMATED_PAGE = "data:text/html,<body style=\"margin:0\"><script>let n=0;"
            + "(function f(){document.body.style.background='rgb('+(n++%25256)+',0,0)';"
            + "requestAnimationFrame(f)})()</script></body>";

    /**
     * Over one second by the page's own animation frames: how many it had a
     * second, and how many frames a second reached the listener meanwhile.
     */
    private static double[] rates(Browser browser, java.util.concurrent.atomic.AtomicInteger frames)
            throws Exception {
        int before = frames.get();
        long start = System.nanoTime();
        double animation = Double.parseDouble(await(browser.evaluate("new Promise(r => {"
                + "let n = -1, first; const f = t => { if (n < 0) first = t; n++;"
                + " if (t - first >= 1000) r(n * 1000 / (t - first)); else requestAnimationFrame(f); };"
                + " requestAnimationFrame(f); })")));
        double seconds = (System.nanoTime() - start) / 1e9;
        return new double[] {animation, (frames.get() - before) / seconds};
    }

    @Test
    void aPageRendersAtTheBrowsersFrameRateThirtyByDefault() throws Exception {
        java.util.concurrent.atomic.AtomicInteger frames = new java.util.concurrent.atomic.AtomicInteger();
        try (Browser browser = open(ANIMATED_PAGE, new SizedView(64, 64),
                (pixels, width, height) -> frames.incrementAndGet())) {
            await(browser.firstLoad());
            // A loaded machine renders fewer frames, never more: the upper
            // bounds are the rate's; the lower ones only say it animates.
            record Case(int fps, double fewest) { }
            for (Case c : List.of(new Case(30, 10), new Case(10, 4), new Case(60, 15))) {
                if (c.fps() != 30) {
                    browser.setFrameRate(c.fps());
                }
                double[] rates = rates(browser, frames);
                String at = "at " + c.fps() + " fps: " + rates[0] + " animation frames/s, "
                        + rates[1] + " frames/s";
                assertTrue(rates[0] <= c.fps() * 1.1 + 1 && rates[0] >= c.fewest(), at);
                assertTrue(rates[1] <= c.fps() * 1.1 + 2 && rates[1] >= c.fewest() / 2, at);
            }
        }
    }

    @Test
    void callsTakeEffectInTheOrderTheyWereMade() throws Exception {
        RecordingListener listener = new RecordingListener();
        try (Browser browser = open("data:text/html,<input id=t>",
                new SizedView(320, 200), listener)) {
            await(browser.firstLoad());
            for (int round = 0; round < 5; round++) {
                browser.executeJavaScript("t.value = ''; t.focus()");
                browser.insertText("Ab");
                browser.key(KeyEventType.DOWN, 'C', '\0', Modifiers.NONE);
                browser.key(KeyEventType.CHAR, 'C', 'c', Modifiers.NONE);
                browser.key(KeyEventType.UP, 'C', '\0', Modifiers.NONE);
                assertEquals("\"Abc\"", await(browser.evaluate("t.value")), "round " + round);
            }
        }
    }

    @Test
    void aListenerThatThrowsEvenAnErrorStopsNothing() throws Exception {
        RecordingListener listener = new RecordingListener() {
            @Override
            public void onLoadEnd(int httpStatusCode) {
                throw new AssertionError("a listener's own fault");
            }

            @Override
            public void onFrame(ByteBuffer pixels, int width, int height) {
                super.onFrame(pixels, width, height);
                throw new OutOfMemoryError("a frame listener's own fault");
            }
        };
        try (Browser browser = open("about:blank", new SizedView(64, 64),
                listener)) {
            assertEquals(200, await(browser.loadUrl("data:text/html,<title>x</title>"))
                    .httpStatusCode());
            listener.await("title x");
            await(browser.repaint());
            assertEquals("2", await(browser.evaluate("1 + 1")));
        }
    }

    @Test
    void waitingWhereTheResultCouldNeverComeFailsAtOnce() throws Exception {
        CompletableFuture<Throwable> fromListener = new CompletableFuture<>();
        CompletableFuture<Throwable> fromFrame = new CompletableFuture<>();
        CompletableFuture<Browser> opened = new CompletableFuture<>();
        class Waiting extends FrameQueue implements BrowserListener {
            @Override
            public void onFrame(ByteBuffer pixels, int width, int height) {
                super.onFrame(pixels, width, height);
                if (opened.isDone() && !fromFrame.isDone()) {
                    fromFrame.complete(failureOf(() -> opened.join().evaluate("1").get()));
                }
            }

            @Override
            public void onTitleChange(String title) {
                if (opened.isDone() && !fromListener.isDone()) {
                    fromListener.complete(failureOf(() -> opened.join().evaluate("1").join()));
                }
            }
        }
        try (Browser browser = open("about:blank", new SizedView(64, 64),
                new Waiting())) {
            opened.complete(browser);
            await(browser.loadUrl("data:text/html,<title>wait</title>"));
            await(browser.repaint());
            for (Throwable failure : List.of(await(fromListener), await(fromFrame))) {
                assertTrue(failure instanceof IllegalStateException, String.valueOf(failure));
                assertTrue(failure.getMessage().startsWith("waiting here would never end"),
                        failure.getMessage());
            }
        }
    }

    private static Throwable failureOf(java.util.concurrent.Callable<?> call) {
        try {
            call.call();
            return null;
        } catch (Throwable t) {
            return t;
        }
    }

    @Test
    void oneBrowsersSlowListenerHoldsUpNoOther() throws Exception {
        CountDownLatch release = new CountDownLatch(1);
        CountDownLatch stuck = new CountDownLatch(1);
        BrowserListener slow = new BrowserListener() {
            @Override
            public void onTitleChange(String title) {
                stuck.countDown();
                try {
                    release.await(60, TimeUnit.SECONDS);
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                }
            }
        };
        class Slow extends FrameQueue implements BrowserListener {
            @Override
            public void onTitleChange(String title) {
                slow.onTitleChange(title);
            }
        }
        try (Browser stuckBrowser = open("data:text/html,<title>slow</title>",
                new SizedView(64, 64), new Slow());
                Browser other = open("about:blank", new SizedView(64, 64),
                        new RecordingListener())) {
            assertTrue(stuck.await(20, TimeUnit.SECONDS));
            assertEquals(200, await(other.loadUrl("data:text/html,<title>t</title>"))
                    .httpStatusCode());
            assertEquals("3", await(other.evaluate("1 + 2")));
        } finally {
            release.countDown();
        }
    }

    @Test
    void aDialogThePageClosesTellsItsDialogAndTakesNoAnswer() throws Exception {
        CompletableFuture<JsDialog> opened = new CompletableFuture<>();
        CompletableFuture<Void> closed = new CompletableFuture<>();
        RecordingListener listener = new RecordingListener();
        listener.dialogs = dialog -> {
            dialog.whenClosedByPage(() -> closed.complete(null));
            opened.complete(dialog);  // Not answered.
        };
        try (Browser browser = open("about:blank", new SizedView(64, 64),
                listener)) {
            await(browser.loadUrl("data:text/html,<title>asking</title>"));
            browser.executeJavaScript("confirm('sure?')");
            JsDialog dialog = await(opened);
            await(browser.loadUrl("data:text/html,<title>elsewhere</title>"));
            await(closed);
            assertTrue(dialog.closedByPage());
            dialog.accept();  // The page no longer waits: nothing happens.
            assertEquals("\"elsewhere\"", await(browser.evaluate("document.title")));
        }
    }

    @Test
    void theFirstPageHasAFutureOfItsOwn() throws Exception {
        try (Browser browser = open("data:text/html,<p>first",
                new SizedView(64, 64), new FrameQueue())) {
            assertEquals(200, await(browser.firstLoad()).httpStatusCode());
        }
        // Another load taking its place first aborts it.
        try (Browser browser = open("data:text/html,<p>first",
                new SizedView(64, 64), new FrameQueue())) {
            CompletableFuture<LoadResult> second = browser.loadUrl("data:text/html,<p>second");
            ExecutionException aborted = assertThrows(ExecutionException.class,
                    () -> await(browser.firstLoad()));
            assertEquals(LoadTracker.ERR_ABORTED, ((LoadException) aborted.getCause()).errorCode());
            assertEquals(200, await(second).httpStatusCode());
        }
    }

    /**
     * A local server whose requests never get an answer, but for "/moved",
     * which is redirected to "/stuck". Each request that reaches it counts.
     */
    static final class StuckServer implements AutoCloseable {
        private final CountDownLatch closing = new CountDownLatch(1);
        private final java.util.concurrent.Semaphore reached = new java.util.concurrent.Semaphore(0);
        private final java.util.concurrent.ExecutorService threads =
                java.util.concurrent.Executors.newCachedThreadPool();
        private final com.sun.net.httpserver.HttpServer server;

        StuckServer() throws java.io.IOException {
            server = com.sun.net.httpserver.HttpServer.create(
                    new java.net.InetSocketAddress(InetAddress.getByName("127.0.0.1"), 0), 0);
            server.setExecutor(threads);
            server.createContext("/", exchange -> {
                if (exchange.getRequestURI().getPath().equals("/moved")) {
                    exchange.getResponseHeaders().add("Location", "/stuck");
                    exchange.sendResponseHeaders(302, -1);
                    exchange.close();
                    return;
                }
                reached.release();
                try {
                    closing.await();
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                }
                exchange.close();
            });
            server.start();
        }

        /** The server's address as {@code scheme}, say "HTTP", writes it. */
        String base(String scheme) {
            return scheme + "://127.0.0.1:" + server.getAddress().getPort();
        }

        /** Until a request that gets no answer has reached the server. */
        void awaitRequest() throws InterruptedException {
            assertTrue(reached.tryAcquire(20, TimeUnit.SECONDS), "no request reached the server");
        }

        @Override
        public void close() {
            closing.countDown();
            server.stop(0);
            threads.shutdownNow();
        }
    }

    /**
     * CEF tells an aborted load by the URL Chromium navigated to, written as
     * Chromium writes it ("http://127.0.0.1:PORT/"), not as it was asked for:
     * loads still end, replaced or stopped while their request waits.
     */
    @Test
    void loadsEndWhateverUrlTheirAbortNames() throws Exception {
        try (StuckServer server = new StuckServer();
                Browser browser = open("about:blank", new SizedView(64, 64),
                        new FrameQueue())) {
            await(browser.firstLoad());
            String unanswered = server.base("HTTP");
            CompletableFuture<LoadResult> replaced = browser.loadUrl(unanswered);
            server.awaitRequest();
            assertEquals(200, await(browser.loadUrl("data:text/html,<p>next")).httpStatusCode());
            assertAborted(replaced);

            CompletableFuture<LoadResult> stopped = browser.loadUrl(unanswered + "?again");
            server.awaitRequest();
            browser.stopLoad();
            assertAborted(stopped);
            assertEquals(200, await(browser.loadUrl("data:text/html,<p>last")).httpStatusCode());
        }
    }

    /**
     * A load to a port nothing listens on fails with Chromium's error, and
     * the error page shown in its place then ends its own load (with no
     * HTTP status): that end belongs to no load the program awaits, not
     * even one asked for as the failure is heard.
     */
    @Test
    void aLoadThatFailsEndsWithItsErrorAndTheNextLoadWithItsOwnResult() throws Exception {
        String closed;
        try (java.net.ServerSocket gone = new java.net.ServerSocket(0, 1,
                InetAddress.getByName("127.0.0.1"))) {
            closed = "http://127.0.0.1:" + gone.getLocalPort() + "/";
        }
        String next = "data:text/html,<title>next</title>";
        RecordingListener listener = new RecordingListener();
        try (Browser browser = open("about:blank", new SizedView(64, 64), listener)) {
            await(browser.firstLoad());
            listener.await("loading false");  // Told after the end that completes the load.
            int first = listener.events.size();
            ExecutionException refused = assertThrows(ExecutionException.class,
                    () -> await(browser.loadUrl(closed)));
            LoadException why = (LoadException) refused.getCause();
            assertEquals(List.of(-102, "ERR_CONNECTION_REFUSED", closed),
                    List.of(why.errorCode(), why.errorText(), why.failedUrl()));
            listener.await("end 0");
            assertEquals(200, await(browser.loadUrl(next)).httpStatusCode());
            List<String> told = listener.events.subList(first, listener.events.size()).stream()
                    .filter(event -> !event.startsWith("title") && !event.startsWith("address"))
                    .toList();
            assertEquals(List.of("loading true false false",
                    "error -102 ERR_CONNECTION_REFUSED " + closed, "end 0",
                    "loading false true false", "loading true true false", "start 1",
                    "end 200"), told.subList(0, 7), told.toString());

            // Asked for as the failure is heard, before the error page ends.
            CompletableFuture<LoadResult> asked = new CompletableFuture<>();
            CompletableFuture<LoadResult> failing = browser.loadUrl(closed + "?again");
            failing.whenComplete((result, failure) -> browser.loadUrl(next + "again")
                    .whenComplete((loaded, error) -> {
                        if (error != null) {
                            asked.completeExceptionally(error);
                        } else {
                            asked.complete(loaded);
                        }
                    }));
            assertEquals(200, await(asked).httpStatusCode(), listener.events.toString());
            ExecutionException again = assertThrows(ExecutionException.class,
                    () -> await(failing));
            assertEquals(-102, ((LoadException) again.getCause()).errorCode());
        }
    }

    /**
     * A load whose redirect led to a request never answered: CEF tells its
     * abort at the URL the redirect led to, whether another load replaced
     * it or the program stopped it.
     */
    @Test
    void aRedirectedLoadIsToldAbortedWhereItsRedirectLed() throws Exception {
        RecordingListener listener = new RecordingListener();
        try (StuckServer server = new StuckServer();
                Browser browser = open("about:blank", new SizedView(64, 64),
                        listener)) {
            await(browser.firstLoad());
            String base = server.base("http");
            CompletableFuture<LoadResult> replaced = browser.loadUrl(base + "/moved");
            server.awaitRequest();
            assertEquals(200, await(browser.loadUrl("data:text/html,<p>next")).httpStatusCode());
            assertAborted(replaced);
            listener.await("error -3 ERR_ABORTED " + base + "/stuck");

            CompletableFuture<LoadResult> stopped = browser.loadUrl(base + "/moved?again");
            server.awaitRequest();
            browser.stopLoad();
            assertAborted(stopped);
            assertEquals(200, await(browser.loadUrl("data:text/html,<p>last")).httpStatusCode());
        }
    }

    private static void assertAborted(CompletableFuture<LoadResult> load) {
        ExecutionException aborted = assertThrows(ExecutionException.class, () -> await(load));
        assertEquals(LoadTracker.ERR_ABORTED, ((LoadException) aborted.getCause()).errorCode());
    }

    /**
     * Browsers that ran script, opened and closed one after the other: each
     * lets go of everything it held. A leaked browser keeps its frame (its
     * frame file's mapping out of process, a direct buffer in process) and
     * its Java objects, so none may stay.
     */
    @Test
    void closedBrowsersLeaveNothingBehind() throws Exception {
        List<WeakReference<Object>> gone = new ArrayList<>();
        long memoryAfterWarmUp = 0;
        for (int cycle = 0; cycle < 200; cycle++) {
            FrameQueue frames = new FrameQueue();
            Browser browser = open("standin:color/00ff00",
                    new SizedView(800, 600), frames);
            frames.next(f -> true);
            // Evaluation registers a DevTools observer: it must go with the browser.
            assertThrows(ExecutionException.class, () -> await(browser.evaluate("1")));
            browser.close();
            gone.add(new WeakReference<>(browser));
            gone.add(new WeakReference<>(frames));
            // In process every frame is a direct buffer, freed only once collected.
            if (cycle % 25 == 24) {
                collect(gone);
            }
            if (cycle == 99) {
                memoryAfterWarmUp = nativeKb();
            }
        }
        collect(gone);
        long kept = nativeKb() - memoryAfterWarmUp;
        assertEquals(0, gone.stream().filter(r -> r.get() != null).count(), "objects kept");
        assertTrue(directMemoryUsed() < 16 << 20, "frames kept: " + directMemoryUsed() + " bytes");
        assertEquals(0, mappings(nativeProcess(), ".frame"));
        // Each leaked browser held 1.9 MB of frame: the last 100 would hold
        // 190 MB. The allocators settle within the first 100; a sanitizer's
        // allocator keeps freed memory back on purpose, so there the
        // mappings and references above have to tell.
        if (System.getProperty("ondrel.sanitizer", "").isEmpty()) {
            assertTrue(kept < 64 * 1024, "grew by " + kept + " kB over the last 100 browsers");
        }
    }

    /**
     * Collects garbage until what {@code gone} refers to has gone and the
     * frames handed over in direct buffers are freed, 2 s at most.
     */
    private static void collect(List<WeakReference<Object>> gone) throws InterruptedException {
        for (int i = 0; i < 100 && (gone.stream().anyMatch(r -> r.get() != null)
                || directMemoryUsed() > 16 << 20); i++) {
            System.gc();
            Thread.sleep(20);
        }
    }

    private static long directMemoryUsed() {
        return java.lang.management.ManagementFactory
                .getPlatformMXBeans(java.lang.management.BufferPoolMXBean.class).stream()
                .filter(pool -> pool.getName().equals("direct"))
                .mapToLong(java.lang.management.BufferPoolMXBean::getMemoryUsed).sum();
    }

    /** The native process's memory beyond a Java heap it holds (this JVM's, in process). */
    private long nativeKb() throws java.io.IOException {
        long heapKb = nativeProcess().equals(ProcessHandle.current())
                ? java.lang.management.ManagementFactory.getMemoryMXBean().getHeapMemoryUsage()
                        .getCommitted() / 1024
                : 0;
        return residentKb(nativeProcess()) - heapKb;
    }

    static long residentKb(ProcessHandle process) throws java.io.IOException {
        for (String line : java.nio.file.Files.readAllLines(
                java.nio.file.Path.of("/proc/" + process.pid() + "/status"))) {
            if (line.startsWith("VmRSS:")) {
                return Long.parseLong(line.replaceAll("[^0-9]", ""));
            }
        }
        throw new AssertionError("no VmRSS for " + process.pid());
    }

    static long mappings(ProcessHandle process, String part) throws java.io.IOException {
        return java.nio.file.Files.readAllLines(
                java.nio.file.Path.of("/proc/" + process.pid() + "/maps")).stream()
                .filter(line -> line.contains(part)).count();
    }
}
