package tiberwick.cef;

import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CompletionStage;

/**
 * Answers the requests of a browser's pages: see
 * {@link Browser#onRequest(RequestHandler)}. It runs on the browser's
 * callback thread, as the listener does; one that takes long returns a
 * future and completes it later, from any thread: while it runs, no other
 * callback of the browser does (its listener, its page functions). The page's
 * request waits for the answer, however long: a future never completed
 * leaves it waiting. Every request of the browser's pages comes here, of
 * every origin, but those of folders served natively ({@link
 * Browser#serveFolder}). For a request with a {@code Range} header, answer
 * 206 with the bytes asked for and a {@code Content-Range}, or 200 with the
 * whole body, of which the browser cuts the range.
 */
@FunctionalInterface
public interface RequestHandler {
    /**
     * Decides one request.
     *
     * @param request what the page asks for
     * @return completes with what becomes of it; completing exceptionally,
     *         throwing or completing with null blocks the request (and is
     *         logged)
     * @throws Exception to block the request
     */
    CompletionStage<ResourceResponse> handle(ResourceRequest request) throws Exception;

    /**
     * A handler that decides at once.
     *
     * @param decision gives what becomes of each request
     * @return the handler
     */
    static RequestHandler answering(Decision decision) {
        return request -> CompletableFuture.completedFuture(decision.decide(request));
    }

    /** A decision taken at once: see {@link #answering(Decision)}. */
    @FunctionalInterface
    interface Decision {
        /**
         * Decides one request.
         *
         * @param request what the page asks for
         * @return what becomes of it
         * @throws Exception to block the request
         */
        ResourceResponse decide(ResourceRequest request) throws Exception;
    }
}
