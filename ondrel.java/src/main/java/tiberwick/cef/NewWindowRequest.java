package tiberwick.cef;

/**
 * A page's ask for a new window: {@code window.open}, a link with
 * {@code target="_blank"}, a middle click or a Ctrl+click on a link.
 *
 * @param url the page it would show; empty when the page named none
 * @param disposition how the page asked for it
 * @param userGesture whether the user's click or key caused it
 */
public record NewWindowRequest(String url, Disposition disposition, boolean userGesture) {
    /** How a page asked for a new window. */
    public enum Disposition {
        /** A new tab in front: {@code target="_blank"}, a Ctrl+click. */
        FOREGROUND_TAB,
        /** A new tab behind: a middle click. */
        BACKGROUND_TAB,
        /** A popup window: {@code window.open} with a size. */
        POPUP,
        /** A new window: a Shift+click. */
        WINDOW,
        /** Any other way. */
        OTHER;

        static Disposition named(String wireName) {
            return switch (wireName) {
                case "foreground-tab" -> FOREGROUND_TAB;
                case "background-tab" -> BACKGROUND_TAB;
                case "popup" -> POPUP;
                case "window" -> WINDOW;
                default -> OTHER;
            };
        }
    }
}
