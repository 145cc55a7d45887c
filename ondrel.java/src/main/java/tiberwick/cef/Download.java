package tiberwick.cef;

import java.nio.file.Path;
import java.util.Optional;

/**
 * A download's state when it was told ({@link DownloadHandler#onDownloadUpdated}),
 * and what acts on it, from any thread.
 */
public final class Download {
    /** How a control goes to the natives: 0 cancel, 1 pause, 2 resume. */
    interface Control {
        boolean control(long downloadId, int action);
    }

    private final long downloadId;
    private final String url;
    private final DownloadState state;
    private final long receivedBytes;
    private final long totalBytes;
    private final long bytesPerSecond;
    private final int percentComplete;
    private final int interruptReason;
    private final String file;
    private final Control control;

    Download(long downloadId, String url, DownloadState state, long receivedBytes,
            long totalBytes, long bytesPerSecond, int percentComplete, int interruptReason,
            String file, Control control) {
        this.downloadId = downloadId;
        this.url = url;
        this.state = state;
        this.receivedBytes = receivedBytes;
        this.totalBytes = totalBytes;
        this.bytesPerSecond = bytesPerSecond;
        this.percentComplete = percentComplete;
        this.interruptReason = interruptReason;
        this.file = file;
        this.control = control;
    }

    /** @return the id its {@link DownloadRequest} had */
    public long id() {
        return downloadId;
    }

    /** @return what is downloaded */
    public String url() {
        return url;
    }

    /** @return where it stands */
    public DownloadState state() {
        return state;
    }

    /** @return the bytes it has so far */
    public long receivedBytes() {
        return receivedBytes;
    }

    /** @return its size in bytes; -1 while unknown */
    public long totalBytes() {
        return totalBytes > 0 ? totalBytes : -1;
    }

    /** @return how fast it comes, roughly; 0 while it does not */
    public long bytesPerSecond() {
        return bytesPerSecond;
    }

    /** @return 0 to 100; -1 while its size is unknown */
    public int percentComplete() {
        return percentComplete;
    }

    /**
     * @return why it was interrupted, as CEF's {@code cef_download_interrupt_reason_t}
     *         numbers it (20 a network failure, 40 a cancel); 0 for none
     */
    public int interruptReason() {
        return interruptReason;
    }

    /** @return where it is saved, once that was decided */
    public Optional<Path> file() {
        return file.isEmpty() ? Optional.empty() : Optional.of(Path.of(file));
    }

    /**
     * Cancels it; what it wrote goes.
     *
     * @throws IllegalStateException when it has ended
     */
    public void cancel() {
        act(0, "cancelled");
    }

    /**
     * Stops it where it is, until resumed.
     *
     * @throws IllegalStateException when it has ended
     */
    public void pause() {
        act(1, "paused");
    }

    /**
     * Goes on with it after a pause, or after an interruption: the server is
     * asked for the bytes it has not sent yet.
     *
     * @throws IllegalStateException when it has ended
     */
    public void resume() {
        act(2, "resumed");
    }

    private void act(int action, String done) {
        if (!control.control(downloadId, action)) {
            throw new IllegalStateException("download " + downloadId + " of " + url
                    + " cannot be " + done + ": it has ended");
        }
    }

    @Override
    public String toString() {
        return "Download[" + downloadId + " " + state + " " + receivedBytes + "/"
                + totalBytes() + " of " + url + (file.isEmpty() ? "" : " to " + file) + "]";
    }
}
