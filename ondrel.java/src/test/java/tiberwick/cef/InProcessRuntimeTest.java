package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.api.Test;
import tiberwick.cef.inprocess.InProcessRuntime;

/** The in-process wrapper: CEF on its own thread, frames through the listener. */
class InProcessRuntimeTest {
    @Test
    void firstFrameShowsThePage() throws Exception {
        FrameQueue frames = new FrameQueue();
        try (InProcessRuntime runtime = InProcessRuntime.start(FrameQueue.outputDir());
                Browser browser = runtime.createBrowser("standin:color/0000ff",
                        new SizedView(320, 240), frames)) {
            FrameQueue.Frame frame = frames.next(f -> true);
            assertEquals(320, frame.width());
            assertEquals(240, frame.height());
            assertEquals(0xFF0000FF, frame.pixel(0, 0));
            browser.click(5, 5, false, 1);
            frames.next(f -> f.pixel(5, 5) == 0x000000FF);
        }
    }
}
