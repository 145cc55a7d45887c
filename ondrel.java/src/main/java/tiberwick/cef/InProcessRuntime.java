package tiberwick.cef;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Objects;
import java.util.Set;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import tiberwick.cef.jni.JNICef;

/**
 * CEF in this process, through libondrel.native-jni. CEF's rules on threads
 * are kept here: one thread of this runtime ("ondrel-cef") initialises CEF,
 * runs or pumps its message loop and shuts it down; views and listeners are
 * called on it. CEF starts once per process.
 */
final class InProcessRuntime implements CefRuntime {
    private static final long START_TIMEOUT_SECONDS = 30;
    private static final long STOP_TIMEOUT_SECONDS = 10;
    private static final Object STARTED_LOCK = new Object();
    private static boolean startedOnce;  // Guarded by STARTED_LOCK.
    private static final Runnable STOP = () -> { };

    private final Path extractionDir;
    private final MessageLoop messageLoop;
    private final Thread cefThread;
    private final CompletableFuture<Boolean> started = new CompletableFuture<>();
    /** MANUAL: passes asked for, and the end (STOP). */
    private final BlockingQueue<Runnable> work = new LinkedBlockingQueue<>();
    private final Set<InProcessBrowser> browsers = ConcurrentHashMap.newKeySet();
    private final CallbackPool eventPool = new CallbackPool("ondrel-events");
    private final Runnable cleanUpAtExit;
    // Held while a browser is created and while close() takes the set of
    // browsers: none can be created that close() misses.
    private final Object lifecycle = new Object();
    private volatile boolean closed;

    /** Everything but CEF: a folder that cannot serve fails here and uses up nothing. */
    private InProcessRuntime(Path outputDir, MessageLoop messageLoop) throws IOException {
        this.messageLoop = messageLoop;
        Path library = outputDir.resolve("libondrel.native-jni.so");
        for (String needed : new String[] {"libondrel.native-jni.so", "libcef.so"}) {
            if (!Files.isRegularFile(outputDir.resolve(needed))) {
                throw new IOException("no " + needed + " in " + outputDir.toAbsolutePath());
            }
        }
        extractionDir = Folders.extractionDir(outputDir);
        Path dir = extractionDir;
        cleanUpAtExit = () -> {
            close();  // CEF removes what it made only when it shuts down.
            Folders.delete(dir);
        };
        Folders.atExit(cleanUpAtExit);
        try {
            System.load(library.toAbsolutePath().toString());
        } catch (UnsatisfiedLinkError e) {
            Folders.forgetAtExit(cleanUpAtExit);
            Folders.delete(extractionDir);
            throw new IOException("cannot load " + library + ": " + e.getMessage(), e);
        }
        cefThread = new Thread(this::runCef, "ondrel-cef");
        cefThread.setDaemon(true);
    }

    static InProcessRuntime start(Path outputDir, MessageLoop messageLoop) throws IOException {
        InProcessRuntime runtime;
        // Only a start that reaches CEF counts: CEF cannot start again after it.
        synchronized (STARTED_LOCK) {
            checkNotStarted();
            runtime = new InProcessRuntime(outputDir, messageLoop);
            startedOnce = true;
            runtime.cefThread.start();
        }
        boolean ok;
        try {
            ok = runtime.started.get(START_TIMEOUT_SECONDS, TimeUnit.SECONDS);
        } catch (ExecutionException | TimeoutException e) {
            ok = false;
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            ok = false;
        }
        if (!ok) {
            String errors = DebugLog.errors(runtime.extractionDir);
            runtime.close();
            throw new CefException("CEF did not start in process: "
                    + (errors.isEmpty() ? "no reason in its log" : errors));
        }
        return runtime;
    }

    private static void checkNotStarted() {
        if (startedOnce) {
            throw new IllegalStateException("CEF starts once per process: this JVM has"
                    + " already started the in-process runtime (use the out-of-process"
                    + " runtime for another one)");
        }
    }

    CallbackLane newEventLane() {
        return eventPool.newLane();
    }

    /** The CEF thread: all of CEF's life, then the temporary files. */
    private void runCef() {
        boolean ok = false;
        try {
            ok = JNICef.initializeNative(extractionDir.toString());
        } finally {
            started.complete(ok);
        }
        if (ok) {
            if (messageLoop == MessageLoop.AUTOMATIC) {
                JNICef.runMessageLoop();
            } else {
                pumpUntilStopped();
            }
            JNICef.shutdownNative();
        }
    }

    private void pumpUntilStopped() {
        try {
            for (Runnable pass; (pass = work.take()) != STOP; ) {
                pass.run();
            }
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    boolean onCefThread() {
        return Thread.currentThread() == cefThread;
    }

    @Override
    public Path extractionDir() {
        return extractionDir;
    }

    @Override
    public BrowserBuilder newBrowser(String url) {
        return new BrowserBuilder(url, this::open);
    }

    private Browser open(BrowserBuilder spec) {
        synchronized (lifecycle) {
            checkOpen();
            AbstractBrowser.openingViewRect(spec.view());
            spec.view().screenInfo();
            InProcessBrowser browser = new InProcessBrowser(this, spec);
            browsers.add(browser);
            return browser;
        }
    }

    @Override
    public void doMessageLoopWork() {
        if (messageLoop != MessageLoop.MANUAL) {
            throw new IllegalStateException("the message loop runs by itself (MessageLoop.AUTOMATIC)");
        }
        checkOpen();
        work.add(JNICef::doMessageLoopWork);
    }

    private void checkOpen() {
        if (closed) {
            throw new IllegalStateException("the runtime is closed");
        }
    }

    void forget(InProcessBrowser browser) {
        browsers.remove(browser);
    }

    /** Closes the browsers, ends the message loop and shuts CEF down. */
    @Override
    public void close() {
        synchronized (lifecycle) {
            if (closed) {
                return;
            }
            closed = true;
        }
        for (InProcessBrowser browser : browsers) {
            browser.close();
        }
        if (started.getNow(false)) {
            if (messageLoop == MessageLoop.AUTOMATIC) {
                JNICef.quitMessageLoop();
            } else {
                work.add(STOP);
            }
            // From a callback, CEF shuts down after it returns.
            if (!onCefThread()) {
                try {
                    cefThread.join(TimeUnit.SECONDS.toMillis(STOP_TIMEOUT_SECONDS));
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                }
            }
        }
        Folders.forgetAtExit(cleanUpAtExit);
        Folders.delete(extractionDir);
        eventPool.shutdown();
    }
}
