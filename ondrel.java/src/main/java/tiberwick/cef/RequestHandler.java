package tiberwick.cef;

import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CompletionStage;

/**
 * Answers the requests of a browser's pages: see
 * {@link Browser#onRequest(RequestHandler)}. It runs on the browser's
 * callback thread, as the listener does; one that takes long returns a
 * future and completes it later, from any thread. The page's request waits
 * for the answer.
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
