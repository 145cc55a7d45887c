package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;

/**
 * What a browser does, whichever way the runtime runs: each subclass gives
 * one runtime, shared by its tests.
 */
abstract class BrowserContract {
    static final int BLUE = 0xFF0000FF;   // B, G, R, A
    static final int BLACK = 0x000000FF;

    abstract CefRuntime runtime();

    @Test
    void framesShowThePageTheClickAndTheNewSize() throws Exception {
        FrameQueue frames = new FrameQueue();
        SizedView view = new SizedView(300, 200);
        try (Browser browser = runtime().createBrowser("standin:color/0000ff", view, frames)) {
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

    @Test
    void framesAtAScaleFactorArriveWholeInDevicePixels() throws Exception {
        FrameQueue frames = new FrameQueue();
        try (Browser browser = runtime().createBrowser("standin:color/0000ff",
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
        try (Browser browser = runtime().createBrowser("standin:color/0000ff",
                new SizedView(64, 64), listener)) {
            opened.complete(browser);
            assertTrue(readyFromListener.get(20, TimeUnit.SECONDS));
            frames.next(f -> f.pixel(5, 5) == BLACK);
        }
    }

    @Test
    void aClosedBrowserRefusesEveryCallAlike() throws Exception {
        FrameQueue frames = new FrameQueue();
        Browser browser = runtime().createBrowser("standin:color/0000ff", new SizedView(64, 64),
                frames);
        frames.next(f -> true);
        browser.close();
        browser.close();  // Nothing the second time.
        List<Executable> calls = List.of(browser::isReady, browser::resized,
                () -> browser.mouseMove(1, 1, false), () -> browser.click(1, 1, false, 1),
                () -> browser.wheel(1, 1, 0, 120), () -> browser.reload(false),
                () -> browser.loadUrl("about:blank"));
        for (Executable call : calls) {
            assertTrue(assertThrows(IllegalStateException.class, call).getMessage()
                    .contains("closed"));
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
                new Case("listener", () -> runtime().createBrowser("about:blank", view, null)))) {
            assertEquals(c.name(), assertThrows(NullPointerException.class, c.call()).getMessage());
        }
        try (Browser browser = runtime().createBrowser("about:blank", view, none)) {
            assertEquals("url",
                    assertThrows(NullPointerException.class, () -> browser.loadUrl(null))
                            .getMessage());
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
