package tiberwick.cef;

import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.function.Consumer;

/**
 * Input for a browser from a toolkit's event thread. A call to a browser
 * may wait (out of process each waits for the host's answer), so the calls
 * run in order on a thread of their own and the event thread never waits.
 * Input after {@link #close()}, or for a browser closed meanwhile, is
 * dropped: it no longer matters.
 */
public final class BrowserInput implements AutoCloseable {
    private static final System.Logger LOG = System.getLogger("tiberwick.cef");

    private final Browser browser;
    private final ExecutorService calls = Executors.newSingleThreadExecutor(task -> {
        Thread thread = new Thread(task, "ondrel-input");
        thread.setDaemon(true);
        return thread;
    });
    private boolean closed;  // Guarded by |this|.

    /**
     * Input for {@code browser}, on a thread of its own.
     *
     * @param browser the browser the input goes to; not null
     */
    public BrowserInput(Browser browser) {
        this.browser = java.util.Objects.requireNonNull(browser, "browser");
    }

    /**
     * Makes {@code call} on the browser after the input sent before it.
     * Returns at once: what the call throws is logged, or dropped when the
     * browser was closed, never thrown here.
     *
     * @param call what to do with the browser; not null
     */
    public synchronized void send(Consumer<Browser> call) {
        if (closed) {
            return;
        }
        calls.execute(() -> {
            try {
                call.accept(browser);
            } catch (IllegalStateException e) {
                // The browser was closed meanwhile.
            } catch (RuntimeException e) {
                LOG.log(System.Logger.Level.WARNING, "input for the browser failed", e);
            }
        });
    }

    /** Closes the browser after the input before it; does nothing the second time. */
    @Override
    public synchronized void close() {
        if (closed) {
            return;
        }
        closed = true;
        calls.execute(browser::close);
        calls.shutdown();
    }
}
