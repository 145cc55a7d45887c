package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.time.Duration;
import org.junit.jupiter.api.Test;
import tiberwick.cef.standalone.StandaloneHost;

/** The out-of-process client against the real host. */
class StandaloneHostTest {
    private static final int BLUE = 0xFF0000FF;   // B, G, R, A
    private static final int BLACK = 0x000000FF;

    @Test
    void framesShowThePageTheClickAndTheNewSize() throws Exception {
        FrameQueue frames = new FrameQueue();
        SizedView view = new SizedView(300, 200);
        try (StandaloneHost host = StandaloneHost.start(FrameQueue.outputDir())) {
            host.startMessageLoop();
            try (Browser browser = host.createBrowser("standin:color/0000ff", view, frames, 400, 300)) {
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
    }

    @Test
    void framesAtAScaleFactorArriveWholeInDevicePixels() throws Exception {
        FrameQueue frames = new FrameQueue();
        SizedView view = new SizedView(320, 240, 2f);
        try (StandaloneHost host = StandaloneHost.start(FrameQueue.outputDir());
                Browser browser = host.createBrowser("standin:color/0000ff", view, frames, 320,
                        240)) {
            host.startMessageLoop();
            FrameQueue.Frame frame = frames.next(f -> true);
            assertEquals(640, frame.width());
            assertEquals(480, frame.height());
            assertEquals(640 * 480 * 4, frame.pixels().length);
            assertEquals(BLUE, frame.pixel(639, 479));

            // Larger than its file was made for: refused, with the reason in the host's log.
            view.setSize(400, 300);
            browser.resized();
            frames.next(f -> f.width() < 10);
            String log = java.nio.file.Files.readString(host.extractionDir().resolve("debug.log"));
            assertTrue(log.contains("failed to retrieve view rect: browser b1: a view of 400x300"
                    + " at scale 2.0 paints 800x600 pixels, more than its frame buffer file holds"
                    + " (640x480)"), log);
        }
    }

    @Test
    void hostErrorsSurfaceWithTheHostsText() throws Exception {
        try (StandaloneHost host = StandaloneHost.start(FrameQueue.outputDir())) {
            CefException unknown = assertThrows(CefException.class, () -> host.call("nosuch", ""));
            assertEquals("no handler registered for command", unknown.getMessage());
            CefException badSize = assertThrows(CefException.class,
                    () -> host.call("browsercreate", "x|/nonexistent|12|about:blank"));
            assertEquals("failed to open buffer file: No such file or directory",
                    badSize.getMessage());

            Browser browser = host.createBrowser("about:blank", new SizedView(10, 10),
                    (p, w, h) -> { }, 10, 10);
            browser.close();
            assertEquals("browser b1 is closed",
                    assertThrows(CefException.class, browser::isReady).getMessage());
            assertThrows(IllegalArgumentException.class, () -> browser.loadUrl("a\nb"));
        }
    }

    @Test
    void hostThatDiesFailsPendingCallsPromptly() throws Exception {
        try (StandaloneHost host = StandaloneHost.start(FrameQueue.outputDir())) {
            host.startMessageLoop();
            FrameQueue frames = new FrameQueue();
            Browser browser = host.createBrowser("standin:color/0000ff", new SizedView(50, 50),
                    frames, 50, 50);
            frames.next(f -> true);
            host.process().destroyForcibly().waitFor();
            long start = System.nanoTime();
            CefException gone = assertThrows(CefException.class, browser::isReady);
            assertTrue(Duration.ofNanos(System.nanoTime() - start).toSeconds() < 5);
            assertTrue(gone.getMessage().startsWith("the host"), gone.getMessage());
        }
    }
}
