package tiberwick.cef;

/**
 * Answers servers and proxies that ask for a user name and password
 * ({@link Browser#onAuthRequest}). Called on the browser's event thread;
 * the request waits until {@link AuthRequest#continueWith} or
 * {@link AuthRequest#cancel}, which may come later from any thread. A
 * handler that throws before answering cancels the request; one that
 * never answers leaves the request waiting until the browser closes.
 */
@FunctionalInterface
public interface AuthHandler {
    /**
     * A request asks for credentials.
     *
     * @param request what asks, to be answered once
     */
    void onAuthRequest(AuthRequest request);
}
