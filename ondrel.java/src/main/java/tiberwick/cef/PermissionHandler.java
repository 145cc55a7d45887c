package tiberwick.cef;

/**
 * Decides what the pages may use: cameras, microphones, location,
 * notifications, clipboard reads ({@link Browser#onPermissionRequest}).
 * Called on the browser's event thread; the page waits until
 * {@link PermissionRequest#grant} or {@link PermissionRequest#deny}, which
 * may come later from any thread. A handler that throws before deciding
 * denies; one that never decides leaves the page waiting until it goes (a
 * navigation, which takes the request away: {@link
 * PermissionRequest#whenDismissed}) or the browser closes.
 */
@FunctionalInterface
public interface PermissionHandler {
    /**
     * A page asks to use something.
     *
     * @param request what it asks, to be decided once
     */
    void onPermissionRequest(PermissionRequest request);
}
