package tiberwick.cef;

/**
 * What a page did. Every method does nothing unless overridden, so a
 * listener overrides what it needs. Given to a browser when it opens
 * ({@link BrowserBuilder#listener}, {@link CefRuntime#createBrowser(String,
 * View, FrameListener, BrowserListener)}); the views take one in their
 * constructors. Called on a thread of the runtime, one call at a time, in
 * the order the page did things. The page's dialogs go to a
 * {@link JsDialogHandler}.
 */
public interface BrowserListener {
    /**
     * The browser started or stopped loading; the history's state.
     *
     * @param loading true while the browser loads
     * @param canGoBack whether {@link Browser#goBack()} has a page to go to
     * @param canGoForward whether {@link Browser#goForward()} has a page to go to
     */
    default void onLoadingStateChange(boolean loading, boolean canGoBack, boolean canGoForward) {
    }

    /**
     * The main frame started loading a document; {@code transitionType} is CEF's.
     *
     * @param transitionType CEF's {@code cef_transition_type_t}: how the load came about
     */
    default void onLoadStart(int transitionType) {
    }

    /**
     * The main frame's document loaded, with its HTTP status (200 for data: and file: URLs).
     * After {@link #onLoadError} it is Chromium's error page, shown in place of the document
     * that failed, that loaded: its status is 0.
     *
     * @param httpStatusCode the document's HTTP status, 0 for an error page
     */
    default void onLoadEnd(int httpStatusCode) {
    }

    /**
     * The main frame's load failed: Chromium's net error, such as -105
     * "ERR_NAME_NOT_RESOLVED".
     *
     * @param errorCode Chromium's net error number, negative
     * @param errorText its name, such as "ERR_NAME_NOT_RESOLVED"
     * @param failedUrl the address that failed to load
     */
    default void onLoadError(int errorCode, String errorText, String failedUrl) {
    }

    /**
     * The main frame's address changed, by a load or by a fragment alone.
     *
     * @param url the new address
     */
    default void onAddressChange(String url) {
    }

    /**
     * The page's title changed.
     *
     * @param title the new title
     */
    default void onTitleChange(String title) {
    }

    /**
     * The cursor the page asks for at the mouse.
     *
     * @param cursor the cursor; never null
     */
    default void onCursorChange(CursorType cursor) {
    }

    /**
     * The page wrote to its console.
     *
     * @param message what it wrote, with its level and where
     */
    default void onConsoleMessage(ConsoleMessage message) {
    }

    /**
     * The page's renderer process ended: the view keeps showing its last
     * frame, and the page comes back when the browser loads again
     * ({@link Browser#reload}). Evaluations still waiting fail with the
     * reason, and so does each new one until a load brings a renderer back.
     *
     * @param status how it ended
     * @param errorCode the process's exit code or signal, as Chromium tells it
     * @param errorText CEF's text of it, what Chrome's "Aw, Snap!" page shows
     *        (on Linux the code's number)
     */
    default void onRenderProcessTerminated(TerminationStatus status, int errorCode,
            String errorText) {
    }

    /**
     * The runtime the browser ran in has gone (out of process: its host
     * ended or was killed, or CEF ended it on a fatal error): the browser's
     * calls fail from now on. Another runtime can be started.
     *
     * @param reason why, as far as it is known
     */
    default void onRuntimeGone(String reason) {
    }

    /**
     * What {@link Browser#find} found; a find may tell several, the last final.
     *
     * @param result the matches and the active one
     */
    default void onFindResult(FindResult result) {
    }
}
