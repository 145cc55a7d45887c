package tiberwick.cef.jni;

/**
 * What a browser of libondrel.native-jni does beyond {@link JNIBrowser}:
 * every mouse button, keys and text, focus, history, script, frame rate,
 * zoom, and what the page did. Each native acts on the browser whose handle
 * {@code browser} holds, and does nothing for a zero handle. Modifiers are
 * CEF's event flags (shift 2, control 4, alt 8, left button 16, middle 32,
 * right 64, command 128).
 */
public final class JNIBrowserExtensions {
    /** Event groups for {@link #subscribe}. */
    public static final int LOAD = 1;
    public static final int NAV = 1 << 1;
    public static final int CURSOR = 1 << 2;
    public static final int CONSOLE = 1 << 3;
    /** The page's dialogs go to the listener, which answers them with {@link #replyToDialog}. */
    public static final int DIALOG = 1 << 4;
    /**
     * Popups are drawn into the view's frame: the native side reads the
     * last frame's buffer again for that, so it must not be written to.
     */
    public static final int POPUP = 1 << 5;

    /** Key event types of {@link #sendKeyEvent}, as CEF numbers them. */
    public static final int KEY_DOWN = 0;
    public static final int KEY_UP = 2;
    public static final int KEY_CHAR = 3;

    private JNIBrowserExtensions() {
    }

    /**
     * {@link JNIBrowser#createBrowser}, with {@code listener} hearing the
     * page's events of {@code groups} from the start (see {@link #subscribe}).
     */
    public static native long createBrowser(String url, Object renderCallback, Object listener,
            int groups);

    /** {@code button}: 0 left, 1 middle, 2 right. */
    public static native void sendMouseClickEvent(JNIBrowser browser, int x, int y, int button,
            boolean mouseUp, int clickCount, int modifiers);

    public static native void sendMouseMoveEvent(JNIBrowser browser, int x, int y,
            boolean mouseLeave, int modifiers);

    public static native void sendMouseWheelEvent(JNIBrowser browser, int x, int y, int deltaX,
            int deltaY, int modifiers);

    /**
     * {@code type} {@link #KEY_DOWN}, {@link #KEY_UP} or {@link #KEY_CHAR};
     * {@code windowsKeyCode} the Windows virtual-key code.
     */
    public static native void sendKeyEvent(JNIBrowser browser, int type, int modifiers,
            int windowsKeyCode, char character);

    /** Inserts {@code text} where the caret is. */
    public static native void commitText(JNIBrowser browser, String text);

    public static native void setFocus(JNIBrowser browser, boolean focus);

    public static native void goBack(JNIBrowser browser);

    public static native void goForward(JNIBrowser browser);

    public static native void stopLoad(JNIBrowser browser);

    public static native void executeJavaScript(JNIBrowser browser, String script);

    /** Paints the whole view again, changed or not. */
    public static native void invalidate(JNIBrowser browser);

    public static native void setFrameRate(JNIBrowser browser, int framesPerSecond);

    /** 0 is 100 %; each step is a factor of 1.2. */
    public static native void setZoomLevel(JNIBrowser browser, double zoomLevel);

    /**
     * Tells {@code listener} what the page does, for the {@code groups}
     * chosen (a sum of {@link #LOAD} and the like), and the results of
     * {@link #evaluate} always; null stops it. The listener's methods:
     * {@code onLoadingState(boolean, boolean, boolean)}, {@code onLoadStart(int)},
     * {@code onLoadEnd(int)}, {@code onLoadError(int, String, String)},
     * {@code onAddress(String)}, {@code onTitle(String)}, {@code onCursor(int)},
     * {@code onConsole(int, String, int, String)},
     * {@code onJsDialog(int, String, String, String)} and
     * {@code onEvalResult(String, boolean, String)}; they are called on CEF's
     * thread.
     */
    public static native void subscribe(JNIBrowser browser, Object listener, int groups);

    /** Evaluates {@code expression}; the listener's onEvalResult gets the outcome. */
    public static native void evaluate(JNIBrowser browser, String evalId, String expression);

    /** Answers dialog {@code dialogId} of onJsDialog, once. */
    public static native void replyToDialog(JNIBrowser browser, int dialogId, boolean accept,
            String userInput);
}
