package tiberwick.cef;

import java.nio.file.Path;
import java.util.concurrent.CompletableFuture;

/**
 * What both runtimes do alike: one extraction directory, the browsers'
 * callback lanes, a message loop that runs by itself or is pumped, and one
 * close. A subclass opens browsers ({@link #open}), makes one pass of CEF's
 * work ({@link #pumpOnce}) and shuts CEF down ({@link #shutDown}).
 */
abstract class AbstractRuntime implements CefRuntime {
    final Path extractionDir;
    final MessageLoop messageLoop;
    private final CallbackPool eventPool = new CallbackPool("ondrel-events");
    // Held while a browser is opened and while close() begins: none can be
    // opened that close() misses.
    private final Object lifecycle = new Object();
    private volatile boolean closed;
    private final CookieStore cookies = new NativeCookieStore(question -> {
        synchronized (lifecycle) {
            if (closed) {
                return CompletableFuture.failedFuture(new CefException("the runtime is closed"));
            }
            return askCookies(question);
        }
    }, eventPool.newLane());

    AbstractRuntime(Path extractionDir, MessageLoop messageLoop) {
        this.extractionDir = extractionDir;
        this.messageLoop = messageLoop;
    }

    /**
     * Asks the natives' cookie store; called while no close can begin. The
     * answer may complete on any thread.
     */
    abstract CompletableFuture<String> askCookies(NativeCookieStore.Question question);

    @Override
    public final CookieStore cookies() {
        return cookies;
    }

    /** Opens the browser {@code wanted} describes; called while no close can begin. */
    abstract Browser open(BrowserBuilder wanted);

    /** Asks for one pass of CEF's work. */
    abstract void pumpOnce();

    /** Closes the browsers, stops CEF and removes the temporary files; called once. */
    abstract void shutDown();

    /** A lane of its own for a browser's listener. */
    final CallbackLane newEventLane() {
        return eventPool.newLane();
    }

    @Override
    public final Path extractionDir() {
        return extractionDir;
    }

    @Override
    public final BrowserBuilder newBrowser(String url) {
        return new BrowserBuilder(url, wanted -> {
            synchronized (lifecycle) {
                checkOpen();
                return open(wanted);
            }
        });
    }

    @Override
    public final void doMessageLoopWork() {
        if (messageLoop != MessageLoop.MANUAL) {
            throw new IllegalStateException(
                    "the message loop runs by itself (MessageLoop.AUTOMATIC)");
        }
        checkOpen();
        pumpOnce();
    }

    final void checkOpen() {
        if (closed) {
            throw new IllegalStateException("the runtime is closed");
        }
    }

    @Override
    public final void close() {
        synchronized (lifecycle) {
            if (closed) {
                return;
            }
            closed = true;
        }
        try {
            shutDown();
        } finally {
            eventPool.shutdown();
        }
    }
}
