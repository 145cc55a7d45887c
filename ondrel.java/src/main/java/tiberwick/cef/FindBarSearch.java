package tiberwick.cef;

import java.util.Objects;
import java.util.concurrent.Executor;
import java.util.function.Consumer;

/**
 * What a find bar does with what its user types, for a view of one's own
 * as for the library's: it finds as the text changes, steps through the
 * matches, and tells the status to show ("2 of 5", "No matches", or
 * nothing). Call it on the toolkit's thread; the finds leave it on the
 * view's {@link BrowserInput}, and the status comes back on the toolkit's
 * thread. A result that comes after the text changed again is not shown.
 */
public final class FindBarSearch {
    private final BrowserInput input;
    private final Executor toolkitThread;
    private final Consumer<String> status;
    private String searched = "";  // The toolkit thread's.

    /**
     * A find bar's search in the browser that {@code input} goes to.
     *
     * @param input the view's input; not null
     * @param toolkitThread runs a task on the toolkit's thread, as
     *        {@code SwingUtilities::invokeLater} or {@code Platform::runLater}; not null
     * @param status shows the status, on the toolkit's thread; not null
     */
    public FindBarSearch(BrowserInput input, Executor toolkitThread, Consumer<String> status) {
        this.input = Objects.requireNonNull(input, "input");
        this.toolkitThread = Objects.requireNonNull(toolkitThread, "toolkitThread");
        this.status = Objects.requireNonNull(status, "status");
    }

    /**
     * Finds {@code text}: from the start when the text or the case changed
     * ({@code findNext} false), or the next match up or down the page (Enter,
     * Next, Previous). An empty text takes the marks away.
     *
     * @param text what the bar holds; not null
     * @param matchCase whether case must match
     * @param forward down the page, or up
     * @param findNext false for a new find, true for the next match
     */
    public void find(String text, boolean matchCase, boolean forward, boolean findNext) {
        searched = Objects.requireNonNull(text, "text");
        if (text.isEmpty()) {
            status.accept("");
            input.send(b -> b.stopFinding(true));
            return;
        }
        input.send(b -> b.find(text, forward, matchCase, findNext)
                .thenAccept(found -> toolkitThread.execute(() -> {
                    if (text.equals(searched)) {
                        status.accept(statusOf(found));
                    }
                })));
    }

    /** The bar closes: the marks go, and the active match stays selected, as in a browser. */
    public void stop() {
        searched = "";
        status.accept("");
        input.send(b -> b.stopFinding(false));
    }

    private static String statusOf(FindResult found) {
        return found.count() == 0 ? "No matches" : found.activeMatch() + " of " + found.count();
    }
}
