package tiberwick.cef;

/**
 * Decides where a page's new window goes (see
 * {@link Browser#onNewWindow(NewWindowHandler)}). It runs on the browser's
 * callback thread, as the listener does.
 */
@FunctionalInterface
public interface NewWindowHandler {
    /** What becomes of a new window. */
    enum Decision {
        /** The page loads in this browser: the default. */
        SAME_BROWSER,
        /**
         * Nothing opens here. Return it after opening the page somewhere of
         * the program's own: a browser and view of its own, or the desktop's
         * web browser.
         */
        IGNORE
    }

    /**
     * @param request what the page asked for
     * @return where it goes; null counts as {@link Decision#IGNORE}
     * @throws Exception counts as {@link Decision#IGNORE}, and is logged
     */
    Decision decide(NewWindowRequest request) throws Exception;
}
