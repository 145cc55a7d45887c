package tiberwick.cef;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.List;
import java.util.Map;
import java.util.Objects;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * CEF out of process: ondrel.native-standalone on a fresh extraction
 * directory, spoken to through its line protocol. Views and listeners are
 * called on the channel's callback thread, one call at a time.
 */
final class OutOfProcessRuntime implements CefRuntime {
    /** How long a call waits for the host's answer, and the host for CEF to start. */
    static final Duration CALL_TIMEOUT = Duration.ofSeconds(20);
    private static final Duration EXIT_TIMEOUT = Duration.ofSeconds(10);
    private static final String ALL_EVENTS = "load,nav,cursor,console,dialog,popup";

    private final Path extractionDir;
    private final Path framesDir;
    private final MessageLoop messageLoop;
    private final Process process;
    private final LineChannel channel;
    private final Map<String, OutOfProcessBrowser> browsers = new ConcurrentHashMap<>();
    private final AtomicInteger nextBrowser = new AtomicInteger(1);
    private final Runnable cleanUpAtExit = this::cleanUp;
    // Held while a browser is created and while close() takes the set of
    // browsers: none can be created that close() misses.
    private final Object lifecycle = new Object();
    private volatile boolean closed;

    private OutOfProcessRuntime(Path outputDir, MessageLoop messageLoop) throws IOException {
        Path program = outputDir.resolve("ondrel.native-standalone");
        if (!Files.isExecutable(program)) {
            throw new IOException("no ondrel.native-standalone in " + outputDir.toAbsolutePath());
        }
        this.messageLoop = messageLoop;
        extractionDir = Folders.extractionDir(outputDir);
        Path frames = null;
        Process started = null;
        try {
            frames = Folders.framesDir();
            started = new ProcessBuilder(program.toString(), extractionDir.toString())
                    .redirectError(ProcessBuilder.Redirect.INHERIT)
                    .start();
        } catch (IOException e) {
            Folders.delete(frames);
            Folders.delete(extractionDir);
            throw e;
        }
        framesDir = frames;
        process = started;
        Folders.atExit(cleanUpAtExit);
        channel = new LineChannel(process.getOutputStream(), process.getInputStream(),
                this::answer, this::hostGone, CALL_TIMEOUT);
        channel.start();
    }

    static OutOfProcessRuntime start(Path outputDir, MessageLoop messageLoop) throws IOException {
        OutOfProcessRuntime runtime = new OutOfProcessRuntime(outputDir, messageLoop);
        try {
            runtime.awaitCef();
            if (messageLoop == MessageLoop.AUTOMATIC) {
                runtime.channel.call("cefstartmsgloop", "");
            }
        } catch (RuntimeException e) {
            runtime.close();
            throw e;
        }
        return runtime;
    }

    /** Until CEF has started in the host, or it is clear that it will not. */
    private void awaitCef() {
        long deadline = System.nanoTime() + CALL_TIMEOUT.toNanos();
        while (!DebugLog.contains(extractionDir, "CEF initialized")) {
            String errors = DebugLog.errors(extractionDir);
            if (!process.isAlive() || !errors.isEmpty() || System.nanoTime() > deadline) {
                throw new CefException("CEF did not start in ondrel.native-standalone: "
                        + (errors.isEmpty() ? process.isAlive() ? "no answer within " + CALL_TIMEOUT
                                : "it ended with exit code " + process.exitValue() : errors));
            }
            try {
                Thread.sleep(10);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                throw new CefException("interrupted while CEF started");
            }
        }
    }

    /** The host has gone: what the browsers wait for fails with the reason. */
    private void hostGone(String why) {
        for (OutOfProcessBrowser browser : browsers.values()) {
            browser.fail(new CefException(why));
        }
    }

    /** The host's process, for tests that need it gone. */
    Process process() {
        return process;
    }

    @Override
    public Path extractionDir() {
        return extractionDir;
    }

    @Override
    public Browser createBrowser(String url, View view, FrameListener listener) {
        Objects.requireNonNull(url, "url");
        Objects.requireNonNull(view, "view");
        Objects.requireNonNull(listener, "listener");
        AbstractBrowser.checkUrl(url);
        synchronized (lifecycle) {
            checkOpen();
            return openBrowser(url, view, listener);
        }
    }

    private Browser openBrowser(String url, View view, FrameListener listener) {
        String id = "b" + nextBrowser.getAndIncrement();
        OutOfProcessBrowser browser;
        try {
            browser = new OutOfProcessBrowser(this, id, view, listener,
                    framesDir.resolve(id + ".frame"));
        } catch (IOException e) {
            throw new CefException("cannot make a frame buffer file in " + framesDir, e);
        }
        // The host's create command ends its URL at a "|": such a URL is
        // loaded once the browser exists, exactly as given.
        boolean carried = url.indexOf('|') < 0;
        // Registered first: the host may ask for the geometry before it answers.
        browsers.put(id, browser);
        try {
            // In one write: the subscription is in place before the page can
            // do anything, since the host reads its lines in order.
            channel.callAll(List.of(
                    new String[] {"browsercreate", id + "|" + browser.frameFile() + "|"
                            + browser.frameFileSize() + "|"
                            + (carried ? url : "about:blank")},
                    new String[] {"browser_subscribe_" + id, ALL_EVENTS}));
        } catch (RuntimeException e) {
            browsers.remove(id);
            browser.deleteFrameFile();
            throw e;
        }
        if (!carried) {
            browser.loadUrl(url);  // Its outcome reaches the listener as any load's does.
        }
        return browser;
    }

    @Override
    public void doMessageLoopWork() {
        if (messageLoop != MessageLoop.MANUAL) {
            throw new IllegalStateException("the message loop runs by itself (MessageLoop.AUTOMATIC)");
        }
        checkOpen();
        channel.call("cefdomsgloopwork", "");
    }

    private void checkOpen() {
        if (closed) {
            throw new IllegalStateException("the runtime is closed");
        }
    }

    /** A browser's command, answered by the host; throws CefException with the host's text. */
    String call(String command, String payload) {
        return channel.call(command, payload);
    }

    void forget(OutOfProcessBrowser browser) {
        browsers.remove(browser.id);
    }

    /** The host's requests, on the callback thread. */
    private String answer(String name, String payload) {
        int underscore = name.lastIndexOf('_');
        OutOfProcessBrowser browser = browsers.get(name.substring(underscore + 1));
        if (browser == null) {
            throw new IllegalStateException("no browser " + name.substring(underscore + 1));
        }
        return browser.answer(name.substring(0, underscore + 1), payload);
    }

    /**
     * Closes the browsers, ends the host ("exit") and waits for it; kills it
     * only when it does not end in time. Removes the temporary files.
     */
    @Override
    public void close() {
        synchronized (lifecycle) {
            if (closed) {
                return;
            }
            closed = true;
        }
        try {
            for (OutOfProcessBrowser browser : browsers.values()) {
                browser.closeQuietly();
            }
            if (messageLoop == MessageLoop.AUTOMATIC && channel.closedBecause() == null) {
                try {
                    channel.call("cefquitmsgloop", "");
                } catch (CefException e) {
                    // The host is gone or going: nothing to quit there.
                }
            }
            channel.exit();
            process.getOutputStream().close();
            if (!process.waitFor(EXIT_TIMEOUT.toMillis(), TimeUnit.MILLISECONDS)) {
                process.destroyForcibly().waitFor();
            }
            channel.awaitEnd(EXIT_TIMEOUT);
        } catch (IOException e) {
            process.destroyForcibly();
        } catch (InterruptedException e) {
            process.destroyForcibly();
            Thread.currentThread().interrupt();
        } finally {
            Folders.forgetAtExit(cleanUpAtExit);
            cleanUp();
        }
    }

    /** At close, or at JVM exit for a runtime nobody closed. */
    private void cleanUp() {
        process.destroy();
        Folders.delete(framesDir);
        Folders.delete(extractionDir);
    }
}
