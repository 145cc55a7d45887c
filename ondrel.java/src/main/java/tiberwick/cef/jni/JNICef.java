package tiberwick.cef.jni;

/**
 * The process-wide CEF runtime of libondrel.native-jni. The thread that calls
 * {@link #initializeNative} becomes CEF's UI thread: it alone may run or pump
 * the message loop and shut down. {@link #quitMessageLoop} may be called from
 * any thread.
 */
public final class JNICef {
    private JNICef() {
    }

    /** Starts CEF from the extraction directory; true when it started. */
    public static native boolean initializeNative(String extractionDir);

    /** Blocks until {@link #quitMessageLoop}. */
    public static native void runMessageLoop();

    /** One pass of pending work; never blocks. */
    public static native void doMessageLoopWork();

    public static native void quitMessageLoop();

    /** After the message loop has ended. */
    public static native void shutdownNative();
}
