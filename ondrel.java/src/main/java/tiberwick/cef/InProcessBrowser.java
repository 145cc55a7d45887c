package tiberwick.cef;

import tiberwick.cef.jni.JNIBrowser;
import tiberwick.cef.jni.JNIBrowserExtensions;

/**
 * A browser of the in-process runtime. Every native call holds the
 * browser's lock while it uses the handle, so none can reach a browser that
 * a concurrent close has let go; the natives only queue work for CEF's
 * thread, so the lock is never held for long.
 */
final class InProcessBrowser extends AbstractBrowser {
    /** Every event group but new windows: the library tells what the listener wants. */
    private static final int ALL_EVENTS = EventGroup.defaultBits();

    private final JNIBrowser browser = new JNIBrowser();
    private final InProcessRuntime runtime;

    InProcessBrowser(InProcessRuntime runtime, BrowserBuilder wanted) {
        // Set up on a blank page first, the pages it is for come after it.
        super(wanted, runtime.newEventLane(),
                wanted.setsUpPages() ? new String[] {"about:blank"} : new String[0]);
        this.runtime = runtime;
        RenderCallback callback = new RenderCallback(wanted.view(), wanted.frameListener(),
                whenReady::open, this::closed, this::framePainted);
        browser.nativeBrowserHandle =
                JNIBrowserExtensions.createBrowser(wanted.setsUpPages() ? "about:blank" : wanted.url(),
                        callback, events, ALL_EVENTS);
        if (browser.nativeBrowserHandle == 0) {
            String why = DebugLog.lastError(runtime.extractionDir);
            throw new CefException("CEF refused to create the browser"
                    + (why.isEmpty() ? "" : ": " + why));
        }
    }

    /** The browser's natives, while it is open. */
    private JNIBrowser natives() {
        if (browser.nativeBrowserHandle == 0) {
            throw new IllegalStateException(CLOSED);
        }
        return browser;
    }

    @Override
    boolean onRenderThread() {
        return runtime.onCefThread();
    }

    @Override
    String name() {
        return "the browser";
    }

    @Override
    synchronized boolean sendIsReady() {
        return browser.nativeBrowserHandle != 0 && browser.isReady();
    }

    @Override
    synchronized void sendResized() {
        natives().wasResized();
    }

    @Override
    synchronized void sendMouseMove(int x, int y, boolean leave, int modifiers) {
        JNIBrowserExtensions.sendMouseMoveEvent(natives(), x, y, leave, modifiers);
    }

    @Override
    synchronized void sendMouseButton(MouseButton button, int x, int y, boolean up,
            int clickCount, int modifiers) {
        JNIBrowserExtensions.sendMouseClickEvent(natives(), x, y, button.cefCode(), up,
                clickCount, modifiers);
    }

    @Override
    synchronized void sendWheel(int x, int y, int deltaX, int deltaY, int modifiers) {
        JNIBrowserExtensions.sendMouseWheelEvent(natives(), x, y, deltaX, deltaY, modifiers);
    }

    @Override
    synchronized void sendKey(KeyEventType type, int windowsKeyCode, char character,
            int modifiers) {
        JNIBrowserExtensions.sendKeyEvent(natives(), type.cefCode(), modifiers,
                windowsKeyCode, character);
    }

    @Override
    synchronized void sendInsertText(String text) {
        JNIBrowserExtensions.commitText(natives(), text);
    }

    @Override
    synchronized void sendFocus(boolean focus) {
        JNIBrowserExtensions.setFocus(natives(), focus);
    }

    @Override
    synchronized void sendGoBack() {
        JNIBrowserExtensions.goBack(natives());
    }

    @Override
    synchronized void sendGoForward() {
        JNIBrowserExtensions.goForward(natives());
    }

    @Override
    synchronized void sendStopLoad() {
        JNIBrowserExtensions.stopLoad(natives());
    }

    @Override
    synchronized void sendReload(boolean ignoreCache) {
        natives().reload(ignoreCache);
    }

    @Override
    synchronized void sendLoadUrl(String loadId, String url) {
        JNIBrowserExtensions.loadUrlTold(natives(), loadId, url);
    }

    @Override
    synchronized void sendExecuteJavaScript(String script) {
        JNIBrowserExtensions.executeJavaScript(natives(), script);
    }

    @Override
    synchronized void sendEvaluate(String evalId, String expression) {
        JNIBrowserExtensions.evaluate(natives(), evalId, expression);
    }

    @Override
    synchronized void sendInvalidate() {
        JNIBrowserExtensions.invalidate(natives());
    }

    @Override
    synchronized void sendFrameRate(int framesPerSecond) {
        JNIBrowserExtensions.setFrameRate(natives(), framesPerSecond);
    }

    @Override
    synchronized void sendZoomLevel(double zoomLevel) {
        JNIBrowserExtensions.setZoomLevel(natives(), zoomLevel);
    }

    @Override
    synchronized void sendDialogReply(int dialogId, boolean accept, String text) {
        if (browser.nativeBrowserHandle != 0) {
            JNIBrowserExtensions.replyToDialog(browser, dialogId, accept, text);
        }
    }

    @Override
    synchronized String sendExpose(String name, String[] origins) {
        return JNIBrowserExtensions.exposeFunction(natives(), name, origins);
    }

    @Override
    synchronized void sendCallReply(long callId, boolean ok, String value) {
        if (browser.nativeBrowserHandle != 0) {
            JNIBrowserExtensions.replyToCall(browser, callId, ok, value);
        }
    }

    @Override
    synchronized String sendServeFolder(String origin, String folder) {
        return JNIBrowserExtensions.serveFolder(natives(), origin, folder);
    }

    @Override
    synchronized void sendSubscription(int extraBits) {
        JNIBrowserExtensions.subscribe(natives(), events, ALL_EVENTS | extraBits);
    }

    @Override
    synchronized boolean sendEdit(EditCommand command) {
        return JNIBrowserExtensions.edit(natives(), command.wireName());
    }

    @Override
    synchronized int sendFind(String text, boolean forward, boolean matchCase,
            boolean findNext) {
        return JNIBrowserExtensions.find(natives(), text, forward, matchCase, findNext);
    }

    @Override
    synchronized int sendStopFinding(boolean clearSelection) {
        return JNIBrowserExtensions.stopFinding(natives(), clearSelection);
    }

    @Override
    synchronized String sendPrintToPdf(String pdfId, String path, String settingsJson) {
        return JNIBrowserExtensions.printToPdf(natives(), pdfId, path, settingsJson);
    }

    @Override
    synchronized boolean sendDownloadAnswer(long downloadId, int answer, String path) {
        return browser.nativeBrowserHandle != 0
                && JNIBrowserExtensions.answerDownload(browser, downloadId, answer, path);
    }

    @Override
    synchronized boolean sendDownloadControl(long downloadId, int action) {
        return browser.nativeBrowserHandle != 0
                && JNIBrowserExtensions.controlDownload(browser, downloadId, action);
    }

    @Override
    synchronized String sendFileDialogAnswer(long dialogId, String[] paths) {
        return browser.nativeBrowserHandle == 0 ? closedDialog(dialogId)
                : JNIBrowserExtensions.answerFileDialog(browser, dialogId, paths);
    }

    @Override
    synchronized boolean sendContextMenuAnswer(long menuId, int commandId) {
        return browser.nativeBrowserHandle != 0
                && JNIBrowserExtensions.answerContextMenu(browser, menuId, commandId, 0);
    }

    @Override
    synchronized boolean sendPermissionAnswer(long permissionId, boolean grant) {
        return browser.nativeBrowserHandle != 0
                && JNIBrowserExtensions.answerPermission(browser, permissionId, grant);
    }

    @Override
    synchronized boolean sendCertificateAnswer(long certificateId, boolean allow) {
        return browser.nativeBrowserHandle != 0
                && JNIBrowserExtensions.answerCertificate(browser, certificateId, allow);
    }

    @Override
    synchronized boolean sendAuthAnswer(long authId, boolean ok, String username,
            String password) {
        return browser.nativeBrowserHandle != 0
                && JNIBrowserExtensions.answerAuth(browser, authId, ok, username, password);
    }

    @Override
    synchronized boolean sendRequestAnswer(long requestId, int kind, int status,
            String[] headers) {
        return browser.nativeBrowserHandle != 0
                && JNIBrowserExtensions.answerRequest(browser, requestId, kind, status, headers);
    }

    @Override
    Piece sendRequestBody(long requestId, byte[] bytes, int length) {
        int taken;
        synchronized (this) {
            taken = browser.nativeBrowserHandle == 0 ? 0
                    : JNIBrowserExtensions.appendRequestBody(browser, requestId, bytes, length);
        }
        return taken == 1 ? Piece.TAKEN : taken == 2 ? Piece.FULL : Piece.GONE;
    }

    @Override
    synchronized boolean sendRequestEnd(long requestId, boolean ok) {
        return browser.nativeBrowserHandle != 0
                && JNIBrowserExtensions.endRequestBody(browser, requestId, ok);
    }

    @Override
    synchronized String sendPostMessage(String type, String detailJson) {
        return JNIBrowserExtensions.postToPage(natives(), type, detailJson);
    }

    @Override
    synchronized void sendClose() {
        browser.closeBrowser();
        // The natives must never see the released handle again.
        browser.nativeBrowserHandle = 0;
        runtime.forget(this);
    }
}
