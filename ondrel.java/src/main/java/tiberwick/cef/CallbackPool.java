package tiberwick.cef;

import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.Executor;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * The threads a runtime calls views and listeners on: daemon threads named
 * after the pool, made when needed and ended when idle, which the pool
 * knows as its own.
 */
final class CallbackPool implements Executor {
    private final Set<Thread> threads = ConcurrentHashMap.newKeySet();
    private final ExecutorService executor;

    CallbackPool(String name) {
        AtomicInteger next = new AtomicInteger(1);
        executor = Executors.newCachedThreadPool(task -> {
            Thread thread = new Thread(() -> {
                threads.add(Thread.currentThread());
                try {
                    task.run();
                } finally {
                    threads.remove(Thread.currentThread());
                }
            }, name + "-" + next.getAndIncrement());
            thread.setDaemon(true);
            return thread;
        });
    }

    @Override
    public void execute(Runnable task) {
        executor.execute(task);
    }

    /** A new lane of callbacks on this pool's threads. */
    CallbackLane newLane() {
        return new CallbackLane(this);
    }

    /** True on a thread of this pool. */
    boolean owns(Thread thread) {
        return threads.contains(thread);
    }

    /** Takes no more callbacks; those queued still run. */
    void shutdown() {
        executor.shutdown();
    }
}
