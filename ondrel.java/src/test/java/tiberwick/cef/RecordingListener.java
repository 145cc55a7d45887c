package tiberwick.cef;

import java.nio.ByteBuffer;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.function.Consumer;

/** Frames (copied, in a FrameQueue) and every event, written down as text. */
class RecordingListener extends FrameQueue implements BrowserListener, JsDialogHandler {
    final List<String> events = new CopyOnWriteArrayList<>();
    /** What to do with a dialog; dismissal unless set. */
    volatile Consumer<JsDialog> dialogs = JsDialog::dismiss;
    volatile ConsoleMessage lastConsole;

    @Override
    public void onFrame(ByteBuffer pixels, int width, int height) {
        super.onFrame(pixels, width, height);
    }

    @Override
    public void onLoadingStateChange(boolean loading, boolean canGoBack, boolean canGoForward) {
        events.add("loading " + loading + " " + canGoBack + " " + canGoForward);
    }

    @Override
    public void onLoadStart(int transitionType) {
        events.add("start " + transitionType);
    }

    @Override
    public void onLoadEnd(int httpStatusCode) {
        events.add("end " + httpStatusCode);
    }

    @Override
    public void onLoadError(int errorCode, String errorText, String failedUrl) {
        events.add("error " + errorCode + " " + errorText + " " + failedUrl);
    }

    @Override
    public void onAddressChange(String url) {
        events.add("address " + url);
    }

    @Override
    public void onTitleChange(String title) {
        events.add("title " + title);
    }

    @Override
    public void onCursorChange(CursorType cursor) {
        events.add("cursor " + cursor);
    }

    @Override
    public void onConsoleMessage(ConsoleMessage message) {
        lastConsole = message;
        events.add("console " + message.level() + " " + message.text());
    }

    @Override
    public void onJsDialog(JsDialog dialog) {
        events.add("dialog " + dialog.type() + " " + dialog.message() + " "
                + dialog.defaultPromptText());
        dialogs.accept(dialog);
    }

    /** The events, once there are at least {@code count} of them (20 s at most). */
    List<String> awaitCount(int count) throws InterruptedException {
        long deadline = System.nanoTime() + 20_000_000_000L;
        while (events.size() < count && System.nanoTime() < deadline) {
            Thread.sleep(10);
        }
        return List.copyOf(events);
    }

    /** Waits up to 20 s for an event that starts with {@code start}. */
    String await(String start) throws InterruptedException {
        long deadline = System.nanoTime() + 20_000_000_000L;
        while (System.nanoTime() < deadline) {
            for (String event : events) {
                if (event.startsWith(start)) {
                    return event;
                }
            }
            Thread.sleep(10);
        }
        throw new AssertionError("no event \"" + start + "\" among " + events);
    }
}
