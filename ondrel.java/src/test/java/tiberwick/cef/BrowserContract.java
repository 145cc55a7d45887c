package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;

/**
 * What a browser does, whichever way the runtime runs: each subclass gives
 * one runtime, shared by its tests.
 */
abstract class BrowserContract extends RealPageContract {
    static final int BLUE = 0xFF0000FF;   // B, G, R, A
    static final int BLACK = 0x000000FF;

    @Test
    void framesShowThePageTheClickAndTheNewSize() throws Exception {
        FrameQueue frames = new FrameQueue();
        SizedView view = new SizedView(300, 200);
        try (Browser browser = open("standin:color/0000ff", view, frames)) {
            FrameQueue.Frame first = frames.next(f -> true);
            assertEquals(300, first.width());
            assertEquals(200, first.height());
            assertEquals(BLUE, first.pixel(150, 100));
            assertTrue(browser.isReady());

            browser.click(40, 30, false, 1);
            browser.click(40, 30, true, 1);
            frames.next(f -> f.pixel(40, 30) == BLACK);

            view.setSize(400, 250);
            browser.resized();
            FrameQueue.Frame resized = frames.next(f -> f.width() == 400);
            assertEquals(250, resized.height());
            assertEquals(BLUE, resized.pixel(399, 249));
        }
    }

    /**
     * A view laid out smaller than nothing (a panel narrower than its
     * insets) is shown as the least there is: CEF would end its process on
     * such a size.
     */
    @Test
    void aViewOfNegativeSizeIsShownAsTheSmallestThereIs() throws Exception {
        FrameQueue frames = new FrameQueue();
        SizedView sized = new SizedView(300, 200);
        java.util.concurrent.atomic.AtomicReference<Rectangle> rect =
                new java.util.concurrent.atomic.AtomicReference<>(sized.viewRect());
        View view = new View() {
            @Override
            public Rectangle viewRect() {
                return rect.get();
            }

            @Override
            public ScreenInfo screenInfo() {
                return sized.screenInfo();
            }
        };
        try (Browser browser = open("standin:color/0000ff", view, frames)) {
            frames.next(f -> f.width() == 300);
            rect.set(new Rectangle(0, 0, -20, 200));
            browser.resized();
            FrameQueue.Frame least = frames.next(f -> f.width() == 1);
            assertEquals(201, least.height());
            rect.set(new Rectangle(0, 0, 300, -1));
            browser.resized();
            assertEquals(1, frames.next(f -> f.width() == 301).height());
            rect.set(new Rectangle(0, 0, 300, 200));
            browser.resized();
            assertEquals(BLUE, frames.next(f -> f.width() == 300 && f.height() == 200)
                    .pixel(299, 199));
        }
    }

    @Test
    void framesAtAScaleFactorArriveWholeInDevicePixels() throws Exception {
        FrameQueue frames = new FrameQueue();
        try (Browser browser = open("standin:color/0000ff",
                new SizedView(320, 240, 2f), frames)) {
            FrameQueue.Frame frame = frames.next(f -> true);
            assertEquals(640, frame.width());
            assertEquals(480, frame.height());
            assertEquals(640 * 480 * 4, frame.pixels().length);
            assertEquals(BLUE, frame.pixel(639, 479));
        }
    }

    @Test
    void aFrameListenerMayCallItsBrowser() throws Exception {
        CompletableFuture<Browser> opened = new CompletableFuture<>();
        CompletableFuture<Boolean> readyFromListener = new CompletableFuture<>();
        FrameQueue frames = new FrameQueue();
        FrameListener listener = (pixels, width, height) -> {
            frames.onFrame(pixels, width, height);
            Browser browser = opened.join();
            if (!readyFromListener.isDone()) {
                readyFromListener.complete(browser.isReady());
                browser.click(5, 5, false, 1);  // Its frame comes after this one.
            }
        };
        try (Browser browser = open("standin:color/0000ff",
                new SizedView(64, 64), listener)) {
            opened.complete(browser);
            assertTrue(readyFromListener.get(20, TimeUnit.SECONDS));
            frames.next(f -> f.pixel(5, 5) == BLACK);
        }
    }

    @Test
    void aViewThatCannotAnswerWhenTheBrowserOpensFailsCreateBrowserAlike() throws Exception {
        SizedView sized = new SizedView(100, 50);
        record Case(String name, Class<? extends RuntimeException> thrown, String message,
                java.util.function.Supplier<Rectangle> viewRect,
                java.util.function.Supplier<ScreenInfo> screenInfo) {
        }
        List<Case> cases = List.of(
                new Case("throwing rectangle", IllegalStateException.class, "not laid out yet",
                        () -> {
                            throw new IllegalStateException("not laid out yet");
                        }, sized::screenInfo),
                new Case("no rectangle", NullPointerException.class, "view.viewRect()",
                        () -> null, sized::screenInfo),
                new Case("throwing screen", IllegalStateException.class, "no screen",
                        sized::viewRect, () -> {
                            throw new IllegalStateException("no screen");
                        }));
        for (Case c : cases) {
            View view = new View() {
                @Override
                public Rectangle viewRect() {
                    return c.viewRect().get();
                }

                @Override
                public ScreenInfo screenInfo() {
                    return c.screenInfo().get();
                }

                @Override
                public Point screenPoint(int x, int y) {
                    return new Point(x, y);
                }
            };
            RuntimeException failed = assertThrows(c.thrown(),
                    () -> open("standin:color/0000ff", view, new FrameQueue()),
                    c.name());
            assertEquals(c.message(), failed.getMessage(), c.name());
        }
        // Nothing was left half open: the runtime goes on.
        FrameQueue frames = new FrameQueue();
        try (Browser browser = open("standin:color/0000ff", sized, frames)) {
            assertEquals(BLUE, frames.next(f -> f.width() == 100).pixel(99, 49));
        }
    }

    @Test
    void aStartUrlIsOpenedExactlyAsGiven(@org.junit.jupiter.api.io.TempDir java.nio.file.Path dir)
            throws Exception {
        java.nio.file.Path page = dir.resolve("hash.html");
        Files.writeString(page, "<script>document.title = location.hash</script>");
        RecordingListener listener = new RecordingListener();
        try (Browser browser = open(page.toUri() + "#a|b",
                new SizedView(16, 16), listener)) {
            listener.await("title #a|b");
        }
    }

    @Test
    void aClosedBrowserRefusesEveryCallAlike() throws Exception {
        FrameQueue frames = new FrameQueue();
        Browser browser = open("standin:color/0000ff", new SizedView(64, 64),
                frames);
        frames.next(f -> true);
        browser.close();
        browser.close();  // Nothing the second time.
        assertFalse(browser.isReady());
        List<Executable> calls = List.of(browser::repaint, browser::resized,
                () -> browser.mouseMove(1, 1, false), () -> browser.click(1, 1, false, 1),
                () -> browser.wheel(1, 1, 0, 120), () -> browser.reload(false),
                () -> browser.loadUrl("about:blank"),
                () -> browser.mouseButton(MouseButton.RIGHT, 1, 1, false, 1, 64),
                () -> browser.key(KeyEventType.DOWN, 65, '\0', 0), () -> browser.insertText("a"),
                () -> browser.setFocus(true), browser::goBack, browser::goForward,
                browser::stopLoad, () -> browser.executeJavaScript("1"),
                () -> browser.evaluate("1"), () -> browser.setFrameRate(30),
                () -> browser.setZoomLevel(1), () -> browser.find("a", true, false, false),
                () -> browser.stopFinding(true), () -> browser.edit(EditCommand.COPY),
                () -> browser.printToPdf(java.nio.file.Path.of("never.pdf")),
                () -> browser.postMessage("m", "{}"),
                () -> browser.expose("f", Browser.ANY_ORIGIN, PageFunction.answering(c -> "1")),
                () -> browser.onDownload(null));
        // One text both ways: the program's own code tells its browsers apart.
        for (Executable call : calls) {
            assertEquals("the browser is closed",
                    assertThrows(IllegalStateException.class, call).getMessage());
        }
    }

    @Test
    void nullArgumentsFailAtOnceNamingTheArgument() {
        View view = new SizedView(10, 10);
        FrameListener none = (p, w, h) -> { };
        record Case(String name, Executable call) {
        }
        for (Case c : List.of(new Case("url", () -> runtime().createBrowser(null, view, none)),
                new Case("view", () -> runtime().createBrowser("about:blank", null, none)),
                new Case("frames", () -> runtime().createBrowser("about:blank", view, null)),
                new Case("listener",
                        () -> runtime().createBrowser("about:blank", view, none, null)),
                new Case("dialogs", () -> runtime().newBrowser("about:blank").dialogs(null)))) {
            assertEquals(c.name(), assertThrows(NullPointerException.class, c.call()).getMessage());
        }
        try (Browser browser = runtime().createBrowser("about:blank", view, none)) {
            assertEquals("url",
                    assertThrows(NullPointerException.class, () -> browser.loadUrl(null))
                            .getMessage());
        }
    }

    /** What CEF saw of the browser whose calls hold {@code marker}, from the stand-in's probe. */
    List<String> callsOf(String marker) throws InterruptedException {
        long deadline = System.nanoTime() + 20_000_000_000L;
        while (System.nanoTime() < deadline) {
            java.util.Map<String, List<String>> byBrowser = new java.util.HashMap<>();
            for (String line : DebugLog.lines(runtime().extractionDir())) {
                int at = line.indexOf("probe: browser ");
                if (at < 0) {
                    continue;
                }
                String rest = line.substring(at + "probe: browser ".length());
                int colon = rest.indexOf(": ");
                byBrowser.computeIfAbsent(rest.substring(0, colon), k -> new java.util.ArrayList<>())
                        .add(rest.substring(colon + 2));
            }
            for (List<String> calls : byBrowser.values()) {
                if (calls.stream().anyMatch(c -> c.contains(marker))) {
                    return calls.stream().filter(c -> !c.contains(" -> ") && !c.equals("WasResized"))
                            .toList();
                }
            }
            Thread.sleep(10);
        }
        throw new AssertionError("no browser saw " + marker);
    }

    @Test
    void everyKindOfInputReachesCefInOrderEvenBeforeTheBrowserExists() throws Exception {
        FrameQueue frames = new FrameQueue();
        try (Browser browser = open("standin:color/0000ff",
                new SizedView(100, 100), frames)) {
            // At once: these wait until Chromium has made the browser.
            browser.mouseButton(MouseButton.RIGHT, 5, 6, false, 1,
                    Modifiers.RIGHT_BUTTON | Modifiers.SHIFT);
            browser.mouseMove(7, 8, false, Modifiers.LEFT_BUTTON);
            browser.wheel(1, 2, 0, -120, Modifiers.CONTROL);
            browser.key(KeyEventType.DOWN, 65, '\0', Modifiers.SHIFT);
            browser.key(KeyEventType.CHAR, 65, 'A', Modifiers.SHIFT);
            browser.key(KeyEventType.UP, 65, '\0', 0);
            browser.insertText("h\u00e9|llo");
            browser.setFocus(true);
            browser.goBack();
            browser.goForward();
            browser.stopLoad();
            browser.setFrameRate(60);
            browser.setZoomLevel(-1.5);
            // Last: the probe has logged every call before it once it has logged this one.
            browser.executeJavaScript("marker('input')");
            frames.next(f -> true);
            assertEquals(List.of(
                    "SendMouseClickEvent x=5 y=6 modifiers=66 button=2 up=0 count=1",
                    "SendMouseMoveEvent x=7 y=8 modifiers=16 leave=0",
                    "SendMouseWheelEvent x=1 y=2 modifiers=4 dx=0 dy=-120",
                    "SendKeyEvent type=0 modifiers=2 code=65 native=38 char=0",
                    "SendKeyEvent type=3 modifiers=2 code=65 native=38 char=65",
                    "SendKeyEvent type=2 modifiers=0 code=65 native=38 char=0",
                    "ImeCommitText text=h\u00e9|llo",
                    "SetFocus focus=1",
                    "GoBack",
                    "GoForward",
                    "StopLoad",
                    "SetWindowlessFrameRate fps=60",
                    "SetZoomLevel level=-1.500000",
                    "ExecuteJavaScript code=marker('input')"),
                    callsOf("marker('input')").stream()
                            .dropWhile(c -> !c.startsWith("SendMouseClickEvent")).toList());
        }
    }

    @Test
    void theBrowsersStateFollowsItsPageAndAClickIsPressAndRelease() throws Exception {
        RecordingListener listener = new RecordingListener();
        String first = "standin:color/0000ff";
        String second = "standin:color/00ff00";
        Browser browser = open(first, new SizedView(64, 64), listener);
        try (browser) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            listener.await("title " + first);  // Told after the state changed.
            assertEquals(first, browser.title());
            assertEquals(first, browser.url());
            assertFalse(browser.canGoBack());
            browser.loadUrl(second).get(20, TimeUnit.SECONDS);
            listener.await("loading false true false");
            listener.await("title " + second);  // Told after the state changed.
            assertEquals(second, browser.url());
            assertEquals(second, browser.title());
            assertFalse(browser.isLoading());
            assertTrue(browser.canGoBack());
            assertFalse(browser.canGoForward());
            browser.goBack();
            listener.await("loading false false true");
            assertEquals(first, browser.url());
            assertTrue(browser.canGoForward());

            browser.click(7, 9);
            browser.executeJavaScript("marker('click')");
            assertEquals(List.of("SendMouseClickEvent x=7 y=9 modifiers=16 button=0 up=0 count=1",
                    "SendMouseClickEvent x=7 y=9 modifiers=16 button=0 up=1 count=1"),
                    callsOf("marker('click')").stream()
                            .filter(c -> c.startsWith("SendMouseClickEvent")).toList());
        }
        assertEquals(first, browser.url());  // Still readable after close.
        assertFalse(browser.isReady());
    }

    @Test
    void badArgumentsFailAtOnceAndReachNothing() {
        try (Browser browser = open("about:blank", new SizedView(10, 10),
                (p, w, h) -> { })) {
            record Case(String what, Executable call) {
            }
            for (Case c : List.of(
                    new Case("key code", () -> browser.key(KeyEventType.DOWN, 300, '\0', 0)),
                    new Case("modifiers", () -> browser.mouseMove(1, 1, false, -1)),
                    new Case("frame rate", () -> browser.setFrameRate(0)),
                    new Case("frame rate", () -> browser.setFrameRate(241)),
                    new Case("zoom", () -> browser.setZoomLevel(Double.NaN)),
                    new Case("url", () -> browser.loadUrl("a\nb")))) {
                assertThrows(IllegalArgumentException.class, c.call(), c.what());
            }
            for (Executable nulls : List.<Executable>of(() -> browser.insertText(null),
                    () -> browser.evaluate(null), () -> browser.executeJavaScript(null),
                    () -> browser.mouseButton(null, 1, 1, false, 1, 0),
                    () -> browser.key(null, 65, 'a', 0))) {
                assertThrows(NullPointerException.class, nulls);
            }
        }
    }

    @Test
    void loadsEndWithTheirStatusOrFailWithTheirErrorAndTheListenerHearsThem() throws Exception {
        RecordingListener listener = new RecordingListener();
        try (Browser browser = open("standin:color/0000ff",
                new SizedView(64, 64), listener)) {
            listener.await("title standin:color/0000ff");
            assertEquals(200, browser.loadUrl("standin:color/00ff00").get(20, TimeUnit.SECONDS)
                    .httpStatusCode());
            java.util.concurrent.ExecutionException failed = assertThrows(
                    java.util.concurrent.ExecutionException.class,
                    () -> browser.loadUrl("standin:error/ERR_NAME_NOT_RESOLVED")
                            .get(20, TimeUnit.SECONDS));
            LoadException error = (LoadException) failed.getCause();
            assertEquals(-105, error.errorCode());
            assertEquals("ERR_NAME_NOT_RESOLVED", error.errorText());
            browser.goBack();
            listener.awaitCount(23);
            // A load after them all: anything told late or twice before it
            // would stand between them and its first event.
            browser.loadUrl("standin:color/ff0000").get(20, TimeUnit.SECONDS);
            List<String> told = listener.awaitCount(24);
            assertTrue(told.get(23).startsWith("loading true"), told.toString());
            // Every load told in CEF's order, with the history it starts from
            // and the one it ends with; a failed load tells its error, then
            // the end, with no status, of the error page shown in its place.
            assertEquals(List.of(
                    "loading true false false", "start 1", "address standin:color/0000ff",
                    "end 200", "loading false false false", "title standin:color/0000ff",
                    "loading true false false", "start 1", "address standin:color/00ff00",
                    "end 200", "loading false true false", "title standin:color/00ff00",
                    "loading true true false", "error -105 ERR_NAME_NOT_RESOLVED"
                            + " standin:error/ERR_NAME_NOT_RESOLVED", "end 0",
                    "loading false true false", "title standin:error/ERR_NAME_NOT_RESOLVED",
                    "loading true true false", "start 1", "address standin:color/00ff00",
                    "end 200", "loading false true true", "title standin:color/00ff00"),
                    told.subList(0, 23));
        }
    }

    @Test
    void aLoadAskedForAtOnceIsNotTakenForTheFirstPagesLoad() throws Exception {
        // Real pages: the first is cancelled before it ever loads, or has
        // loaded before CEF is asked for the second, told at its URL as
        // Chromium writes it (a non-ASCII letter escaped).
        for (String first : List.of("data:text/html,<title>first</title>",
                "data:text/html,<title>premi\u00e8re</title>")) {
            for (int round = 0; round < 5; round++) {
                try (Browser browser = open(first, new SizedView(16, 16), new FrameQueue())) {
                    assertEquals(200, browser.loadUrl("data:text/html,<title>second</title>")
                            .get(20, TimeUnit.SECONDS).httpStatusCode());
                    assertEquals("\"second\"", browser.evaluate("document.title")
                            .get(20, TimeUnit.SECONDS), first);
                }
            }
        }
        for (int round = 0; round < 5; round++) {
            try (Browser browser = open("standin:color/0000ff",
                    new SizedView(16, 16), new FrameQueue())) {
                java.util.concurrent.ExecutionException failed = assertThrows(
                        java.util.concurrent.ExecutionException.class,
                        () -> browser.loadUrl("standin:error/ERR_NAME_NOT_RESOLVED")
                                .get(20, TimeUnit.SECONDS));
                assertEquals(-105, ((LoadException) failed.getCause()).errorCode());
            }
        }
    }

    /** Holds the listener's lane as the first page begins to load, until let go. */
    private static final class HeldAsTheFirstPageLoads extends FrameQueue implements BrowserListener {
        final CountDownLatch holding = new CountDownLatch(1);
        final CountDownLatch letGo = new CountDownLatch(1);
        volatile String address = "";

        @Override
        public void onLoadingStateChange(boolean loading, boolean canGoBack,
                boolean canGoForward) {
            if (holding.getCount() == 0) {
                return;
            }
            holding.countDown();
            try {
                letGo.await(20, TimeUnit.SECONDS);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }

        @Override
        public void onAddressChange(String url) {
            address = url;
        }
    }

    @Test
    void theFirstPagesEventsHeardAfterTheNextLoadWasAskedForAreNotItsOwn() throws Exception {
        // The first page loads whole (it paints blue once loaded) while its
        // start, address (as Chromium writes it, its non-ASCII letter
        // escaped) and end are still on their way to the library; only
        // then is the second asked for. The second ends with its own end.
        HeldAsTheFirstPageLoads held = new HeldAsTheFirstPageLoads();
        try (Browser browser = open("data:text/html,<title>premi\u00e8re</title>"
                + "<body onload=\"document.body.style.background='rgb(0,0,255)'\">",
                new SizedView(16, 16), held)) {
            assertTrue(held.holding.await(20, TimeUnit.SECONDS));
            held.next(f -> f.pixel(8, 8) == BLUE);
            CompletableFuture<String> addressAtEnd = browser
                    .loadUrl("data:text/html,<title>second</title>")
                    .thenApply(loaded -> held.address);
            held.letGo.countDown();
            assertEquals("data:text/html,<title>second</title>",
                    addressAtEnd.get(20, TimeUnit.SECONDS));
            assertEquals("\"second\"", browser.evaluate("document.title")
                    .get(20, TimeUnit.SECONDS));
        } finally {
            held.letGo.countDown();
        }
    }

    @Test
    void aClosedBrowsersWaitingFuturesFail() throws Exception {
        FrameQueue frames = new FrameQueue();
        Browser browser = open("data:text/html,x", new SizedView(10, 10),
                frames);
        CompletableFuture<String> never = browser.evaluate("new Promise(() => {})");
        browser.close();
        java.util.concurrent.ExecutionException failed = assertThrows(
                java.util.concurrent.ExecutionException.class,
                () -> never.get(20, TimeUnit.SECONDS));
        assertTrue(failed.getCause() instanceof IllegalStateException, failed.toString());
        assertEquals("the browser is closed", failed.getCause().getMessage());
    }

    /**
     * A page with unsaved changes asks before it unloads, and its close runs
     * that handler too: the browser goes all the same, and nobody is asked,
     * whether the program has a dialog handler (which would wait for ever)
     * or not.
     */
    @Test
    void aPageAskingBeforeItUnloadsGoesWhenTheBrowserCloses() throws Exception {
        String page = "data:text/html,<script>onbeforeunload = e => { e.preventDefault();"
                + " e.returnValue = 'unsaved'; }; onclick = () => document.title = 'touched';"
                + "</script>";
        for (boolean handled : List.of(true, false)) {
            java.util.concurrent.BlockingQueue<JsDialog> offered =
                    new java.util.concurrent.LinkedBlockingQueue<>();
            RecordingListener listener = new RecordingListener();
            listener.dialogs = offered::add;  // Never answered.
            FrameQueue frames = new FrameQueue();
            Browser browser = handled ? open(page, new SizedView(64, 64), listener)
                    : open(page, new SizedView(64, 64), frames);
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            // A leave prompt needs the page's user to have done something.
            browser.click(10, 10);
            assertEquals("\"touched\"", browser.evaluate("new Promise(r => { const poll = () =>"
                    + " document.title === 'touched' ? r(document.title) : setTimeout(poll, 10);"
                    + " poll(); })").get(20, TimeUnit.SECONDS));
            String marker = "marker('leaving " + handled + "')";
            browser.executeJavaScript(marker);
            // A dialog the program leaves waiting holds nothing up either:
            // it is closed with the browser.
            CompletableFuture<Void> closedWithTheBrowser = new CompletableFuture<>();
            if (handled) {
                browser.executeJavaScript("confirm('sure?')");
                JsDialog waiting = offered.poll(20, TimeUnit.SECONDS);
                assertEquals(JsDialog.Type.CONFIRM, waiting.type());
                waiting.whenClosedByPage(() -> closedWithTheBrowser.complete(null));
            }
            browser.close();
            long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(20);
            while (!callsOf(marker).contains("OnBeforeClose")) {
                assertTrue(System.nanoTime() < deadline, "the browser stays: " + callsOf(marker));
                Thread.sleep(10);
            }
            assertTrue(offered.isEmpty(), offered.toString());
            if (handled) {
                closedWithTheBrowser.get(20, TimeUnit.SECONDS);
            }
        }
    }

    @Test
    void popupsArriveDrawnIntoTheViewsFrame() throws Exception {
        FrameQueue frames = new FrameQueue();
        try (Browser browser = open("standin:popup", new SizedView(200, 100),
                frames)) {
            int page = frames.next(f -> true).pixel(150, 80);
            browser.click(50, 50, false, 1);
            FrameQueue.Frame shown = frames.next(f -> f.pixel(10, 10) != page);
            assertEquals(200, shown.width());
            assertEquals(100, shown.height());
            int popup = 0xC08040FF;  // B, G, R, A
            assertEquals(popup, shown.pixel(10, 10));
            assertEquals(popup, shown.pixel(109, 69));
            assertEquals(page, shown.pixel(110, 10));
            assertEquals(page, shown.pixel(10, 70));
            browser.click(50, 50, false, 1);
            assertEquals(page, frames.next(f -> f.pixel(10, 10) == page).pixel(50, 30));
        }
    }

    /** A form whose script paints the page in a colour for each thing it sees. */
    static final String INPUT_PAGE = "data:text/html,<body style=\"margin:0;background:#808080\">"
            + "<input id=t style=\"position:absolute;left:10px;top:10px;width:200px;height:30px\">"
            + "<input id=u style=\"position:absolute;left:10px;top:60px;width:200px;height:30px\">"
            + "<input id=r type=range min=0 max=100 value=0 style=\"position:absolute;left:10px;"
            + "top:110px;width:200px;height:20px;margin:0\">"
            + "<div id=m style=\"position:absolute;left:10px;top:150px;width:100px;height:40px\">"
            + "</div><script>const show = c => document.body.style.background = c;"
            + "t.onkeydown = e => { if (e.key === 'Enter' && t.value === 'helloworld')"
            + " show('#00ff00'); };"
            + "u.onfocus = () => show('#0000ff');"
            + "m.oncontextmenu = e => { e.preventDefault(); show('#ff00ff'); };"
            + "r.oninput = () => { if (r.value > 50) show('#ffff00'); };</script></body>";

    /** A keystroke as a keyboard makes it: down, the character, up. */
    static void type(Browser browser, String text) {
        for (char c : text.toCharArray()) {
            int code = Character.toUpperCase(c);
            browser.key(KeyEventType.DOWN, code, '\0', 0);
            browser.key(KeyEventType.CHAR, code, c, 0);
            browser.key(KeyEventType.UP, code, '\0', 0);
        }
    }

    @Test
    void aRealPageTakesKeysTextButtonsDragsHistoryAndScript() throws Exception {
        FrameQueue frames = new FrameQueue();
        try (Browser browser = open(INPUT_PAGE, new SizedView(320, 200),
                frames)) {
            frames.next(f -> f.pixel(300, 190) == 0x808080FF);
            browser.click(20, 25, false, 1);
            browser.click(20, 25, true, 1);
            type(browser, "hello");
            browser.insertText("world");
            browser.key(KeyEventType.DOWN, 13, '\0', 0);
            browser.key(KeyEventType.CHAR, 13, '\r', 0);
            browser.key(KeyEventType.UP, 13, '\0', 0);
            frames.next(f -> f.pixel(300, 190) == 0x00FF00FF);
            browser.key(KeyEventType.DOWN, 9, '\0', 0);  // Tab
            browser.key(KeyEventType.UP, 9, '\0', 0);
            frames.next(f -> f.pixel(300, 190) == 0xFF0000FF);
            browser.mouseButton(MouseButton.RIGHT, 50, 170, false, 1, Modifiers.RIGHT_BUTTON);
            browser.mouseButton(MouseButton.RIGHT, 50, 170, true, 1, 0);
            frames.next(f -> f.pixel(300, 190) == 0xFF00FFFF);
            browser.mouseMove(12, 120, false);
            browser.click(12, 120, false, 1);
            for (int x = 30; x <= 200; x += 30) {
                browser.mouseMove(x, 120, false, Modifiers.LEFT_BUTTON);
            }
            browser.click(200, 120, true, 1);
            frames.next(f -> f.pixel(300, 190) == 0x00FFFFFF);
            browser.executeJavaScript("document.body.style.background = '#ff0000'");
            frames.next(f -> f.pixel(300, 190) == 0x0000FFFF);
            browser.loadUrl("standin:color/0000ff").get(20, TimeUnit.SECONDS);
            browser.goBack();
            frames.next(f -> f.pixel(300, 190) == 0x808080FF);
            browser.goForward();
            frames.next(f -> f.pixel(300, 190) == BLUE);
        }
    }

    @Test
    void aRealPageTellsLoadsTitlesDialogsResultsCursorAndConsole(@org.junit.jupiter.api.io.TempDir
            java.nio.file.Path dir) throws Exception {
        RecordingListener listener = new RecordingListener();
        try (Browser browser = open("about:blank", new SizedView(320, 200),
                listener)) {
            java.nio.file.Path page = dir.resolve("page.html");
            Files.writeString(page, "<title>Hello</title><body style=\"margin:0;background:#ff0000\">"
                    + "<a href=\"x\" style=\"display:block;width:100px;height:100px\">link</a>");
            String url = page.toUri().toString();
            assertEquals(200, browser.loadUrl(url).get(20, TimeUnit.SECONDS).httpStatusCode());
            listener.await("title Hello");
            listener.await("address " + url);

            // A fragment is an address, not a load; its future completes all the same.
            int loads = (int) listener.events.stream().filter(e -> e.startsWith("start")).count();
            browser.loadUrl(url + "#part").get(20, TimeUnit.SECONDS);
            listener.await("address " + url + "#part");
            assertEquals(loads, listener.events.stream().filter(e -> e.startsWith("start")).count());

            assertEquals("3", browser.evaluate("1+2").get(20, TimeUnit.SECONDS));
            assertEquals("\"done\"", browser.evaluate(
                    "new Promise(r => setTimeout(() => r('done'), 50))").get(20, TimeUnit.SECONDS));
            java.util.concurrent.ExecutionException thrown = assertThrows(
                    java.util.concurrent.ExecutionException.class,
                    () -> browser.evaluate("throw new Error('boom')").get(20, TimeUnit.SECONDS));
            assertTrue(thrown.getCause().getMessage().startsWith("Error: boom"),
                    thrown.getCause().getMessage());
            // What was thrown or rejected, as a console shows it.
            for (String[] c : new String[][] {
                    {"(() => { throw 'plain' })()", "plain"},
                    {"Promise.reject('not logged in')", "not logged in"},
                    {"(() => { throw {code: 7} })()", "{\"code\":7}"},
                    {"(() => { throw null })()", "null"},
                    {"(() => { throw 42 })()", "42"},
                    {"(() => { throw undefined })()", "undefined"}}) {
                java.util.concurrent.ExecutionException what = assertThrows(
                        java.util.concurrent.ExecutionException.class,
                        () -> browser.evaluate(c[0]).get(20, TimeUnit.SECONDS), c[0]);
                assertEquals(c[1], what.getCause().getMessage(), c[0]);
            }

            browser.mouseMove(50, 50, false);
            listener.await("cursor HAND");
            browser.executeJavaScript("console.warn('careful', 7)");
            listener.await("console WARNING careful 7");

            // Dialogs reach the program; its answers reach the page.
            listener.dialogs = dialog -> {
                switch (dialog.type()) {
                    case PROMPT -> dialog.accept("zed");
                    default -> dialog.accept();
                }
            };
            browser.executeJavaScript("alert('first'); const ok = confirm('sure?');"
                    + "const name = prompt('name?', 'anon');"
                    + "document.body.style.background = ok && name === 'zed' ? '#00ff00' : '#0000ff';");
            listener.await("dialog ALERT first");
            listener.await("dialog CONFIRM sure?");
            listener.await("dialog PROMPT name? anon");
            listener.next(f -> f.pixel(300, 190) == 0x00FF00FF);
            // Texts keep every character: "|" where the event line has more
            // fields after it, characters beyond the BMP, lone surrogates.
            listener.dialogs = dialog -> dialog.accept();
            assertEquals("\"a|b\"", browser.evaluate("prompt('pick', 'a|b')")
                    .get(20, TimeUnit.SECONDS));
            listener.await("dialog PROMPT pick a|b");
            browser.executeJavaScript("eval(\"console.log('sourced')\\n//# sourceURL=my|script.js\")");
            listener.await("console INFO sourced");
            assertEquals("my|script.js", listener.lastConsole.source());
            assertEquals(200, browser.loadUrl(
                    "data:text/html;charset=utf-8,<title>a\uD83D\uDE00b\u00E9</title>")
                    .get(20, TimeUnit.SECONDS).httpStatusCode());
            listener.await("title a\uD83D\uDE00b\u00E9");
            assertEquals("\"\uFFFD\"", browser.evaluate("'\\ud800'").get(20, TimeUnit.SECONDS));
            assertEquals("65533", browser.evaluate("'\uD800'.charCodeAt(0)")
                    .get(20, TimeUnit.SECONDS));

            // A listener that fails leaves no page waiting: its dialog is dismissed.
            listener.dialogs = dialog -> {
                throw new IllegalStateException("a listener's own fault");
            };
            assertEquals("false", browser.evaluate("confirm('again?')").get(20, TimeUnit.SECONDS));

            // An unreachable page fails once, with Chromium's error.
            java.util.concurrent.ExecutionException failed = assertThrows(
                    java.util.concurrent.ExecutionException.class,
                    () -> browser.loadUrl("http://localhost:1/").get(20, TimeUnit.SECONDS));
            assertEquals(-312, ((LoadException) failed.getCause()).errorCode());
            assertEquals(1, listener.events.stream()
                    .filter(e -> e.startsWith("error") && e.endsWith("http://localhost:1/")).count());
        }
    }

    @Test
    void theExtractionDirectoryHoldsCefsLog() {
        assertTrue(Files.isRegularFile(runtime().extractionDir().resolve("debug.log")));
        assertTrue(runtime().extractionDir().getFileName().toString()
                .startsWith("ondrel-" + ProcessHandle.current().pid() + "-"));
    }

    @Test
    void manualLoopRefusedWhileTheLoopRunsByItself() {
        assertThrows(IllegalStateException.class, () -> runtime().doMessageLoopWork());
    }

    static void assertGone(java.nio.file.Path path) {
        assertFalse(Files.exists(path), path + " is still there");
    }
}
