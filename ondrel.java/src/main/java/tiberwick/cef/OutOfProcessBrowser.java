package tiberwick.cef;

import java.io.IOException;
import java.io.RandomAccessFile;
import java.nio.ByteBuffer;
import java.nio.MappedByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * A browser in ondrel.native-standalone, with its frame buffer file. The file
 * holds the largest frame the view can paint on its screen: the larger of
 * the view and the screen, at the view's scale factor when the browser
 * opens. A view that grows past it is shown at the largest size that fits,
 * and a warning says why.
 */
final class OutOfProcessBrowser extends AbstractBrowser {
    private static final System.Logger LOG = System.getLogger("tiberwick.cef");

    private final OutOfProcessRuntime runtime;
    final String id;
    private final View view;
    private final FrameListener listener;
    private final Path frameFile;
    private final int frameWidth;
    private final int frameHeight;
    private final MappedByteBuffer frames;
    private volatile String refusedSize;  // Told once, not at every question.
    // Held shared by each command on its way to the host, exclusively while
    // the browser closes there: the host answers commands without waiting
    // for this side, so the close waits for those under way only briefly.
    private final java.util.concurrent.locks.ReadWriteLock sending =
            new java.util.concurrent.locks.ReentrantReadWriteLock();

    final CallbackLane renderLane;

    /** Shows the URL {@code wanted} names first, after {@code before}, the pages it opens on. */
    OutOfProcessBrowser(OutOfProcessRuntime runtime, String id, BrowserBuilder wanted,
            Path frameFile, String... before) throws IOException {
        super(wanted, runtime.newEventLane(), before);
        this.runtime = runtime;
        this.renderLane = runtime.newRenderLane();
        this.id = id;
        this.view = wanted.view();
        this.listener = wanted.frameListener();
        this.frameFile = frameFile;
        Rectangle viewRect = openingViewRect(view);
        ScreenInfo screen = view.screenInfo();
        float scale = scaleOf(screen);
        Rectangle screenRect = screen == null || screen.rect == null ? viewRect : screen.rect;
        int width = Math.max(viewRect.width, screenRect.width);
        int height = Math.max(viewRect.height, screenRect.height);
        frameWidth = Math.max(1, devicePixels(width, scale));
        frameHeight = Math.max(1, devicePixels(height, scale));
        try (RandomAccessFile file = new RandomAccessFile(frameFile.toFile(), "rw")) {
            file.setLength(frameFileSize());
            frames = file.getChannel().map(FileChannel.MapMode.READ_ONLY, 0, frameFileSize());
        } catch (IOException e) {
            deleteFrameFile();
            throw e;
        }
    }

    Path frameFile() {
        return frameFile;
    }

    long frameFileSize() {
        return (long) frameWidth * frameHeight * 4;
    }

    static float scaleOf(ScreenInfo screen) {
        return screen == null || !(screen.deviceScaleFactor > 0) ? 1f : screen.deviceScaleFactor;
    }

    /** A length in view units as Chromium paints it: rounded up to whole pixels. */
    static int devicePixels(int length, float scale) {
        return (int) Math.ceil(length * (double) scale);
    }

    /** The requests the host waits for, answered on the render lane: geometry and paints. */
    static boolean isRenderRequest(String name) {
        return name.startsWith("browser_get") || name.startsWith("browser_onPaint_");
    }

    @Override
    boolean onRenderThread() {
        return runtime.onRenderThread();
    }

    /** The host's request {@code prefix} for this browser. */
    String answer(String prefix, String payload) {
        switch (prefix) {
            case "browser_getViewRect_":
                return HostCodec.rectangle(fitted(view.viewRect()));
            case "browser_getRootScreenRect_":
                return HostCodec.rectangle(view.rootScreenRect());
            case "browser_getScreenInfo_":
                return HostCodec.screenInfo(view.screenInfo());
            case "browser_getScreenPoint_": {
                int[] xy = HostCodec.pair(payload);
                return HostCodec.point(view.screenPoint(xy[0], xy[1]));
            }
            case "browser_onPaint_": {
                int[] size = HostCodec.pair(payload);
                deliver(size[0], size[1]);
                return "";
            }
            default:
                if (!HostCodec.decodeEvent(prefix, payload, events)) {
                    throw new IllegalStateException("unknown request " + prefix + id);
                }
                return "";
        }
    }

    /** The view's rectangle, cut to the largest whose frames fit the frame buffer file. */
    private Rectangle fitted(Rectangle rect) {
        if (rect == null) {
            return null;
        }
        float scale = scaleOf(view.screenInfo());
        int width = devicePixels(rect.width, scale);
        int height = devicePixels(rect.height, scale);
        if (width <= frameWidth && height <= frameHeight) {
            refusedSize = null;
            return rect;
        }
        Rectangle fits = new Rectangle(rect.x, rect.y,
                Math.min(rect.width, fitting(frameWidth, scale)),
                Math.min(rect.height, fitting(frameHeight, scale)));
        String refused = rect.width + "x" + rect.height + " at scale " + scale;
        if (!refused.equals(refusedSize)) {
            refusedSize = refused;
            LOG.log(System.Logger.Level.WARNING, "browser " + id + ": a view of " + refused
                    + " paints " + width + "x" + height + " pixels, more than its frame buffer"
                    + " file holds (" + frameWidth + "x" + frameHeight + "); the page is shown at "
                    + fits.width + "x" + fits.height);
        }
        return fits;
    }

    /** The most view units whose pixels fit in {@code pixels}. */
    private static int fitting(int pixels, float scale) {
        int length = (int) Math.floor(pixels / (double) scale);
        while (length > 1 && devicePixels(length, scale) > pixels) {
            length--;
        }
        return Math.max(1, length);
    }

    /** Hands the frame to the listener, then returns. */
    private void deliver(int width, int height) {
        whenReady.open();  // A frame: the browser exists.
        long bytes = (long) width * height * 4;
        if (bytes > frames.capacity()) {
            // Never a cut frame: a listener always gets width x height x 4 bytes.
            LOG.log(System.Logger.Level.WARNING, "browser " + id + ": a frame of " + width + "x"
                    + height + " does not fit its frame buffer file and is lost");
            return;
        }
        ByteBuffer pixels = frames.duplicate().position(0).limit((int) bytes).slice()
                .asReadOnlyBuffer();
        try {
            listener.onFrame(pixels, width, height);
        } catch (Throwable t) {
            LOG.log(System.Logger.Level.WARNING,
                    "frame listener of browser " + id + " failed; the frame is lost", t);
        }
        framePainted();
    }

    /**
     * A command of this browser. None goes once close() has begun: the host
     * no longer knows the browser then.
     */
    private String call(String command, String payload) {
        sending.readLock().lock();
        try {
            if (closed()) {
                throw new IllegalStateException(CLOSED);
            }
            return runtime.call(command + id, payload);
        } catch (CefException e) {
            if (closed()) {
                throw new IllegalStateException(CLOSED, e);
            }
            throw e;
        } finally {
            sending.readLock().unlock();
        }
    }

    @Override
    String name() {
        return "browser " + id;
    }

    @Override
    boolean sendIsReady() {
        return "true".equals(call("browser_ready_", ""));
    }

    @Override
    void sendResized() {
        call("browser_evt-resized_", "");
    }

    @Override
    void sendMouseMove(int x, int y, boolean leave, int modifiers) {
        call("browser_evt-mousemove_", HostCodec.mouseMove(x, y, leave, modifiers));
    }

    @Override
    void sendMouseButton(MouseButton button, int x, int y, boolean up, int clickCount,
            int modifiers) {
        call("browser_evt-mouseclick_",
                HostCodec.mouseClick(button, x, y, up, clickCount, modifiers));
    }

    @Override
    void sendWheel(int x, int y, int deltaX, int deltaY, int modifiers) {
        call("browser_evt-mousewheel_", HostCodec.wheel(x, y, deltaX, deltaY, modifiers));
    }

    @Override
    void sendKey(KeyEventType type, int windowsKeyCode, char character, int modifiers) {
        call("browser_evt-key_", HostCodec.key(type, windowsKeyCode, character, modifiers));
    }

    @Override
    void sendInsertText(String text) {
        call("browser_evt-text_", FreeText.escape(text));
    }

    @Override
    void sendFocus(boolean focus) {
        call("browser_focus_", HostCodec.flag(focus));
    }

    @Override
    void sendGoBack() {
        call("browser_go-back_", "");
    }

    @Override
    void sendGoForward() {
        call("browser_go-forward_", "");
    }

    @Override
    void sendStopLoad() {
        call("browser_stop-load_", "");
    }

    @Override
    void sendReload(boolean ignoreCache) {
        call("browser_reload_", HostCodec.flag(ignoreCache));
    }

    @Override
    void sendLoadUrl(String loadId, String url) {
        call("browser_load-url-told_", HostCodec.toldLoad(loadId, url));
    }

    @Override
    void sendExecuteJavaScript(String script) {
        call("browser_exec-js_", FreeText.escape(script));
    }

    @Override
    void sendEvaluate(String evalId, String expression) {
        call("browser_eval-js_", HostCodec.evaluation(evalId, expression));
    }

    @Override
    void sendInvalidate() {
        call("browser_invalidate_", "");
    }

    @Override
    void sendFrameRate(int framesPerSecond) {
        call("browser_set-frame-rate_", Integer.toString(framesPerSecond));
    }

    @Override
    void sendZoomLevel(double zoomLevel) {
        call("browser_set-zoom_", Double.toString(zoomLevel));
    }

    @Override
    void sendDialogReply(int dialogId, boolean accept, String text) {
        call("browser_js-dialog-reply_", HostCodec.dialogReply(dialogId, accept, text));
    }

    @Override
    String sendExpose(String name, String[] origins) {
        if (name.indexOf('|') >= 0 || name.indexOf('\n') >= 0 || name.indexOf('\r') >= 0) {
            return "name must be a JavaScript identifier: \"" + name + "\"";
        }
        for (String origin : origins) {
            if (origin.indexOf(',') >= 0 || origin.indexOf('\n') >= 0 || origin.indexOf('\r') >= 0) {
                return "origins must be scheme://host[:port] in lower case, without a default port: \""
                        + origin + "\"";
            }
        }
        return refusalOf(() -> call("browser_expose_", name + "|" + String.join(",", origins)));
    }

    @Override
    void sendCallReply(long callId, boolean ok, String value) {
        try {
            call("browser_call-reply_", callId + "," + (ok ? "t" : "f") + "|" + FreeText.escape(value));
        } catch (CefException | IllegalStateException e) {
            // The call's document or browser went: nothing waits for the answer.
        }
    }

    @Override
    String sendPostMessage(String type, String detailJson) {
        return refusalOf(() -> call("browser_post-message_",
                FreeText.escapeField(type) + "|" + FreeText.escape(detailJson)));
    }

    @Override
    String sendServeFolder(String origin, String folder) {
        if (origin.indexOf('|') >= 0 || origin.indexOf('\n') >= 0 || origin.indexOf('\r') >= 0) {
            return "origin must be http(s)://host[:port] in lower case: \"" + origin + "\"";
        }
        return refusalOf(() -> call("browser_serve-folder_", origin + "|" + FreeText.escape(folder)));
    }

    @Override
    void sendSubscription(int extraBits) {
        StringBuilder groups = new StringBuilder(EventGroup.defaultNames());
        for (EventGroup group : EventGroup.values()) {
            if ((extraBits & group.bit()) != 0) {
                groups.append(',').append(group.wireName());
            }
        }
        call("browser_subscribe_", groups.toString());
    }

    @Override
    boolean sendPermissionAnswer(long permissionId, boolean grant) {
        return accepted(() -> call("browser_permission-reply_",
                permissionId + "," + HostCodec.flag(grant)));
    }

    @Override
    boolean sendCertificateAnswer(long certificateId, boolean allow) {
        return accepted(() -> call("browser_certificate-reply_",
                certificateId + "," + HostCodec.flag(allow)));
    }

    @Override
    boolean sendAuthAnswer(long authId, boolean ok, String username, String password) {
        return accepted(() -> call("browser_auth-reply_",
                HostCodec.authReply(authId, ok, username, password)));
    }

    @Override
    boolean sendRequestAnswer(long requestId, int kind, int status, String[] headers) {
        String payload = switch (ResourceResponse.Kind.values()[kind]) {
            case NETWORK -> requestId + ",network";
            case BLOCK -> requestId + ",block";
            case RESPOND -> requestId + ",respond," + status + "|" + FreeText.escape(headerLines(headers));
        };
        return accepted(() -> call("browser_request-reply_", payload));
    }

    private static String headerLines(String[] headers) {
        StringBuilder lines = new StringBuilder();
        for (int i = 0; i + 1 < headers.length; i += 2) {
            lines.append(headers[i]).append(": ").append(headers[i + 1]).append('\n');
        }
        return lines.toString();
    }

    @Override
    Piece sendRequestBody(long requestId, byte[] bytes, int length) {
        String piece = java.util.Base64.getEncoder().encodeToString(
                length == bytes.length ? bytes : java.util.Arrays.copyOf(bytes, length));
        try {
            String taken = call("browser_request-body_", requestId + "|" + piece);
            return "full".equals(taken) ? Piece.FULL : Piece.TAKEN;
        } catch (CefException | IllegalStateException e) {
            return Piece.GONE;
        }
    }

    @Override
    boolean sendRequestEnd(long requestId, boolean ok) {
        return accepted(() -> call("browser_request-end_", requestId + "," + (ok ? "t" : "f")));
    }

    /** Whether the host took {@code command}: a request gone, or the host, is no error here. */
    @Override
    boolean sendEdit(EditCommand command) {
        call("browser_edit_", command.wireName());
        return true;
    }

    @Override
    int sendFind(String text, boolean forward, boolean matchCase, boolean findNext) {
        return HostCodec.number(call("browser_find_",
                HostCodec.find(text, forward, matchCase, findNext)));
    }

    @Override
    int sendStopFinding(boolean clearSelection) {
        return HostCodec.number(call("browser_stop-finding_", HostCodec.flag(clearSelection)));
    }

    @Override
    String sendPrintToPdf(String pdfId, String path, String settingsJson) {
        return refusalOf(() -> call("browser_print-pdf_",
                HostCodec.printToPdf(pdfId, path, settingsJson)));
    }

    @Override
    boolean sendDownloadAnswer(long downloadId, int answer, String path) {
        return accepted(() -> call("browser_download-reply_",
                HostCodec.downloadReply(downloadId, answer, path)));
    }

    @Override
    boolean sendDownloadControl(long downloadId, int action) {
        return accepted(() -> call("browser_download-control_",
                HostCodec.downloadControl(downloadId, action)));
    }

    @Override
    String sendFileDialogAnswer(long dialogId, String[] paths) {
        try {
            return refusalOf(() -> call("browser_file-dialog-reply_",
                    HostCodec.fileDialogReply(dialogId, paths)));
        } catch (IllegalStateException closed) {
            return closedDialog(dialogId);
        }
    }

    @Override
    boolean sendContextMenuAnswer(long menuId, int commandId) {
        return accepted(() -> call("browser_context-menu-reply_",
                HostCodec.contextMenuReply(menuId, commandId)));
    }

    private static boolean accepted(Runnable command) {
        try {
            command.run();
            return true;
        } catch (CefException | IllegalStateException e) {
            return false;
        }
    }

    /** Why the host refused {@code command}, or null when it took it. */
    private static String refusalOf(Runnable command) {
        try {
            command.run();
            return null;
        } catch (CefException e) {
            return e.getMessage();
        }
    }

    @Override
    void sendClose() {
        sending.writeLock().lock();
        try {
            // A host that has gone took its browsers with it: nothing is left to close.
            if (!runtime.hostGone()) {
                runtime.call("browserclose", id);
            }
        } finally {
            sending.writeLock().unlock();
            runtime.forget(this);
            deleteFrameFile();
        }
    }

    /** Closing with the runtime: a host that is gone has nothing left to close. */
    void closeQuietly() {
        try {
            close();
        } catch (CefException e) {
            // The files are removed all the same.
        }
    }

    void deleteFrameFile() {
        try {
            // The host may still write its last frame: unlinking keeps the
            // mapping valid for both sides.
            Files.deleteIfExists(frameFile);
        } catch (IOException e) {
            // The folder goes with the runtime.
        }
    }
}
