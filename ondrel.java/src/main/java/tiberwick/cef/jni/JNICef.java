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

    /**
     * Starts CEF from the extraction directory; true when it started.
     *
     * @param extractionDir the folder CEF's files were extracted to
     * @return whether CEF started; false for a null folder
     * @throws IllegalStateException when the folder's settings are refused
     *         or their profile is in use, saying why; CEF was not reached
     */
    public static native boolean initializeNative(String extractionDir);

    /** Blocks until {@link #quitMessageLoop}. */
    public static native void runMessageLoop();

    /** One pass of pending work; never blocks. */
    public static native void doMessageLoopWork();

    /** Makes {@link #runMessageLoop} return; from any thread. */
    public static native void quitMessageLoop();

    /** After the message loop has ended. */
    public static native void shutdownNative();
}
