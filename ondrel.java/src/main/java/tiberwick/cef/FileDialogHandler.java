package tiberwick.cef;

/**
 * Answers the file dialogs a browser needs: a page's file input, and the
 * "Save as" of a download asked of the user ({@link DownloadRequest#askUser}).
 * Set with {@link Browser#onFileDialog} or the builder's; without one CEF
 * shows its own dialog (on Linux, GTK's file chooser where CEF has GTK; the
 * stand-in, which has none, cancels it). Called on the browser's callback
 * thread.
 */
@FunctionalInterface
public interface FileDialogHandler {
    /**
     * A dialog to answer once, now or later, from any thread, with
     * {@link FileDialog#select} or {@link FileDialog#cancel}. A handler that
     * throws before answering cancels it.
     *
     * @param dialog what is asked for
     */
    void onFileDialog(FileDialog dialog);
}
