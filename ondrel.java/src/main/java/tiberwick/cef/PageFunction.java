package tiberwick.cef;

import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CompletionStage;

/**
 * A function of the program that a page calls: see
 * {@link Browser#expose(String, java.util.Set, PageFunction)}. It runs on
 * the browser's callback thread, as the listener does; one that takes long
 * returns a future and completes it later, from any thread.
 */
@FunctionalInterface
public interface PageFunction {
    /**
     * Answers one call.
     *
     * @param call who called, and with what
     * @return completes with the result as JSON ({@code "3"},
     *         {@code "{\"a\":1}"}, {@code "\"text\""}: a text is quoted;
     *         null for {@code null}); what is not JSON rejects the page's
     *         promise ("the answer is not JSON ..."); completing
     *         exceptionally, or throwing, rejects the page's promise with
     *         the exception's message
     * @throws Exception to reject the page's promise
     */
    CompletionStage<String> call(PageCall call) throws Exception;

    /**
     * A function that answers at once.
     *
     * @param answer gives the result as JSON; throws to reject
     * @return the function
     */
    static PageFunction answering(Answer answer) {
        return call -> CompletableFuture.completedFuture(answer.answer(call));
    }

    /** An answer given at once: see {@link #answering(Answer)}. */
    @FunctionalInterface
    interface Answer {
        /**
         * Answers one call.
         *
         * @param call who called, and with what
         * @return the result as JSON
         * @throws Exception to reject the page's promise
         */
        String answer(PageCall call) throws Exception;
    }
}
