package tiberwick.cef;

/**
 * A listener that passes every event on to another: the base of one that
 * acts on some events itself and leaves the rest to its program's listener,
 * as the views do.
 */
public class ForwardingBrowserListener implements BrowserListener {
    private final BrowserListener delegate;

    /**
     * A listener that passes every event on to {@code delegate}.
     *
     * @param delegate the listener events go to; not null
     */
    protected ForwardingBrowserListener(BrowserListener delegate) {
        this.delegate = java.util.Objects.requireNonNull(delegate, "delegate");
    }

    @Override
    public void onLoadingStateChange(boolean loading, boolean canGoBack, boolean canGoForward) {
        delegate.onLoadingStateChange(loading, canGoBack, canGoForward);
    }

    @Override
    public void onLoadStart(int transitionType) {
        delegate.onLoadStart(transitionType);
    }

    @Override
    public void onLoadEnd(int httpStatusCode) {
        delegate.onLoadEnd(httpStatusCode);
    }

    @Override
    public void onLoadError(int errorCode, String errorText, String failedUrl) {
        delegate.onLoadError(errorCode, errorText, failedUrl);
    }

    @Override
    public void onAddressChange(String url) {
        delegate.onAddressChange(url);
    }

    @Override
    public void onTitleChange(String title) {
        delegate.onTitleChange(title);
    }

    @Override
    public void onCursorChange(CursorType cursor) {
        delegate.onCursorChange(cursor);
    }

    @Override
    public void onConsoleMessage(ConsoleMessage message) {
        delegate.onConsoleMessage(message);
    }

    @Override
    public void onRenderProcessTerminated(TerminationStatus status, int errorCode,
            String errorText) {
        delegate.onRenderProcessTerminated(status, errorCode, errorText);
    }

    @Override
    public void onRuntimeGone(String reason) {
        delegate.onRuntimeGone(reason);
    }

    @Override
    public void onFindResult(FindResult result) {
        delegate.onFindResult(result);
    }
}
