package tiberwick.cef;

/**
 * Where a browser's downloads go, and how they do: set with
 * {@link Browser#onDownload} or the builder's. Without one, no download
 * starts and nothing is written. Called on the browser's callback thread,
 * one call at a time, in order.
 */
@FunctionalInterface
public interface DownloadHandler {
    /**
     * What the views do, as a browser does: asks the user where each
     * download goes, with a "Save as" dialog that starts on its suggested
     * name in the user's Downloads folder (or home folder, without one).
     *
     * @return a handler that asks the user
     */
    static DownloadHandler askingTheUser() {
        return request -> {
            java.nio.file.Path home = java.nio.file.Path.of(System.getProperty("user.home"));
            java.nio.file.Path downloads = home.resolve("Downloads");
            java.nio.file.Path folder = java.nio.file.Files.isDirectory(downloads) ? downloads : home;
            String name = request.suggestedName().isEmpty() ? "download" : request.suggestedName();
            request.askUser(folder.resolve(name));
        };
    }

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
