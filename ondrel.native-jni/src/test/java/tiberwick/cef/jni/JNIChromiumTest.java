package tiberwick.cef.jni;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import tiberwick.cef.Rectangle;

/** A real page, rendered by Chromium behind the stand-in, through the JNI library. */
class JNIChromiumTest {
    private static final int RED = 0x0000FFFF;   // B, G, R, A
    private static final int BLUE = 0xFF0000FF;

    @BeforeAll
    static void startCef() throws Exception {
        NativeRuntime.start();
    }

    @AfterAll
    static void stopCef() throws Exception {
        NativeRuntime.stop();
    }

    @Test
    void pageShowsItsColourAndAClickRunsItsScript() {
        RecordingCallback callback = new RecordingCallback();
        callback.viewRect = new Rectangle(0, 0, 320, 200);
        String page = "data:text/html,<html><body style=\"margin:0;background:#ff0000\">"
                + "<button style=\"width:100px;height:50px\" "
                + "onclick=\"document.body.style.background='#0000ff'\">go</button></body></html>";
        JNIBrowser browser = NativeRuntime.create(page, callback);
        NativeRuntime.pumpUntil("the red page", () -> !callback.frames.isEmpty()
                && callback.lastFrame().pixel(200, 150) == RED);
        RecordingCallback.Frame frame = callback.lastFrame();
        assertEquals(320, frame.width());
        assertEquals(200, frame.height());
        assertTrue(frame.buffer().isDirect());

        browser.sendMouseClickEvent(20, 20, false, 1);
        browser.sendMouseClickEvent(20, 20, true, 1);
        NativeRuntime.pumpUntil("the blue page",
                () -> callback.lastFrame().pixel(200, 150) == BLUE);
        browser.closeBrowser();
    }
}
