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

    /**
     * @return the bytes it has so far, once saving those its file took;
     *         once interrupted, those kept for a
     *         {@link #resume()} (0 for none), its file being gone
     */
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
     *         numbers it (3 a full disk, 20 a network failure, 40 a cancel); 0 for none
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

    /** CEF's words for an interrupt reason (its {@code cef_types.h}), or "" for one it has none for. */
    static String reasonText(int reason) {
        return switch (reason) {
            case 1 -> "the file could not be written";
            case 2 -> "the file cannot be accessed due to security restrictions";
            case 3 -> "there is not enough room on the drive";
            case 5 -> "the directory or file name is too long";
            case 6 -> "the file is too large for the file system to handle";
            case 7 -> "the file contains a virus";
            case 10 -> "the file was in use, too many files were open, or memory ran out";
            case 11 -> "the file was blocked by local policy";
            case 12 -> "the check of the download's safety failed";
            case 13 -> "the partial file is shorter than where the download resumed";
            case 14 -> "the partial file does not match what was expected";
            case 15 -> "the source and the target of the download are the same";
            case 20 -> "the network failed";
            case 21 -> "the network operation timed out";
            case 22 -> "the network connection was lost";
            case 23 -> "the server has gone down";
            case 24 -> "the request was invalid (its address, a redirect's, or a policy)";
            case 30 -> "the server failed";
            case 31 -> "the server does not support ranges";
            case 33 -> "the server does not have the requested data";
            case 34 -> "the server did not authorize access";
            case 35 -> "the server's certificate has a problem";
            case 36 -> "the server forbade access";
            case 37 -> "the server's answer was unexpected";
            case 38 -> "the server sent fewer bytes than it said";
            case 39 -> "an unexpected cross-origin redirect happened";
            case 40 -> "the user cancelled it";
            case 41 -> "the browser shut down";
            case 50 -> "the browser crashed";
            default -> "";
        };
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
