package tiberwick.cef;

import java.util.ArrayDeque;
import java.util.concurrent.Executor;
import java.util.concurrent.RejectedExecutionException;

/**
 * One browser's callbacks, one at a time and in order, on the threads of
 * its runtime's pool: a slow listener holds up its own browser only. A
 * callback that throws, whatever it throws, is logged and the next one
 * runs.
 */
final class CallbackLane implements Executor {
    private static final System.Logger LOG = System.getLogger("tiberwick.cef");

    private final Executor pool;
    private final ArrayDeque<Runnable> waiting = new ArrayDeque<>();  // Guarded by this.
    private boolean draining;                                         // Guarded by this.
    private volatile Thread runner;

    CallbackLane(Executor pool) {
        this.pool = pool;
    }

    @Override
    public void execute(Runnable callback) {
        synchronized (this) {
            waiting.add(callback);
            if (draining) {
                return;
            }
            draining = true;
        }
        try {
            pool.execute(this::drain);
        } catch (RejectedExecutionException e) {
            drain();  // The runtime is closing: what is told still arrives.
        }
    }

    /** True while the calling thread runs one of this lane's callbacks. */
    boolean isCurrent() {
        return runner == Thread.currentThread();
    }

    private void drain() {
        for (;;) {
            Runnable callback;
            synchronized (this) {
                callback = waiting.poll();
                if (callback == null) {
                    draining = false;
                    return;
                }
            }
            runner = Thread.currentThread();
            try {
                callback.run();
            } catch (Throwable t) {
                LOG.log(System.Logger.Level.WARNING, "a callback failed", t);
            } finally {
                runner = null;
            }
        }
    }
}
