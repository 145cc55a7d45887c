package tiberwick.cef;

/** A failure of the native side: the host's error text, or why the host is gone. */
public class CefException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public CefException(String message) {
        super(message);
    }

    public CefException(String message, Throwable cause) {
        super(message, cause);
    }
}
