package tiberwick.cef;

/**
 * Shows a page's context menus: set with {@link Browser#onContextMenu} or
 * the builder's. Without one no menu shows, as in a windowless CEF. Called
 * on the browser's callback thread.
 */
@FunctionalInterface
public interface ContextMenuHandler {
    /**
     * The user asked for the page's context menu (a right click, the menu
     * key): show it, and answer once, now or later, from any thread, with
     * {@link ContextMenu#run} or {@link ContextMenu#cancel}. A handler that
     * throws before answering closes it with nothing done.
     *
     * @param menu what was clicked, and CEF's items for it
     */
    void onContextMenu(ContextMenu menu);
}
