package tiberwick.cef;

import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import java.util.function.BooleanSupplier;

/**
 * A future of a browser that refuses to be waited for on a thread that
 * would have to deliver it: there the wait would never end. So do the
 * futures derived from it.
 */
final class BrowserFuture<T> extends CompletableFuture<T> {
    private final BooleanSupplier deliversIt;

    /** {@code deliversIt} is true on a thread that this future's completion needs. */
    BrowserFuture(BooleanSupplier deliversIt) {
        this.deliversIt = deliversIt;
    }

    @Override
    public <U> CompletableFuture<U> newIncompleteFuture() {
        return new BrowserFuture<>(deliversIt);
    }

    @Override
    public T get() throws InterruptedException, ExecutionException {
        checkWait();
        return super.get();
    }

    @Override
    public T get(long timeout, TimeUnit unit)
            throws InterruptedException, ExecutionException, TimeoutException {
        checkWait();
        return super.get(timeout, unit);
    }

    @Override
    public T join() {
        checkWait();
        return super.join();
    }

    private void checkWait() {
        if (!isDone() && deliversIt.getAsBoolean()) {
            throw new IllegalStateException("waiting here would never end: this thread"
                    + " delivers the browser's frames or events and must return for the result"
                    + " to come; use thenAccept or wait on another thread");
        }
    }
}
