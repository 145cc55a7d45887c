package tiberwick.cef.jni;

/**
 * What a browser of libondrel.native-jni does beyond {@link JNIBrowser}:
 * every mouse button, keys and text, focus, history, script, frame rate,
 * zoom, and what the page did. Each native acts on the browser whose handle
 * {@code browser} holds, and does nothing for a zero handle. Modifiers are
 * CEF's event flags (shift 2, control 4, alt 8, left button 16, middle 32,
 * right 64, command 128).
 */
public final class JNIBrowserExtensions {
    private JNIBrowserExtensions() {
    }

    /**
     * {@link JNIBrowser#createBrowser}, with {@code listener} hearing the
     * page's events of {@code groups} from the start (see {@link #subscribe}),
     * and with one direct buffer for every frame instead of a new one each:
     * {@code onPaint(buffer, width, height)} finds the frame in the buffer's
     * first width &times; height &times; 4 bytes (it may hold more), valid
     * during the call only. The buffer grows with the largest frame and is
     * never written by the Java side.
     *
     * @param url the first page
     * @param renderCallback the view's answers and the frames' receiver, as for
     *        {@link JNIBrowser#createBrowser}; not null
     * @param listener what hears the page's events, or null for none
     * @param groups the event groups {@code listener} hears, OR-ed bits (see {@link #subscribe})
     * @return the new browser's handle; 0 when {@code renderCallback} is null or
     *         CEF refuses the browser
     */
    public static native long createBrowser(String url, Object renderCallback, Object listener,
            int groups);

    /**
     * {@code button}: 0 left, 1 middle, 2 right.
     *
     * @param browser the browser
     * @param x the view's x coordinate
     * @param y the view's y coordinate
     * @param button the button; any other number is logged and dropped
     * @param mouseUp true when released, false when pressed
     * @param clickCount 1 for a single click, 2 for a double click
     * @param modifiers CEF's event flags
     */
    public static native void sendMouseClickEvent(JNIBrowser browser, int x, int y, int button,
            boolean mouseUp, int clickCount, int modifiers);

    /**
     * The mouse moved to (x, y) in the view, or left it.
     *
     * @param browser the browser
     * @param x the view's x coordinate
     * @param y the view's y coordinate
     * @param mouseLeave true when the mouse left the view
     * @param modifiers CEF's event flags; a button's flag held makes the move a drag
     */
    public static native void sendMouseMoveEvent(JNIBrowser browser, int x, int y,
            boolean mouseLeave, int modifiers);

    /**
     * The wheel turned at (x, y).
     *
     * @param browser the browser
     * @param x the view's x coordinate
     * @param y the view's y coordinate
     * @param deltaX the sideways turn; 120 is one notch, positive scrolls left
     * @param deltaY the turn; 120 is one notch, positive scrolls up
     * @param modifiers CEF's event flags
     */
    public static native void sendMouseWheelEvent(JNIBrowser browser, int x, int y, int deltaX,
            int deltaY, int modifiers);

    /**
     * {@code type} as CEF numbers them: 0 a key pressed, 2 released, 3 the
     * character it typed; {@code windowsKeyCode} the Windows virtual-key code.
     *
     * @param browser the browser
     * @param type the event's type; any other number is logged and dropped
     * @param modifiers CEF's event flags
     * @param windowsKeyCode the key's Windows virtual-key code
     * @param character the UTF-16 unit a character event types
     */
    public static native void sendKeyEvent(JNIBrowser browser, int type, int modifiers,
            int windowsKeyCode, char character);

    /**
     * Inserts {@code text} where the caret is.
     *
     * @param browser the browser
     * @param text the text an input method committed
     */
    public static native void commitText(JNIBrowser browser, String text);

    /**
     * Gives the page the keyboard focus, or takes it away.
     *
     * @param browser the browser
     * @param focus true to give the focus, false to take it
     */
    public static native void setFocus(JNIBrowser browser, boolean focus);

    /**
     * Goes one page back in the history; nothing when there is none.
     *
     * @param browser the browser
     */
    public static native void goBack(JNIBrowser browser);

    /**
     * Goes one page forward in the history; nothing when there is none.
     *
     * @param browser the browser
     */
    public static native void goForward(JNIBrowser browser);

    /**
     * Stops the load in progress.
     *
     * @param browser the browser
     */
    public static native void stopLoad(JNIBrowser browser);

    /**
     * Loads {@code url} in the main frame as {@link JNIBrowser#loadURL} does,
     * and tells the listener {@code onLoadAsked(loadId)} on CEF's thread just
     * before CEF is asked for it: what it told before belongs to earlier loads.
     *
     * @param browser the browser
     * @param loadId the caller's name for this load, handed back
     * @param url the URL
     */
    public static native void loadUrlTold(JNIBrowser browser, String loadId, String url);

    /**
     * Runs {@code script} in the main frame; its result is dropped.
     *
     * @param browser the browser
     * @param script JavaScript source
     */
    public static native void executeJavaScript(JNIBrowser browser, String script);

    /**
     * Paints the whole view again, changed or not.
     *
     * @param browser the browser
     */
    public static native void invalidate(JNIBrowser browser);

    /**
     * Sets the most frames a second CEF paints.
     *
     * @param browser the browser
     * @param framesPerSecond the frame rate; CEF's default is 30
     */
    public static native void setFrameRate(JNIBrowser browser, int framesPerSecond);

    /**
     * 0 is 100 %; each step is a factor of 1.2.
     *
     * @param browser the browser
     * @param zoomLevel the zoom level
     */
    public static native void setZoomLevel(JNIBrowser browser, double zoomLevel);

    /**
     * Tells {@code listener} what the page does, for the {@code groups}
     * chosen (OR-ed bits: load 1, nav 2, cursor 4, console 8, dialog 16; 32
     * draws popups into the view's frame, whose buffers the native side then
     * reads again), and the results of
     * {@link #evaluate} always; null stops it. The listener's methods:
     * {@code onLoadingState(boolean, boolean, boolean)}, {@code onLoadStart(int)},
     * {@code onLoadEnd(int)}, {@code onLoadError(int, String, String)},
     * {@code onAddress(String)}, {@code onTitle(String)}, {@code onCursor(int)},
     * {@code onConsole(int, String, int, String)},
     * {@code onJsDialog(int, String, String, String)},
     * {@code onJsDialogClosed(int)} and
     * {@code onEvalResult(String, boolean, String)}; they are called on CEF's
     * thread. A dialog told is answered with {@link #replyToDialog}.
     *
     * @param browser the browser
     * @param listener the new listener, replacing any before it; null for none
     * @param groups the event groups it hears
     */
    public static native void subscribe(JNIBrowser browser, Object listener, int groups);

    /**
     * Evaluates {@code expression}; the listener's onEvalResult gets the outcome.
     *
     * @param browser the browser
     * @param evalId the caller's name for this evaluation, handed back with its outcome
     * @param expression JavaScript; a promise is awaited
     */
    public static native void evaluate(JNIBrowser browser, String evalId, String expression);

    /**
     * Answers dialog {@code dialogId} of onJsDialog, once.
     *
     * @param browser the browser
     * @param dialogId the number onJsDialog gave the dialog
     * @param accept true for OK, false for cancel
     * @param userInput a prompt's text; ignored for other dialogs
     */
    public static native void replyToDialog(JNIBrowser browser, int dialogId, boolean accept,
            String userInput);

    /**
     * Exposes function {@code name} to the page for {@code origins}; the
     * listener's {@code onPageCall(long, String, String, String)} hears its
     * calls, answered with {@link #replyToCall}.
     *
     * @param browser the browser
     * @param name a JavaScript identifier
     * @param origins "scheme://host[:port]" each, or "*" alone
     * @return why it cannot be exposed, or null when it is
     */
    public static native String exposeFunction(JNIBrowser browser, String name, String[] origins);

    /**
     * Serves {@code folder} under {@code origin} to the browser's pages;
     * an empty {@code folder} stops serving it. With the "window" event group
     * the listener's {@code onNewWindow(String, String, boolean)} decides new
     * windows.
     *
     * @param browser the browser
     * @param origin "http(s)://host[:port]" in lower case
     * @param folder an absolute path, or empty
     * @return why it cannot be served, or null once it is
     */
    public static native String serveFolder(JNIBrowser browser, String origin, String folder);

    /**
     * Answers a request told to the listener's
     * {@code onRequest(long, String, String, String)} (with the "request" group).
     *
     * @param browser the browser
     * @param requestId the number onRequest gave the request
     * @param kind 0 to let it go to the network, 1 to block it, 2 to answer it
     * @param status the answer's HTTP status
     * @param headers the answer's headers: name, value, name, value ...
     * @return false when no such request waits
     */
    public static native boolean answerRequest(JNIBrowser browser, long requestId, int kind,
            int status, String[] headers);

    /**
     * Appends to an answered request's body.
     *
     * @param browser the browser
     * @param requestId the request
     * @param bytes holds the piece at its start
     * @param length the piece's length
     * @return 1: taken; 2: taken, but hand over more only once the listener's
     *         {@code onRequestBodyWanted(long)} is called for it; 0: the page no
     *         longer wants the body
     */
    public static native int appendRequestBody(JNIBrowser browser, long requestId,
            byte[] bytes, int length);

    /**
     * Ends an answered request's body.
     *
     * @param browser the browser
     * @param requestId the request
     * @param ok false: the page sees a network error
     * @return false when the page no longer wants the body
     */
    public static native boolean endRequestBody(JNIBrowser browser, long requestId, boolean ok);

    /**
     * Settles a call of onPageCall, once.
     *
     * @param browser the browser
     * @param callId the number onPageCall gave the call
     * @param ok true: {@code value} is the result's JSON; false: the error's message
     * @param value the result or the message
     * @return false when no such call waits
     */
    public static native boolean replyToCall(JNIBrowser browser, long callId, boolean ok,
            String value);

    /**
     * Dispatches a CustomEvent on the main frame's window.
     *
     * @param browser the browser
     * @param type the event's type
     * @param detailJson its detail, as JSON
     * @return why it cannot, or null when sent
     */
    public static native String postToPage(JNIBrowser browser, String type, String detailJson);

    /**
     * Answers a request for credentials told by onAuthRequest: continues it
     * with them, or cancels it when not {@code ok}.
     *
     * @param browser the browser
     * @param authId the request's id
     * @param ok whether the credentials are given
     * @param username the user name
     * @param password the password
     * @return false when it is not waiting
     */
    public static native boolean answerAuth(JNIBrowser browser, long authId, boolean ok,
            String username, String password);

    /**
     * Decides about a bad certificate told by onCertificateError.
     *
     * @param browser the browser
     * @param certificateId the certificate error's id
     * @param allow whether its request goes on
     * @return false when it is not waiting
     */
    public static native boolean answerCertificate(JNIBrowser browser, long certificateId,
            boolean allow);

    /**
     * Decides a permission request told by onPermissionRequest.
     *
     * @param browser the browser
     * @param permissionId the request's id
     * @param grant whether the page may use all it asked for
     * @return false when it is not waiting
     */
    public static native boolean answerPermission(JNIBrowser browser, long permissionId,
            boolean grant);

    /**
     * An editing command on the focused frame.
     *
     * @param browser the browser
     * @param command undo, redo, cut, copy, paste, paste-and-match-style, delete or select-all
     * @return false for a command of another name
     */
    public static native boolean edit(JNIBrowser browser, String command);

    /**
     * Finds {@code text}; the listener's {@code onFindResult} tells what was
     * found. An empty text stops finding.
     *
     * @param browser the browser
     * @param text what to find
     * @param forward down the page, or up
     * @param matchCase whether case must match
     * @param findNext false for a new find, true for the next match of the last
     * @return the find's number, from 1, which its results tell; 0 for an
     *         empty text or a browser that does not exist
     */
    public static native int find(JNIBrowser browser, String text, boolean forward,
            boolean matchCase, boolean findNext);

    /**
     * Ends finding.
     *
     * @param browser the browser
     * @param clearSelection true to leave nothing selected
     * @return the number of the last find it stops, 0 for none
     */
    public static native int stopFinding(JNIBrowser browser, boolean clearSelection);

    /**
     * Prints the page to {@code path}; the listener's {@code onPdfResult}
     * tells {@code pdfId}'s end.
     *
     * @param browser the browser
     * @param pdfId names the PDF in its result; not printing already
     * @param path the file's absolute path
     * @param settingsJson the settings, as the host's "browser_print-pdf_" takes them
     * @return null once asked for; else why not
     */
    public static native String printToPdf(JNIBrowser browser, String pdfId, String path,
            String settingsJson);

    /**
     * Answers a download told by the listener's {@code onDownloadStart}.
     *
     * @param browser the browser
     * @param downloadId the download
     * @param answer 0 saved at {@code path}, 1 asked of the user with {@code path} as the
     *        "Save as" dialog's default (may be empty), 2 cancelled
     * @param path an absolute path, or empty
     * @return false when it does not wait for an answer
     */
    public static native boolean answerDownload(JNIBrowser browser, long downloadId, int answer,
            String path);

    /**
     * Acts on a download told by the listener's {@code onDownloadUpdated}.
     *
     * @param browser the browser
     * @param downloadId the download
     * @param action 0 cancel, 1 pause, 2 resume
     * @return false when it is not running
     */
    public static native boolean controlDownload(JNIBrowser browser, long downloadId, int action);

    /**
     * Answers a file dialog told by the listener's {@code onFileDialog}.
     *
     * @param browser the browser
     * @param dialogId the dialog
     * @param paths absolute paths; none cancels
     * @return null once answered; else why not (it does not wait, or takes one file)
     */
    public static native String answerFileDialog(JNIBrowser browser, long dialogId,
            String[] paths);

    /**
     * Closes a context menu told by the listener's {@code onContextMenu}.
     *
     * @param browser the browser
     * @param menuId the menu
     * @param commandId CEF's command to carry out; below 0 for none
     * @param eventFlags CEF's event flags of the choice
     * @return false when it does not wait
     */
    public static native boolean answerContextMenu(JNIBrowser browser, long menuId,
            int commandId, int eventFlags);
}
