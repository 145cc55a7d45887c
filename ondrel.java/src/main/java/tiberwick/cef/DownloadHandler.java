package tiberwick.cef;

/**
 * Where a browser's downloads go, and how they do: set with
 * {@link Browser#onDownload} or the builder's. Without one, every download
 * is cancelled and nothing is written. Called on the browser's callback
 * thread, one call at a time, in order.
 */
@FunctionalInterface
public interface DownloadHandler {
    /**
     * A download begins: answer it once, now or later, from any thread,
     * with {@link DownloadRequest#saveTo}, {@link DownloadRequest#askUser} or
     * {@link DownloadRequest#cancel}. A handler that throws before
     * answering cancels it.
     *
     * @param request what is downloaded
     */
    void onDownload(DownloadRequest request);

    /**
     * How a download answered with a file does: its progress, whether it is
     * paused, then its end (complete, cancelled or interrupted).
     *
     * @param download its state now, and what cancels, pauses and resumes it
     */
    default void onDownloadUpdated(Download download) {
    }
}
