package tiberwick.cef.jni;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.List;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import tiberwick.cef.Point;
import tiberwick.cef.Rectangle;
import tiberwick.cef.ScreenInfo;

/**
 * The JNI library end to end in this JVM: CEF starts once, on the test
 * thread, which also pumps its message loop; each test opens its own browser.
 */
class JNIBrowserTest {
    @BeforeAll
    static void startCef() throws Exception {
        NativeRuntime.load();
        assertFalse(JNICef.initializeNative(null));
        NativeRuntime.start();
    }

    @AfterAll
    static void stopCef() throws Exception {
        NativeRuntime.stop();
    }

    private static JNIBrowser open(String url, RecordingCallback callback) {
        JNIBrowser browser = NativeRuntime.create(url, callback);
        NativeRuntime.pumpUntil("the first frame", () -> !callback.frames.isEmpty());
        return browser;
    }

    private static List<String> callsLike(int cefId, String start) {
        return NativeRuntime.calls(cefId).stream().filter(c -> c.startsWith(start)).toList();
    }

    @Test
    void firstFrameIsADirectBufferOfThePagesColour() {
        RecordingCallback callback = new RecordingCallback();
        JNIBrowser browser = NativeRuntime.create("standin:color/00ff00", callback);
        assertFalse(browser.isReady());
        NativeRuntime.pumpUntil("the first frame", () -> !callback.frames.isEmpty());
        assertTrue(browser.isReady());

        RecordingCallback.Frame frame = callback.lastFrame();
        assertTrue(frame.buffer().isDirect());
        assertEquals(800 * 600 * 4, frame.buffer().capacity());
        assertEquals(800, frame.width());
        assertEquals(600, frame.height());
        assertEquals(0x00FF00FF, frame.pixel(0, 0));
        assertEquals(0x00FF00FF, frame.pixel(799, 599));
        browser.closeBrowser();
    }

    @Test
    void everyFrameGetsANewBuffer() {
        RecordingCallback callback = new RecordingCallback();
        JNIBrowser browser = open("standin:color/0000ff", callback);
        browser.sendMouseClickEvent(10, 10, false, 1);
        NativeRuntime.pumpUntil("the marked frame", () -> callback.frames.size() == 2);
        assertTrue(callback.frames.get(0).buffer() != callback.frames.get(1).buffer());
        assertEquals(0xFF0000FF, callback.frames.get(0).pixel(10, 10));  // kept as it was
        assertEquals(0x000000FF, callback.frames.get(1).pixel(10, 10));
        browser.closeBrowser();
    }

    @Test
    void geometryAnswersReachCefAsMapped() {
        record Case(Rectangle view, ScreenInfo info, Rectangle root, String viewSeen,
                String infoSeen, String rootSeen, int frameWidth, int frameHeight) {
        }
        Rectangle screen = new Rectangle(0, 0, 1920, 1080);
        Rectangle available = new Rectangle(0, 0, 1920, 1040);
        List<Case> cases = List.of(
                new Case(new Rectangle(0, 0, 0, 0), null, null, "0,0,1,1", "false", "false", 1, 1),
                new Case(new Rectangle(0, 0, 0, 600), null, null, "0,0,1,601", "false", "false",
                        1, 601),
                // A negative size is no size: CEF would end this JVM on it.
                new Case(new Rectangle(0, 0, -5, 600), null, null, "0,0,1,601", "false",
                        "false", 1, 601),
                new Case(new Rectangle(3, 4, 800, Integer.MIN_VALUE), null, null, "3,4,801,1",
                        "false", "false", 801, 1),
                // Enlarging stops where an int ends; CEF paints at most 16384 pixels high.
                new Case(new Rectangle(0, 0, 0, Integer.MAX_VALUE), null, null,
                        "0,0,1,2147483647", "false", "false", 1, 16384),
                new Case(new Rectangle(10, 20, 300, 200),
                        new ScreenInfo(2f, 24, 8, false, screen, available),
                        new Rectangle(5, 6, 7, 8), "10,20,300,200",
                        "scale=2.000000 depth=24 depth_per_component=8 monochrome=0"
                                + " rect=0,0,1920,1080 available=0,0,1920,1040",
                        "5,6,7,8", 600, 400),
                new Case(new Rectangle(0, 0, 100, 100),
                        new ScreenInfo(1f, 30, 10, true, screen, available), null,
                        "0,0,100,100",
                        "scale=1.000000 depth=30 depth_per_component=10 monochrome=1"
                                + " rect=0,0,1920,1080 available=0,0,1920,1040",
                        "false", 100, 100));
        for (Case c : cases) {
            RecordingCallback callback = new RecordingCallback();
            callback.viewRect = c.view();
            callback.screenInfo = c.info();
            callback.rootScreenRect = c.root();
            JNIBrowser browser = open("standin:color/ffffff", callback);
            List<String> geometry = callsLike(NativeRuntime.lastCefId(), "Get");
            assertEquals(List.of("GetViewRect -> " + c.viewSeen(),
                    "GetScreenInfo -> " + c.infoSeen(), "GetRootScreenRect -> " + c.rootSeen()),
                    geometry.subList(0, 3), c.viewSeen());
            assertEquals(c.frameWidth(), callback.lastFrame().width());
            assertEquals(c.frameHeight(), callback.lastFrame().height());
            browser.closeBrowser();
        }
        // Asked on every frame: none of it fills the log at its default severity.
        assertEquals(List.of(), NativeRuntime.logLinesWith(":INFO:RenderHandler.cpp("));
        assertEquals(3, NativeRuntime.logLinesWith(
                "WARNING:RenderHandler.cpp").stream()
                .filter(l -> l.endsWith("zero-sized view rect, enlarging to avoid crash of renderer"))
                .count());
        assertEquals(2, NativeRuntime.logLinesWith("WARNING:RenderHandler.cpp").stream()
                .filter(l -> l.endsWith("negative-sized view rect, taken as zero-sized and"
                        + " enlarged to avoid crash of CEF"))
                .count());
    }

    @Test
    void nullRenderCallbackCreatesNoBrowser() {
        assertEquals(0L, JNIBrowser.createBrowser("standin:color/ff0000", null));
        assertEquals(1, NativeRuntime.logLinesWith(
                "createBrowser: the render callback object is null; no browser created").size());
        // CEF was not asked: the next browser is the next one CEF knows, and
        // pumping calls no callback of a browser without one.
        RecordingCallback callback = new RecordingCallback();
        JNIBrowser browser = open("standin:color/00ff00", callback);
        assertEquals(0x00FF00FF, callback.lastFrame().pixel(0, 0));
        assertEquals(NativeRuntime.lastCefId(),
                NativeRuntime.logLinesWith("probe: CreateBrowser").size());
        browser.closeBrowser();
    }

    @Test
    void popupPaintsWithItsOwnSizeAndAsksForTheScreenPoint() {
        RecordingCallback callback = new RecordingCallback();
        callback.screenPoint = new Point(1010, 510);
        JNIBrowser browser = open("standin:popup", callback);
        browser.sendMouseClickEvent(50, 50, false, 1);
        NativeRuntime.pumpUntil("the popup", () -> callback.frames.size() == 2);
        assertEquals(100, callback.lastFrame().width());
        assertEquals(60, callback.lastFrame().height());
        assertEquals(List.of("10,10"), callback.screenPointQuestions);
        assertEquals(List.of("GetScreenPoint 10,10 -> 1010,510"),
                callsLike(NativeRuntime.lastCefId(), "GetScreenPoint"));

        // Hidden, the popup leaves the view as it is: the core asks CEF for no paint.
        callback.screenPoint = null;  // no conversion: CEF hears false
        browser.sendMouseClickEvent(50, 50, false, 1);
        browser.sendMouseClickEvent(50, 50, false, 1);
        NativeRuntime.pumpUntil("the popup again", () -> callback.frames.size() == 3);
        assertEquals(100, callback.lastFrame().width());
        assertEquals("GetScreenPoint 10,10 -> false",
                callsLike(NativeRuntime.lastCefId(), "GetScreenPoint").get(1));
        browser.closeBrowser();
    }

    @Test
    void inputAndNavigationReachCef() {
        RecordingCallback callback = new RecordingCallback();
        JNIBrowser browser = open("standin:color/ffffff", callback);
        int id = NativeRuntime.lastCefId();
        browser.sendMouseClickEvent(10, 20, false, 1);
        browser.sendMouseClickEvent(10, 20, true, 2);
        browser.sendMouseMoveEvent(3, 4, true);
        browser.sendMouseWheelEvent(5, 6, 0, -120);
        browser.reload(false);
        browser.reload(true);
        browser.loadURL("standin:color/ff0000");
        browser.wasResized();
        NativeRuntime.pumpUntil("the red page", () -> callback.lastFrame().pixel(0, 0) == 0x0000FFFF);
        List<String> actions = NativeRuntime.calls(id).stream()
                .filter(c -> !c.contains(" -> ") && !c.equals("WasResized")).toList();
        assertEquals(List.of(
                "SendMouseClickEvent x=10 y=20 modifiers=16 button=0 up=0 count=1",
                "SendMouseClickEvent x=10 y=20 modifiers=16 button=0 up=1 count=2",
                "SendMouseMoveEvent x=3 y=4 modifiers=0 leave=1",
                "SendMouseWheelEvent x=5 y=6 modifiers=0 dx=0 dy=-120",
                "Reload",
                "ReloadIgnoreCache",
                "LoadURL url=standin:color/ff0000"), actions);
        browser.closeBrowser();
    }

    @Test
    void closedBrowserGoesOnceCefLetsGo() {
        RecordingCallback callback = new RecordingCallback();
        JNIBrowser browser = open("standin:color/ffffff", callback);
        int before = NativeRuntime.logLinesWith("destroying RenderHandler").size();
        int closings = NativeRuntime.logLinesWith("INFO:Browser.cpp").size();
        browser.closeBrowser();
        List<String> closing = NativeRuntime.logLinesWith("INFO:Browser.cpp");
        assertEquals(closings + 1, closing.size());
        assertTrue(closing.get(closing.size() - 1).endsWith("] closing Browser"));
        NativeRuntime.pumpUntil("the render handler's end",
                () -> NativeRuntime.logLinesWith("destroying RenderHandler").size() > before);
        // The handle must not be used after closeBrowser: Java clears it.
        browser.nativeBrowserHandle = 0;
        assertFalse(browser.isReady());

        JNIBrowser none = new JNIBrowser();  // handle 0: nothing happens
        none.wasResized();
        none.loadURL("about:blank");
        none.closeBrowser();
        assertFalse(none.isReady());
    }

    @Test
    void throwingCallbackIsLoggedClearedAndAnsweredWithTheFailureResult() {
        RecordingCallback callback = new RecordingCallback();
        callback.failure = new IllegalStateException("boom");
        JNIBrowser browser = NativeRuntime.create("standin:color/123456", callback);
        int id = NativeRuntime.lastCefId();
        NativeRuntime.pumpUntil("the geometry", () -> callsLike(id, "GetRootScreenRect").size() > 0);
        assertEquals(List.of("GetViewRect -> 0,0,1,1", "GetScreenInfo -> false",
                "GetRootScreenRect -> false"), callsLike(id, "Get").subList(0, 3));
        NativeRuntime.pumpUntil("the dropped frame",
                () -> !NativeRuntime.logLinesWith("frame dropped: onPaint threw").isEmpty());
        assertEquals(1, NativeRuntime.logLinesWith(
                "failed to retrieve view rect: getViewRect threw java.lang.IllegalStateException: boom")
                .size());

        callback.failure = null;  // The VM and the browser live on.
        callback.viewRect = new Rectangle(0, 0, 40, 30);
        browser.wasResized();
        NativeRuntime.pumpUntil("a frame", () -> !callback.frames.isEmpty());
        assertEquals(40, callback.lastFrame().width());
        browser.closeBrowser();
    }

    @Test
    void runMessageLoopEndsWhenAnotherThreadQuitsIt() throws Exception {
        RecordingCallback callback = new RecordingCallback();
        JNIBrowser browser = NativeRuntime.create("standin:color/000080", callback);
        Thread quitter = new Thread(() -> {
            try {
                while (!browser.isReady()) {
                    Thread.sleep(1);
                }
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
            JNICef.quitMessageLoop();
        });
        quitter.start();
        JNICef.runMessageLoop();
        quitter.join();
        assertTrue(browser.isReady());
        assertFalse(NativeRuntime.logLinesWith("] message loop ended").isEmpty());
        browser.closeBrowser();
    }
}
