package tiberwick.cef;

/** A failure of the native side: the host's error text, or why the host is gone. */
public class CefException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    /**
     * A failure of the native side.
     *
     * @param message what failed, and why
     */
    public CefException(String message) {
        super(message);
    }

    /**
     * A failure of the native side, caused by another.
     *
     * @param message what failed, and why
     * @param cause the failure behind it
     */
    public CefException(String message, Throwable cause) {
        super(message, cause);
    }
}
