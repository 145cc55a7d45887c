package tiberwick.cef;

/**
 * The browser wants more of a body it was full of: set by the browser's
 * event, taken by the thread that hands the body over. A signal given before
 * the wait is kept, so none is lost between "full" and the wait.
 */
final class BodyWanted {
    private boolean signalled;  // Guarded by this.

    synchronized void signal() {
        signalled = true;
        notifyAll();
    }

    /** Waits for the signal, then takes it. */
    synchronized void await() throws InterruptedException {
        while (!signalled) {
            wait();
        }
        signalled = false;
    }
}
