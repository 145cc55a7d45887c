package tiberwick.cef;

import java.io.IOException;
import java.nio.file.Path;
import java.util.Objects;

/**
 * A running CEF: the one object to start from. It runs Chromium either in a
 * process of its own ({@link #outOfProcess}) or inside this JVM
 * ({@link #inProcess}); the two behave alike and differ only in the call
 * that starts them.
 *
 * <pre>
 * try (CefRuntime runtime = CefRuntime.outOfProcess(Path.of("build/out"));
 *      Browser browser = runtime.createBrowser(url, new SizedView(800, 600), listener)) {
 *     ...
 * }
 * </pre>
 *
 * Closing the runtime closes its browsers. A program that forgets to close
 * it still leaves no temporary folders behind when the JVM exits.
 */
public interface CefRuntime extends AutoCloseable {
    /**
     * Starts ondrel.native-standalone from the native output folder
     * {@code nativeDir} and CEF in it, with the message loop running.
     *
     * @param nativeDir the native output folder; not null
     * @return the running runtime, to be closed
     * @throws IOException when the folder holds no ondrel build
     * @throws CefException when CEF does not start; the message says why
     */
    static CefRuntime outOfProcess(Path nativeDir) throws IOException {
        return outOfProcess(nativeDir, MessageLoop.AUTOMATIC);
    }

    /**
     * The same, with the message loop driven as {@code messageLoop} says.
     *
     * @param nativeDir the native output folder; not null
     * @param messageLoop who drives CEF's message loop; not null
     * @return the running runtime, to be closed
     * @throws IOException when the folder holds no ondrel build
     * @throws CefException when CEF does not start; the message says why
     */
    static CefRuntime outOfProcess(Path nativeDir, MessageLoop messageLoop) throws IOException {
        return OutOfProcessRuntime.start(Objects.requireNonNull(nativeDir, "nativeDir"),
                Objects.requireNonNull(messageLoop, "messageLoop"));
    }

    /**
     * Starts CEF inside this JVM through libondrel.native-jni of the native
     * output folder {@code nativeDir}, with the message loop running on a
     * thread of its own. CEF starts once per process: a second call fails,
     * also after the first runtime was closed.
     *
     * @throws IOException when the folder holds no ondrel build
     * @throws CefException when CEF does not start; the message says why
     * @param nativeDir the native output folder; not null
     * @return the running runtime, to be closed
     * @throws IOException when the folder holds no ondrel build
     * @throws CefException when CEF does not start; the message says why
     * @throws IllegalStateException when this JVM has started CEF before
     */
    static CefRuntime inProcess(Path nativeDir) throws IOException {
        return inProcess(nativeDir, MessageLoop.AUTOMATIC);
    }

    /**
     * The same, with the message loop driven as {@code messageLoop} says.
     *
     * @param nativeDir the native output folder; not null
     * @param messageLoop who drives CEF's message loop; not null
     * @return the running runtime, to be closed
     * @throws IOException when the folder holds no ondrel build
     * @throws CefException when CEF does not start; the message says why
     * @throws IllegalStateException when this JVM has started CEF before
     */
    static CefRuntime inProcess(Path nativeDir, MessageLoop messageLoop) throws IOException {
        return InProcessRuntime.start(Objects.requireNonNull(nativeDir, "nativeDir"),
                Objects.requireNonNull(messageLoop, "messageLoop"));
    }

    /**
     * Opens a browser on {@code url}. The view answers Chromium's questions
     * about size, screen and position; the listener gets every frame, and,
     * when it is also a {@link BrowserListener}, what the page does. Both
     * are called on a thread of the runtime, one call at a time, and may
     * call the browser. Calls made on the browser before Chromium has
     * created it ({@link Browser#isReady()}) wait and are made once it has.
     * Out of process, a {@code url} holding "|" (which the host's command
     * line cannot carry) is loaded after "about:blank", which stays in the
     * browser's history.
     *
     * @param url the first page; not null
     * @param view the view's geometry and screen; not null
     * @param listener the frames' receiver, and the page's when it is a
     *        {@link BrowserListener}; not null
     * @return the new browser, to be closed
     * @throws IllegalStateException when the runtime is closed
     * @throws CefException when the runtime cannot open the browser
     * @throws NullPointerException when the view has no rectangle yet; a
     *         view that throws when asked for it or its screen fails this
     *         call with its own exception
     */
    Browser createBrowser(String url, View view, FrameListener listener);

    /**
     * Asks for one pass of CEF's pending work, for a runtime started with
     * {@link MessageLoop#MANUAL}; the pass runs soon after on CEF's thread.
     *
     * @throws IllegalStateException when the message loop is automatic, or
     *         the runtime is closed
     */
    void doMessageLoopWork();

    /**
     * The extraction directory CEF runs from; its debug.log is CEF's log.
     *
     * @return the directory, removed when the runtime is closed
     */
    Path extractionDir();

    /**
     * Closes the browsers, stops CEF and removes the temporary files. Does
     * nothing the second time.
     */
    @Override
    void close();
}
