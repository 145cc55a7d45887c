package tiberwick.cef;

import java.nio.file.Path;
import java.util.Objects;
import java.util.concurrent.CompletableFuture;

/**
 * A download that begins: where its file goes is decided once, from any
 * thread, now or later. Its bytes may come meanwhile; they reach the file
 * once it is decided.
 */
public final class DownloadRequest {
    /** How the answer goes to the natives: 0 save, 1 ask, 2 cancel. */
    interface Reply {
        boolean reply(long downloadId, int answer, String path);
    }

    private final long downloadId;
    private final String url;
    private final String suggestedName;
    private final String mimeType;
    private final long totalBytes;
    private final Reply reply;
    private final CompletableFuture<Path> finished;
    private final OnceOnly answer = new OnceOnly("the download");

    DownloadRequest(long downloadId, String url, String suggestedName, String mimeType,
            long totalBytes, Reply reply, CompletableFuture<Path> finished) {
        this.downloadId = downloadId;
        this.url = url;
        this.suggestedName = suggestedName;
        this.mimeType = mimeType;
        this.totalBytes = totalBytes;
        this.reply = reply;
        this.finished = finished;
    }

    /** @return the download's id, as {@link Download#id()} gives it later */
    public long id() {
        return downloadId;
    }

    /** @return what is downloaded */
    public String url() {
        return url;
    }

    /** @return the file name the server or page suggests, such as "report.pdf" */
    public String suggestedName() {
        return suggestedName;
    }

    /**
     * @return the response's type, such as "application/pdf", however the
     *         download began (a {@code data:} address's own, a blob's); empty
     *         when it names none
     */
    public String mimeType() {
        return mimeType;
    }

    /** @return its size in bytes; -1 while unknown */
    public long totalBytes() {
        return totalBytes > 0 ? totalBytes : -1;
    }

    /**
     * Saves it as {@code file}, written over when it exists; a missing
     * folder is made. Where the folder cannot be made, CEF saves it under
     * its suggested name in the temporary folder.
     *
     * @param file where it goes; made absolute
     * @return completes with the file once it is whole; fails with a
     *         {@link CefException} when the download is cancelled or
     *         interrupted, naming CEF's reason: the file is written as the
     *         bytes come, so one that cannot take them (on a full disk, say)
     *         fails it at once, and what it had written goes. A download
     *         resumed after its interruption
     *         ({@link Download#resume()}) goes on, told to the handler's
     *         {@code onDownloadUpdated}, not to this future
     * @throws IllegalStateException when it was answered already
     * @throws IllegalArgumentException when the path holds a line break
     */
    public CompletableFuture<Path> saveTo(Path file) {
        Objects.requireNonNull(file, "file");
        return answer(0, pathOf(file));
    }

    /**
     * Asks the user where it goes, with a "Save as" file dialog: the
     * browser's {@link FileDialogHandler} gets it in
     * {@link FileDialog.Mode#SAVE} mode (the views show their toolkit's),
     * and cancelling it cancels the download. Without a file dialog handler
     * the dialog is cancelled, and so is the download, as for a page's file
     * input.
     *
     * @param suggested the dialog's default file; null for the suggested
     *        name in the temporary folder
     * @return completes with the file once it is whole; fails with a
     *         {@link CefException} when the download is cancelled or
     *         interrupted, as {@link #saveTo} does
     * @throws IllegalStateException when it was answered already
     */
    public CompletableFuture<Path> askUser(Path suggested) {
        return answer(1, suggested == null ? "" : pathOf(suggested));
    }

    /**
     * Cancels it: nothing is written.
     *
     * @throws IllegalStateException when it was answered already
     */
    public void cancel() {
        answer(2, "");
    }

    /** Cancels unless answered; for a handler that failed. */
    void cancelUnlessAnswered() {
        if (answer.first()) {
            reply.reply(downloadId, 2, "");
        }
    }

    private CompletableFuture<Path> answer(int kind, String path) {
        answer.take();
        if (!reply.reply(downloadId, kind, path)) {
            finished.completeExceptionally(
                    new CefException("the download of " + url + " no longer waits"));
        }
        return finished;
    }

    static String pathOf(Path file) {
        String path = file.toAbsolutePath().toString();
        if (path.indexOf('\n') >= 0 || path.indexOf('\r') >= 0 || path.indexOf('\0') >= 0) {
            throw new IllegalArgumentException("a path cannot hold a line break: " + path);
        }
        return path;
    }

    @Override
    public String toString() {
        return "DownloadRequest[" + suggestedName + " from " + url + "]";
    }
}
