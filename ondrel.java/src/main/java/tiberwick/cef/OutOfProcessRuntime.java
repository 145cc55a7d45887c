package tiberwick.cef;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicLong;

/**
 * CEF out of process: ondrel.native-standalone on a fresh extraction
 * directory, spoken to through its line protocol. Views and listeners are
 * called on the channel's callback thread, one call at a time.
 */
final class OutOfProcessRuntime extends AbstractRuntime {
    /** How long a call waits for the host's answer, and the host for CEF to start. */
    static final Duration CALL_TIMEOUT = Duration.ofSeconds(20);
    private static final Duration EXIT_TIMEOUT = Duration.ofSeconds(10);
    private static final String ALL_EVENTS = EventGroup.defaultNames();

    private final Path framesDir;
    private final Process process;
    private final LineChannel channel;
    private final Map<String, OutOfProcessBrowser> browsers = new ConcurrentHashMap<>();
    // Views and frame listeners are called on the render pool; browser
    // listeners on the event pool, each browser on a lane of its own.
    private final CallbackPool renderPool = new CallbackPool("ondrel-render");
    private final AtomicInteger nextBrowser = new AtomicInteger(1);
    // Cookie questions the host has not answered yet, by their opId.
    private final Map<String, CompletableFuture<String>> cookieAnswers = new ConcurrentHashMap<>();
    private final AtomicLong nextCookieQuestion = new AtomicLong(1);
    // A runtime nobody closed is closed at exit: the host ends as it should.
    private final Runnable cleanUpAtExit = this::close;

    private OutOfProcessRuntime(Path nativeDir, MessageLoop messageLoop, RuntimeSettings settings)
            throws IOException {
        super(checkedExtractionDir(nativeDir), messageLoop);
        Path program = nativeDir.resolve("ondrel.native-standalone");
        Path frames = null;
        Process started = null;
        try {
            settings.writeTo(extractionDir);
            frames = Folders.framesDir();
            ProcessBuilder host = new ProcessBuilder(program.toString(), extractionDir.toString())
                    .redirectError(ProcessBuilder.Redirect.INHERIT);
            // Chromium takes its language from the environment, before CEF starts.
            settings.languageVariable().ifPresent(
                    language -> host.environment().put("LANGUAGE", language));
            started = host.start();
        } catch (IOException e) {
            Folders.delete(frames);
            Folders.delete(extractionDir);
            throw e;
        }
        framesDir = frames;
        process = started;
        Folders.atExit(cleanUpAtExit);
        channel = new LineChannel(process.getOutputStream(), process.getInputStream(),
                new LineChannel.RequestHandler() {
                    @Override
                    public java.util.concurrent.Executor executorFor(String name) {
                        return laneFor(name);
                    }

                    @Override
                    public String answer(String name, String payload) {
                        return OutOfProcessRuntime.this.answer(name, payload);
                    }
                }, this::hostGone, CALL_TIMEOUT);
        channel.start();
    }

    /** A new extraction directory, once the folder holds the host. */
    private static Path checkedExtractionDir(Path nativeDir) throws IOException {
        if (!Files.isExecutable(nativeDir.resolve("ondrel.native-standalone"))) {
            throw new IOException("no ondrel.native-standalone in " + nativeDir.toAbsolutePath());
        }
        return Folders.extractionDir(nativeDir);
    }

    static OutOfProcessRuntime start(Path nativeDir, MessageLoop messageLoop,
            RuntimeSettings settings) throws IOException {
        OutOfProcessRuntime runtime = new OutOfProcessRuntime(nativeDir, messageLoop, settings);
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

    /** Until CEF has started in the host; a failure says why, from CEF's log. */
    private void awaitCef() {
        try {
            channel.call("cefstarted", "");
        } catch (CefException e) {
            String errors = DebugLog.errors(extractionDir);
            throw new CefException("CEF did not start in ondrel.native-standalone: "
                    + (!errors.isEmpty() ? errors : process.isAlive() ? e.getMessage()
                            : "it ended with exit code " + exitCode()), e);
        }
    }

    /** The host's exit code, once it has ended. */
    private int exitCode() {
        try {
            return process.waitFor();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            return -1;
        }
    }

    /** The host has gone: what the browsers wait for fails with the reason, after their events. */
    private void hostGone(String closed) {
        // A fatal error of CEF's ends the host after saying why in its log.
        String fatal = DebugLog.lastFatal(extractionDir);
        String why = fatal.isEmpty() ? closed : closed + " (" + fatal + ")";
        for (String opId : cookieAnswers.keySet()) {
            CompletableFuture<String> answer = cookieAnswers.remove(opId);
            if (answer != null) {
                answer.completeExceptionally(new CefException(why));
            }
        }
        for (OutOfProcessBrowser browser : browsers.values()) {
            browser.lane.execute(() -> {
                browser.fail(new CefException(why));
                browser.events.runtimeGone(why);
            });
        }
    }

    /** True on a thread that answers the host's geometry and paint requests. */
    boolean onRenderThread() {
        return renderPool.owns(Thread.currentThread());
    }

    CallbackLane newRenderLane() {
        return renderPool.newLane();
    }

    /** The host's process, for tests that need it gone. */
    Process process() {
        return process;
    }

    @Override
    Browser open(BrowserBuilder wanted) {
        String url = wanted.url();
        String id = "b" + nextBrowser.getAndIncrement();
        // The host's create command ends its URL at a "|": such a URL is
        // loaded once the browser exists, exactly as given.
        boolean carried = url.indexOf('|') < 0 && !wanted.setsUpPages();
        OutOfProcessBrowser browser;
        try {
            browser = new OutOfProcessBrowser(this, id, wanted, framesDir.resolve(id + ".frame"),
                    carried ? new String[0]
                            : new String[] {"about:blank"});
        } catch (IOException e) {
            throw new CefException("cannot make a frame buffer file in " + framesDir, e);
        }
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
            wanted.setUp(browser);
            browser.loadFirst(url);
        }
        return browser;
    }

    @Override
    CompletableFuture<String> askCookies(NativeCookieStore.Question question) {
        String opId = Long.toString(nextCookieQuestion.getAndIncrement());
        CompletableFuture<String> answer = new CompletableFuture<>();
        cookieAnswers.put(opId, answer);
        String payload = switch (question.operation()) {
            case "get" -> opId + "|" + FreeText.escape(question.url());
            case "flush" -> opId;
            default -> opId + "|" + FreeText.escapeField(question.url()) + "|"
                    + FreeText.escape(question.last());
        };
        try {
            channel.call("cookies-" + question.operation(), payload);
        } catch (RuntimeException e) {
            cookieAnswers.remove(opId);
            answer.completeExceptionally(e);
        }
        return answer;
    }

    /** The host's "cookies-result" opId|ok|value. */
    private String cookieResult(String payload) {
        String[] fields = payload.split("\\|", 3);
        CompletableFuture<String> answer = fields.length == 3 ? cookieAnswers.remove(fields[0])
                : null;
        if (answer == null) {
            throw new IllegalArgumentException("no cookie question " + fields[0] + " waiting");
        }
        String value = FreeText.unescape(fields[2]);
        if (fields[1].equals("t")) {
            answer.complete(value);
        } else {
            answer.completeExceptionally(new CefException(value));
        }
        return "";
    }

    @Override
    void pumpOnce() {
        channel.call("cefdomsgloopwork", "");
    }

    /** A browser's command, answered by the host; throws CefException with the host's text. */
    String call(String command, String payload) {
        return channel.call(command, payload);
    }

    /** True once the host has gone (ended, killed, or no longer reading). */
    boolean hostGone() {
        return channel.closedBecause() != null;
    }

    void forget(OutOfProcessBrowser browser) {
        browsers.remove(browser.id);
    }

    /** The browser a request of the host names, or null. */
    private OutOfProcessBrowser browserOf(String name) {
        return browsers.get(name.substring(name.lastIndexOf('_') + 1));
    }

    /**
     * Geometry and paints on the browser's render lane, the host waiting;
     * events at once on the reader thread, which only hands them to the
     * browser's own lane.
     */
    private java.util.concurrent.Executor laneFor(String name) {
        OutOfProcessBrowser browser = browserOf(name);
        return browser != null && OutOfProcessBrowser.isRenderRequest(name) ? browser.renderLane
                : Runnable::run;
    }

    /** A request of the host, on the executor {@link #laneFor} named. */
    private String answer(String name, String payload) {
        if (name.equals("cookies-result")) {
            return cookieResult(payload);
        }
        OutOfProcessBrowser browser = browserOf(name);
        if (browser == null) {
            throw new IllegalStateException("no browser " + name.substring(name.lastIndexOf('_') + 1));
        }
        return browser.answer(name.substring(0, name.lastIndexOf('_') + 1), payload);
    }

    /**
     * Closes the browsers, ends the host ("exit") and waits for it; kills it
     * only when it does not end in time. Removes the temporary files.
     */
    @Override
    void shutDown() {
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
            renderPool.shutdown();
        }
    }

    /** At close, or at JVM exit for a runtime nobody closed. */
    private void cleanUp() {
        process.destroy();
        Folders.delete(framesDir);
        Folders.delete(extractionDir);
    }
}
