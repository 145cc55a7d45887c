package tiberwick.cef;

/**
 * Answers the page's dialogs ({@code alert}, {@code confirm},
 * {@code prompt}, and the prompt before leaving a page). The page waits
 * until a dialog is answered, once, from any thread, now or later. Without
 * a handler, or when it throws before answering, a dialog is dismissed as a
 * windowless browser does: alert returns, confirm is false, prompt is null,
 * and the page is left. Called as a {@link BrowserListener} is.
 */
@FunctionalInterface
public interface JsDialogHandler {
    /**
     * The page opened {@code dialog}.
     *
     * @param dialog the dialog, to answer once
     */
    void onJsDialog(JsDialog dialog);
}
