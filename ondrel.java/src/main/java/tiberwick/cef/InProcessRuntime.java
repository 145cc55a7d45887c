package tiberwick.cef;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Set;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import tiberwick.cef.jni.JNICef;
import tiberwick.cef.jni.JNICookies;

/**
 * CEF in this process, through libondrel.native-jni. CEF's rules on threads
 * are kept here: one thread of this runtime ("ondrel-cef") initialises CEF,
 * runs or pumps its message loop and shuts it down; views and listeners are
 * called on it. CEF starts once per process.
 */
final class InProcessRuntime extends AbstractRuntime {
    private static final long START_TIMEOUT_SECONDS = 30;
    private static final long STOP_TIMEOUT_SECONDS = 10;
    private static final Object STARTED_LOCK = new Object();
    private static boolean startedOnce;  // Guarded by STARTED_LOCK.
    private static final Runnable STOP = () -> { };

    private final Thread cefThread;
    private final CompletableFuture<Boolean> started = new CompletableFuture<>();
    /** Why the settings were refused before CEF was reached; set before {@link #started}. */
    private volatile String refusal;
    /** MANUAL: passes asked for, and the end (STOP). */
    private final BlockingQueue<Runnable> work = new LinkedBlockingQueue<>();
    private final Set<InProcessBrowser> browsers = ConcurrentHashMap.newKeySet();
    private final Runnable cleanUpAtExit;

    /** Everything but CEF: a folder that cannot serve fails here and uses up nothing. */
    private InProcessRuntime(Path nativeDir, MessageLoop messageLoop, RuntimeSettings settings)
            throws IOException {
        super(checkedExtractionDir(nativeDir), messageLoop);
        Path library = nativeDir.resolve("libondrel.native-jni.so");
        Path dir = extractionDir;
        cleanUpAtExit = () -> {
            close();  // CEF removes what it made only when it shuts down.
            Folders.delete(dir);
        };
        Folders.atExit(cleanUpAtExit);
        try {
            settings.writeTo(extractionDir);
            System.load(library.toAbsolutePath().toString());
        } catch (IOException e) {
            Folders.forgetAtExit(cleanUpAtExit);
            Folders.delete(extractionDir);
            throw e;
        } catch (UnsatisfiedLinkError e) {
            Folders.forgetAtExit(cleanUpAtExit);
            Folders.delete(extractionDir);
            throw new IOException("cannot load " + library + ": " + e.getMessage(), e);
        }
        cefThread = new Thread(this::runCef, "ondrel-cef");
        cefThread.setDaemon(true);
    }

    /** A new extraction directory, once the folder holds what is needed. */
    private static Path checkedExtractionDir(Path nativeDir) throws IOException {
        for (String needed : new String[] {"libondrel.native-jni.so", "libcef.so"}) {
            if (!Files.isRegularFile(nativeDir.resolve(needed))) {
                throw new IOException("no " + needed + " in " + nativeDir.toAbsolutePath());
            }
        }
        return Folders.extractionDir(nativeDir);
    }

    static InProcessRuntime start(Path nativeDir, MessageLoop messageLoop,
            RuntimeSettings settings) throws IOException {
        InProcessRuntime runtime;
        // Only a start that reaches CEF counts: CEF cannot start again after it.
        synchronized (STARTED_LOCK) {
            checkNotStarted();
            runtime = new InProcessRuntime(nativeDir, messageLoop, settings);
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
        String refused = runtime.refusal;
        if (!ok && refused != null) {
            // Refused before CEF was reached: CEF may still start later.
            runtime.close();
            synchronized (STARTED_LOCK) {
                startedOnce = false;
            }
            throw new CefException("CEF did not start in process: " + refused);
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

    /** The CEF thread: all of CEF's life, then the temporary files. */
    private void runCef() {
        boolean ok = false;
        try {
            ok = JNICef.initializeNative(extractionDir.toString());
        } catch (IllegalStateException refused) {
            refusal = refused.getMessage();
            return;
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
    Browser open(BrowserBuilder wanted) {
        AbstractBrowser.openingViewRect(wanted.view());
        wanted.view().screenInfo();
        InProcessBrowser browser = new InProcessBrowser(this, wanted);
        browsers.add(browser);
        if (wanted.setsUpPages()) {
            wanted.setUp(browser);
            browser.loadFirst(wanted.url());
        }
        return browser;
    }

    @Override
    CompletableFuture<String> askCookies(NativeCookieStore.Question question) {
        if (!started.getNow(false)) {
            return CompletableFuture.failedFuture(new CefException("CEF has not started"));
        }
        JNICookies.Answer answer = new JNICookies.Answer();
        switch (question.operation()) {
            case "get" -> JNICookies.visit(question.url(), answer);
            case "set" -> JNICookies.set(question.url(), question.last(), answer);
            case "delete" -> JNICookies.delete(question.url(), question.last(), answer);
            default -> JNICookies.flush(answer);
        }
        return answer.future();
    }

    @Override
    void pumpOnce() {
        work.add(JNICef::doMessageLoopWork);
    }

    void forget(InProcessBrowser browser) {
        browsers.remove(browser);
    }

    /** Closes the browsers, ends the message loop and shuts CEF down. */
    @Override
    void shutDown() {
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
    }
}
