package tiberwick.cef.inprocess;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Set;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import tiberwick.cef.Browser;
import tiberwick.cef.CefException;
import tiberwick.cef.FrameListener;
import tiberwick.cef.Runtimes;
import tiberwick.cef.View;
import tiberwick.cef.jni.JNICef;

/**
 * Chromium in this process, through libondrel.native-jni. CEF's rules on
 * threads are kept here: one thread of this runtime ("ondrel-cef")
 * initialises CEF, runs its message loop and shuts it down; frame listeners
 * and views are called on it. CEF starts once per process.
 */
public final class InProcessRuntime implements AutoCloseable {
    private static final long START_TIMEOUT_SECONDS = 30;
    private static boolean libraryLoaded;

    private final Path extractionDir;
    private final Thread cefThread;
    private final CompletableFuture<Boolean> started = new CompletableFuture<>();
    private final Set<InProcessBrowser> browsers = ConcurrentHashMap.newKeySet();
    private volatile boolean closed;

    private InProcessRuntime(Path outputDir) throws IOException {
        loadLibrary(outputDir);
        extractionDir = Runtimes.prepareExtractionDir(outputDir);
        cefThread = new Thread(this::runCef, "ondrel-cef");
        cefThread.setDaemon(true);
        cefThread.start();
    }

    /** Loads the JNI library of {@code outputDir} and starts CEF. */
    public static InProcessRuntime start(Path outputDir) throws IOException {
        InProcessRuntime runtime = new InProcessRuntime(outputDir);
        try {
            if (!runtime.started.get(START_TIMEOUT_SECONDS, TimeUnit.SECONDS)) {
                runtime.close();
                throw new CefException("CEF did not start (it starts once per process); see "
                        + runtime.extractionDir.resolve("debug.log"));
            }
        } catch (ExecutionException | TimeoutException e) {
            throw new CefException("CEF did not start", e);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new CefException("interrupted while CEF started");
        }
        return runtime;
    }

    private static synchronized void loadLibrary(Path outputDir) throws IOException {
        if (libraryLoaded) {
            return;
        }
        Path library = outputDir.resolve("libondrel.native-jni.so");
        if (!Files.exists(library)) {
            throw new IOException("no libondrel.native-jni.so in " + outputDir);
        }
        System.load(library.toAbsolutePath().toString());
        libraryLoaded = true;
    }

    private void runCef() {
        boolean ok = false;
        try {
            ok = JNICef.initializeNative(extractionDir.toString());
        } finally {
            started.complete(ok);
        }
        if (ok) {
            JNICef.runMessageLoop();
            JNICef.shutdownNative();
        }
    }

    /** The extraction directory: CEF's debug.log is there. */
    public Path extractionDir() {
        return extractionDir;
    }

    public Browser createBrowser(String url, View view, FrameListener listener) {
        if (closed) {
            throw new CefException("the runtime is closed");
        }
        InProcessBrowser browser = new InProcessBrowser(this, url, new RenderCallback(view, listener));
        browsers.add(browser);
        return browser;
    }

    void forget(InProcessBrowser browser) {
        browsers.remove(browser);
    }

    /** Closes the browsers, ends the message loop and shuts CEF down. */
    @Override
    public void close() {
        if (closed) {
            return;
        }
        closed = true;
        for (InProcessBrowser browser : browsers) {
            browser.close();
        }
        if (started.getNow(false)) {
            JNICef.quitMessageLoop();
            try {
                cefThread.join(TimeUnit.SECONDS.toMillis(START_TIMEOUT_SECONDS));
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }
        Runtimes.deleteTree(extractionDir);
    }
}
