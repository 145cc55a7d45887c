package tiberwick.cef;

/** Guards what may be answered once only, from any thread: a request the program decides. */
final class OnceOnly {
    private final String what;
    private boolean answered;  // Guarded by this.

    /** {@code what} names the thing answered, for the second answer's exception. */
    OnceOnly(String what) {
        this.what = what;
    }

    /** True the first time, false after. */
    synchronized boolean first() {
        boolean first = !answered;
        answered = true;
        return first;
    }

    /** Takes the one answer; the second throws. */
    void take() {
        if (!first()) {
            throw new IllegalStateException(what + " was answered already");
        }
    }
}
