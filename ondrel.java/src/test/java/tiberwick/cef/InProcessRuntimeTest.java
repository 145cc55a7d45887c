package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.concurrent.atomic.AtomicBoolean;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import tiberwick.cef.inprocess.InProcessRuntime;

/**
 * The in-process wrapper: CEF on its own thread, frames through the listener.
 * CEF starts once per process, so the tests share one runtime.
 */
class InProcessRuntimeTest {
    private static InProcessRuntime runtime;

    @BeforeAll
    static void start() throws Exception {
        runtime = InProcessRuntime.start(FrameQueue.outputDir());
    }

    @AfterAll
    static void stop() {
        runtime.close();
    }

    @Test
    void firstFrameShowsThePage() throws Exception {
        FrameQueue frames = new FrameQueue();
        try (Browser browser = runtime.createBrowser("standin:color/0000ff",
                new SizedView(320, 240), frames)) {
            FrameQueue.Frame frame = frames.next(f -> true);
            assertEquals(320, frame.width());
            assertEquals(240, frame.height());
            assertEquals(0xFF0000FF, frame.pixel(0, 0));
            browser.click(5, 5, false, 1);
            frames.next(f -> f.pixel(5, 5) == 0x000000FF);
        }
    }

    @Test
    void inputRacingCloseNeverReachesAClosedBrowser() throws Exception {
        for (int round = 0; round < 100; round++) {
            FrameQueue frames = new FrameQueue();
            Browser browser = runtime.createBrowser("standin:color/0000ff",
                    new SizedView(64, 64), frames);
            frames.next(f -> true);
            AtomicBoolean closed = new AtomicBoolean();
            Runnable typing = () -> {
                while (!closed.get()) {
                    browser.mouseMove(1, 1, false);
                    browser.click(1, 1, false, 1);
                    browser.isReady();
                }
            };
            Thread first = new Thread(typing);
            Thread second = new Thread(typing);
            first.start();
            second.start();
            Thread.sleep(1);
            browser.close();
            // Input goes on after the close until the threads see it.
            Thread.sleep(2);
            closed.set(true);
            first.join();
            second.join();
        }
    }
}
