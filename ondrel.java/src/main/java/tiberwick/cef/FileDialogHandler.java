package tiberwick.cef;

/**
 * Answers the file dialogs a browser needs: a page's file input, and the
 * "Save as" of a download asked of the user ({@link DownloadRequest#askUser}).
 * Set with {@link Browser#onFileDialog} or the builder's; without one every
 * dialog is cancelled, so that a program without a window of its own never
 * gets CEF's chooser, a window owned by none of the program's. The views
 * set one of their own that shows their toolkit's chooser. Called on the
 * browser's callback thread.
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
