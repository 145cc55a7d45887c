package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.logging.Handler;
import java.util.logging.LogRecord;
import java.util.logging.Logger;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/** The runtime out of process, against the real host. */
class OutOfProcessRuntimeTest extends BrowserContract {
    private static CefRuntime runtime;

    @BeforeAll
    static void start() throws IOException {
        // Verbose: the stand-in's probe logs there what CEF saw.
        runtime = CefRuntime.builder().nativeDir(FrameQueue.outputDir())
                .logSeverity(LogSeverity.VERBOSE).start();
    }

    @AfterAll
    static void stop() {
        Path dir = runtime.extractionDir();
        runtime.close();
        assertGone(dir);
    }

    @Override
    CefRuntime runtime() {
        return runtime;
    }

    @Override
    ProcessHandle nativeProcess() {
        return ((OutOfProcessRuntime) runtime).process().toHandle();
    }

    @Test
    void hostErrorsSurfaceWithTheHostsText() {
        OutOfProcessRuntime host = (OutOfProcessRuntime) runtime;
        CefException unknown = assertThrows(CefException.class, () -> host.call("nosuch", ""));
        assertEquals("no handler registered for command", unknown.getMessage());
        CefException badFile = assertThrows(CefException.class,
                () -> host.call("browsercreate", "x|/nonexistent|12|about:blank"));
        assertEquals("failed to open buffer file: No such file or directory", badFile.getMessage());
        assertThrows(IllegalArgumentException.class,
                () -> runtime.createBrowser("a\nb", new SizedView(10, 10), (p, w, h) -> { }));
    }

    @Test
    void aViewThatOutgrowsItsFrameFileIsShownAtTheLargestSizeThatFits() throws Exception {
        List<String> warnings = new CopyOnWriteArrayList<>();
        Handler handler = new Handler() {
            @Override
            public void publish(LogRecord record) {
                warnings.add(record.getMessage());
            }

            @Override
            public void flush() {
            }

            @Override
            public void close() {
            }
        };
        Logger logger = Logger.getLogger("tiberwick.cef");
        logger.addHandler(handler);
        FrameQueue frames = new FrameQueue();
        SizedView view = new SizedView(320, 240, 2f);  // A 1920 x 1080 screen at scale 2.
        try (Browser browser = runtime.createBrowser("standin:color/0000ff", view, frames)) {
            frames.next(f -> f.width() == 640);
            view.setSize(2000, 300);
            browser.resized();
            FrameQueue.Frame cut = frames.next(f -> f.width() != 640);
            assertEquals(3840, cut.width());
            assertEquals(600, cut.height());
            assertEquals(BLUE, cut.pixel(3839, 599));
            browser.resized();  // Asked again: told once.
            view.setSize(400, 300);
            browser.resized();
            frames.next(f -> f.width() == 800);
            String id = ((OutOfProcessBrowser) browser).id;
            assertEquals(List.of("browser " + id + ": a view of 2000x300 at scale 2.0 paints"
                    + " 4000x600 pixels, more than its frame buffer file holds (3840x2160);"
                    + " the page is shown at 1920x300"),
                    warnings.stream().filter(w -> w.contains("a view of")).toList());
        } finally {
            logger.removeHandler(handler);
        }
    }

    @Test
    void aHostThatDiesFailsPendingAndLaterCallsPromptly() throws Exception {
        java.util.List<java.util.concurrent.CompletableFuture<String>> told = java.util.List.of(
                new java.util.concurrent.CompletableFuture<>(),
                new java.util.concurrent.CompletableFuture<>());
        try (CefRuntime doomed = CefRuntime.outOfProcess(FrameQueue.outputDir())) {
            FrameQueue frames = new FrameQueue();
            Browser browser = null;
            // Every browser's listener hears that the runtime has gone.
            for (java.util.concurrent.CompletableFuture<String> reason : told) {
                browser = doomed.createBrowser("data:text/html,waiting", new SizedView(50, 50),
                        frames, new BrowserListener() {
                            @Override
                            public void onRuntimeGone(String why) {
                                reason.complete(why);
                            }
                        });
                frames.next(f -> true);
            }
            java.util.concurrent.CompletableFuture<String> never =
                    browser.evaluate("new Promise(() => {})");
            // Its Chromium ends by itself soon after; until then it writes
            // into the folder that closing the runtime removes.
            Process host = ((OutOfProcessRuntime) doomed).process();
            List<ProcessHandle> started = host.descendants().toList();
            host.destroyForcibly().waitFor();
            java.util.concurrent.CompletableFuture.allOf(started.stream().map(ProcessHandle::onExit)
                    .toArray(java.util.concurrent.CompletableFuture[]::new))
                    .get(20, java.util.concurrent.TimeUnit.SECONDS);
            long start = System.nanoTime();
            CefException gone = assertThrows(CefException.class, browser::isReady);
            assertTrue(gone.getMessage().startsWith("the host"), gone.getMessage());
            // What waited for the page fails with the same reason.
            java.util.concurrent.ExecutionException failed = assertThrows(
                    java.util.concurrent.ExecutionException.class,
                    () -> never.get(5, java.util.concurrent.TimeUnit.SECONDS));
            assertTrue(failed.getCause() instanceof CefException, failed.toString());
            assertTrue(failed.getCause().getMessage().startsWith("the host"), failed.toString());
            assertTrue(Duration.ofNanos(System.nanoTime() - start).toSeconds() < 5);
            for (java.util.concurrent.CompletableFuture<String> reason : told) {
                String why = reason.get(5, java.util.concurrent.TimeUnit.SECONDS);
                assertTrue(why.startsWith("the host"), why);
            }
        }
        // Another runtime starts in this JVM and shows pages.
        try (CefRuntime next = CefRuntime.outOfProcess(FrameQueue.outputDir())) {
            FrameQueue frames = new FrameQueue();
            next.createBrowser("standin:color/00ff00", new SizedView(20, 20), frames);
            frames.next(f -> true);
        }
    }

    @Test
    void aManualLoopPaintsOnlyWhenPumped() throws Exception {
        try (CefRuntime manual = CefRuntime.outOfProcess(FrameQueue.outputDir(),
                MessageLoop.MANUAL)) {
            FrameQueue frames = new FrameQueue();
            try (Browser browser = manual.createBrowser("standin:color/0000ff",
                    new SizedView(40, 40), frames)) {
                assertTrue(frames.none(Duration.ofMillis(300)));
                FrameQueue.Frame frame = frames.nextPumping(f -> true, manual);
                assertEquals(BLUE, frame.pixel(0, 0));
            }
        }
    }
}
