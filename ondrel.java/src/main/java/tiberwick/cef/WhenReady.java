package tiberwick.cef;

import java.util.ArrayList;
import java.util.List;

/**
 * Calls to a browser that come before it exists wait here, in order, and
 * are made once it does: CEF would drop them.
 */
final class WhenReady {
    private static final System.Logger LOG = System.getLogger("tiberwick.cef");

    private final List<Runnable> waiting = new ArrayList<>();  // Guarded by this.
    private boolean open;                                      // Guarded by this.
    private boolean flushing;                                  // Guarded by this.

    /** Makes {@code call} now, or once the browser exists. */
    void run(Runnable call) {
        synchronized (this) {
            if (!open) {
                waiting.add(call);
                return;
            }
        }
        call.run();
    }

    /** The browser exists: the waiting calls are made, on this thread. */
    void open() {
        synchronized (this) {
            if (open || flushing) {
                return;  // The one flushing makes the calls that come meanwhile.
            }
            flushing = true;
        }
        for (;;) {
            List<Runnable> batch;
            synchronized (this) {
                if (waiting.isEmpty()) {
                    open = true;
                    flushing = false;
                    return;
                }
                batch = new ArrayList<>(waiting);
                waiting.clear();
            }
            for (Runnable call : batch) {
                try {
                    call.run();
                } catch (RuntimeException e) {
                    LOG.log(System.Logger.Level.WARNING, "a call made before the browser existed"
                            + " failed once it did", e);
                }
            }
        }
    }

    /** The browser is closed: what waits is dropped. */
    synchronized void drop() {
        waiting.clear();
    }
}
