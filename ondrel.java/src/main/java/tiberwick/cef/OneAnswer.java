package tiberwick.cef;

import java.util.ArrayList;
import java.util.List;
import java.util.Objects;

/**
 * The one answer to what the browser asks the program, from any thread,
 * where the browser may take the question away first (the page that asked
 * went): answers throw from then on, and actions waiting for that run.
 */
final class OneAnswer {
    private final String what;
    private boolean answered;                                  // Guarded by this.
    private boolean dismissed;                                 // Guarded by this.
    private final List<Runnable> onDismissed = new ArrayList<>();  // Guarded by this.

    /** {@code what} names the question, for the exceptions: "the request for credentials". */
    OneAnswer(String what) {
        this.what = what;
    }

    /** True for the one answer; false once answered or taken away. */
    synchronized boolean first() {
        boolean first = !answered;
        answered = true;
        onDismissed.clear();
        return first;
    }

    /**
     * Takes the one answer.
     *
     * @throws IllegalStateException when it was answered already, or taken away
     */
    void take() {
        if (!first()) {
            synchronized (this) {
                if (dismissed) {
                    throw new IllegalStateException(what + " no longer waits: the browser took"
                            + " it away");
                }
            }
            throw new IllegalStateException(what + " was answered already");
        }
    }

    /** The natives found nothing waiting for the answer taken. */
    IllegalStateException noLongerWaits() {
        return new IllegalStateException(what + " no longer waits");
    }

    /** The browser took the question away: answers throw from now on. */
    void dismiss() {
        List<Runnable> actions;
        synchronized (this) {
            if (answered) {
                return;
            }
            answered = true;
            dismissed = true;
            actions = List.copyOf(onDismissed);
            onDismissed.clear();
        }
        actions.forEach(Runnable::run);
    }

    /** Runs {@code action} once the question is taken away, at once when it was; never once answered. */
    void whenDismissed(Runnable action) {
        Objects.requireNonNull(action, "action");
        synchronized (this) {
            if (!dismissed) {
                if (!answered) {
                    onDismissed.add(action);
                }
                return;
            }
        }
        action.run();
    }

    synchronized boolean dismissed() {
        return dismissed;
    }
}
