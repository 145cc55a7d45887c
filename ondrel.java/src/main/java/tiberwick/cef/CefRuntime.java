package tiberwick.cef;

import java.io.IOException;
import java.nio.file.FileSystems;
import java.nio.file.Path;
import java.util.List;
import java.util.Objects;

/**
 * A running CEF: the one object to start from. It runs Chromium either in a
 * process of its own or inside this JVM; the two behave alike and differ
 * only in how the runtime is started ({@link #builder()}, or the shortcuts
 * {@link #outOfProcess} and {@link #inProcess}).
 *
 * <pre>
 * try (CefRuntime runtime = CefRuntime.builder().start();
 *      Browser browser = runtime.createBrowser(url, new SizedView(800, 600), frames)) {
 *     ...
 * }
 * </pre>
 *
 * Closing the runtime closes its browsers. A program that forgets to close
 * it still leaves no temporary folders behind when the JVM exits.
 */
public interface CefRuntime extends AutoCloseable {
    /**
     * How a runtime is to start: in a process of its own (the default) or
     * in this JVM, with which message loop, and from which natives: those
     * that ondrel's jar carries (extracted on first use into a cache folder,
     * {@link #nativeCache}), or a native output folder ({@link #nativeDir}).
     *
     * <pre>
     * CefRuntime runtime = CefRuntime.builder()
     *         .inProcess()
     *         .messageLoop(MessageLoop.AUTOMATIC)
     *         .start();
     * </pre>
     */
    final class Builder {
        private Path nativeDir;
        private Path nativeCache;
        private boolean inProcess;
        private MessageLoop messageLoop = MessageLoop.AUTOMATIC;
        private final RuntimeSettings settings = new RuntimeSettings();

        private Builder() {
        }

        /**
         * A native output folder to start from instead of the natives the
         * jar carries: the host, the JNI and runtime libraries and CEF, as
         * the build lays them out.
         *
         * @param nativeDir the folder; not null
         * @return this builder
         */
        public Builder nativeDir(Path nativeDir) {
            this.nativeDir = Objects.requireNonNull(nativeDir, "nativeDir");
            return this;
        }

        /**
         * The folder under which the jar's natives are extracted, into a
         * folder named by their content: once, then reused by later runs and
         * by other JVMs. By default {@code $XDG_CACHE_HOME/ondrel}, or
         * {@code ~/.cache/ondrel}. Not used with {@link #nativeDir}.
         *
         * @param nativeCache the folder, made when missing; not null
         * @return this builder
         * @throws IllegalArgumentException when the folder is not one of the
         *         default file system
         */
        public Builder nativeCache(Path nativeCache) {
            Objects.requireNonNull(nativeCache, "nativeCache");
            if (nativeCache.getFileSystem() != FileSystems.getDefault()) {
                throw new IllegalArgumentException("nativeCache is a folder of the default file"
                        + " system, not of " + nativeCache.getFileSystem());
            }
            this.nativeCache = nativeCache;
            return this;
        }

        /**
         * Chromium runs in a process of its own, ondrel.native-standalone,
         * driven through its line protocol (the default).
         *
         * @return this builder
         */
        public Builder outOfProcess() {
            inProcess = false;
            return this;
        }

        /**
         * Chromium runs inside this JVM, through libondrel.native-jni. CEF
         * starts once per process: a second start fails, also after the
         * first runtime was closed.
         *
         * @return this builder
         */
        public Builder inProcess() {
            inProcess = true;
            return this;
        }

        /**
         * Who drives CEF's message loop; {@link MessageLoop#AUTOMATIC} by default.
         *
         * @param messageLoop the message loop's driver; not null
         * @return this builder
         */
        public Builder messageLoop(MessageLoop messageLoop) {
            this.messageLoop = Objects.requireNonNull(messageLoop, "messageLoop");
            return this;
        }

        /**
         * The folder of the browsers' profile: cookies, local storage,
         * IndexedDB and the HTTP cache are kept there and are found again by
         * the next runtime started on it. Made when missing. One runtime at a
         * time may use a profile, in this or any other process: a second
         * fails to start, saying so. Without a profile nothing persists.
         *
         * @param folder the profile's folder; not null
         * @return this builder
         * @throws IllegalArgumentException when the folder is not one of the
         *         default file system, is its root, or its path holds a
         *         control character
         */
        public Builder profile(Path folder) {
            Objects.requireNonNull(folder, "profile");
            if (folder.getFileSystem() != FileSystems.getDefault()) {
                throw new IllegalArgumentException("profile is a folder of the default file"
                        + " system, not of " + folder.getFileSystem());
            }
            settings.profile(folder);
            return this;
        }

        /**
         * The User-Agent that pages and servers see, in place of Chromium's.
         *
         * @param userAgent the whole text; not null
         * @return this builder
         * @throws IllegalArgumentException when it is empty or holds a
         *         control character
         */
        public Builder userAgent(String userAgent) {
            settings.userAgent(userAgent);
            return this;
        }

        /**
         * The language of Chromium's own texts (a file input's "Choose
         * File") and of the pages' {@code Intl}, such as {@code "de-CH"}:
         * Chromium takes the nearest it has a translation for ("de").
         * Without it, Chromium takes the environment's, as it does on Linux
         * (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), and "en-US" when that names
         * none it has. Pages are also offered this language unless
         * {@link #acceptLanguages} says otherwise.
         *
         * <p>CEF on Linux ignores its own locale setting, so the language is
         * given to Chromium the way it reads one there, before CEF starts:
         * as the environment variable LANGUAGE ({@code "de-CH"} as
         * {@code "de_CH"}). Out of process the host is started with it; in
         * process the runtime sets it in this JVM's environment, where it
         * stays, and leaves it as it is when it says so already. The other
         * variables (LC_ALL, LANG) are left as they are.
         *
         * @param locale a language code; not null
         * @return this builder
         * @throws IllegalArgumentException when it is not a language code
         */
        public Builder locale(String locale) {
            settings.locale(locale);
            return this;
        }

        /**
         * The languages pages are offered, most wanted first: the
         * Accept-Language header and {@code navigator.languages}.
         *
         * @param languages language codes such as {@code "de-CH"}, at least one
         * @return this builder
         * @throws IllegalArgumentException when none is given or one is not a
         *         language code
         */
        public Builder acceptLanguages(String... languages) {
            settings.acceptLanguages(List.of(languages));
            return this;
        }

        /**
         * The least severe lines CEF writes to its log, the extraction
         * directory's debug.log: {@link LogSeverity#INFO} by default, as
         * CEF's own default; {@link LogSeverity#VERBOSE} adds CEF's and
         * Chromium's debugging lines, which fill the log quickly.
         *
         * @param severity the severity; not null
         * @return this builder
         */
        public Builder logSeverity(LogSeverity severity) {
            settings.logSeverity(Objects.requireNonNull(severity, "logSeverity"));
            return this;
        }

        /**
         * The proxy every request goes through, except those to the hosts of
         * {@code bypass}. Chromium reaches the loopback address directly
         * unless {@code "<-loopback>"} is one of them.
         *
         * @param server the proxy, in Chromium's form: {@code "host:port"},
         *        {@code "socks5://host:port"}, or per scheme
         *        ({@code "http=host:port;https=host:port"})
         * @param bypass hosts and patterns reached directly, such as
         *        {@code "*.example.com"} or {@code "10.0.0.0/8"}
         * @return this builder
         * @throws IllegalArgumentException when the server is empty or either
         *         holds a space, or an entry of {@code bypass} a separator
         */
        public Builder proxy(String server, String... bypass) {
            settings.proxy(server, List.of(bypass));
            return this;
        }

        /**
         * Opens Chromium's DevTools remote debugging on {@code port} of the
         * loopback address (off by default). Anyone on this machine can then
         * drive the browsers, read their pages and their cookies.
         *
         * @param port from 1024 to 65535
         * @return this builder
         * @throws IllegalArgumentException when the port is outside that range
         */
        public Builder remoteDebuggingPort(int port) {
            settings.remoteDebuggingPort(port);
            return this;
        }

        /**
         * Starts the runtime.
         *
         * @return the running runtime, to be closed
         * @throws IllegalStateException when neither the jar carries natives
         *         for this system nor a native folder was given, or this JVM
         *         has started CEF in process before
         * @throws IOException when the natives cannot be extracted, or the
         *         folder holds no ondrel build; the message says why
         * @throws CefException when CEF does not start, also when another
         *         runtime uses the profile; the message says why
         */
        public CefRuntime start() throws IOException {
            Path natives = nativeDir != null ? nativeDir : jarNatives();
            return inProcess ? InProcessRuntime.start(natives, messageLoop, settings)
                    : OutOfProcessRuntime.start(natives, messageLoop, settings);
        }

        private Path jarNatives() throws IOException {
            NativeBundle bundle = NativeBundle.ofThisJar().orElseThrow(() ->
                    new IllegalStateException("no natives: this jar holds the classes alone;"
                            + " use ondrel's jar with natives, or call nativeDir(...)"));
            String os = System.getProperty("os.name");
            String arch = System.getProperty("os.arch");
            if (!os.equals("Linux") || !(arch.equals("amd64") || arch.equals("x86_64"))) {
                throw new IllegalStateException("ondrel's natives are for Linux on x86-64, not "
                        + os + " on " + arch);
            }
            return bundle.extractUnder(nativeCache != null ? nativeCache
                    : NativeBundle.defaultCache());
        }
    }

    /**
     * A builder of a runtime, out of process unless it says otherwise.
     *
     * @return a new builder
     */
    static Builder builder() {
        return new Builder();
    }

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
        return builder().nativeDir(nativeDir).messageLoop(messageLoop).start();
    }

    /**
     * Starts CEF inside this JVM through libondrel.native-jni of the native
     * output folder {@code nativeDir}, with the message loop running on a
     * thread of its own. CEF starts once per process: a second call fails,
     * also after the first runtime was closed.
     *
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
        return builder().nativeDir(nativeDir).inProcess().messageLoop(messageLoop).start();
    }

    /**
     * A browser to open on {@code url}: its builder takes the view, the
     * frames' receiver, the page's listener and the dialogs' handler. The
     * view answers Chromium's questions about size, screen and position; the
     * listeners and the view are called on threads of the runtime, one call
     * at a time, and may call the browser. Calls made on the browser before
     * Chromium has created it ({@link Browser#isReady()}) wait and are made
     * once it has. Out of process, a {@code url} holding "|" (which the
     * host's command line cannot carry) is loaded after "about:blank", which
     * stays in the browser's history.
     *
     * @param url the first page; not null
     * @return the builder of the browser
     * @throws IllegalArgumentException when {@code url} holds a line break
     */
    BrowserBuilder newBrowser(String url);

    /**
     * Opens a browser on {@code url} whose frames go to {@code frames}; a
     * shortcut of {@link #newBrowser}.
     *
     * @param url the first page; not null
     * @param view the view's geometry and screen; not null
     * @param frames the frames' receiver; not null
     * @return the new browser, to be closed
     * @throws IllegalStateException when the runtime is closed
     * @throws CefException when the runtime cannot open the browser
     * @throws NullPointerException when the view has no rectangle yet; a
     *         view that throws when asked for it or its screen fails this
     *         call with its own exception
     */
    default Browser createBrowser(String url, View view, FrameListener frames) {
        return newBrowser(url).view(view).frames(frames).open();
    }

    /**
     * The same, with {@code listener} hearing what the page does.
     *
     * @param url the first page; not null
     * @param view the view's geometry and screen; not null
     * @param frames the frames' receiver; not null
     * @param listener the page's listener; not null
     * @return the new browser, to be closed
     * @throws IllegalStateException when the runtime is closed
     * @throws CefException when the runtime cannot open the browser
     * @throws NullPointerException when the view has no rectangle yet; a
     *         view that throws when asked for it or its screen fails this
     *         call with its own exception
     */
    default Browser createBrowser(String url, View view, FrameListener frames,
            BrowserListener listener) {
        return newBrowser(url).view(view).frames(frames).listener(listener).open();
    }

    /**
     * The cookies of the runtime's pages, to read, set and delete.
     *
     * @return the store; the same object on every call
     */
    CookieStore cookies();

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
