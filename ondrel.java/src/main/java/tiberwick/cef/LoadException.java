package tiberwick.cef;

/** A load that failed: Chromium's net error, such as -105 "ERR_NAME_NOT_RESOLVED". */
public class LoadException extends CefException {
    private static final long serialVersionUID = 1L;

    /** Chromium's net error number. */
    private final int errorCode;
    /** The error's name, such as "ERR_NAME_NOT_RESOLVED". */
    private final String errorText;
    /** The address that failed to load. */
    private final String failedUrl;

    /**
     * A failed load, with a message naming the address, the error and its number.
     *
     * @param errorCode Chromium's net error number, such as -105
     * @param errorText the error's name, such as "ERR_NAME_NOT_RESOLVED"
     * @param failedUrl the address that failed to load
     */
    public LoadException(int errorCode, String errorText, String failedUrl) {
        super("loading " + failedUrl + " failed: " + errorText + " (" + errorCode + ")");
        this.errorCode = errorCode;
        this.errorText = errorText;
        this.failedUrl = failedUrl;
    }

    /**
     * Chromium's net error number.
     *
     * @return the error number, such as -105; ERR_ABORTED is -3
     */
    public int errorCode() {
        return errorCode;
    }

    /**
     * The error's name.
     *
     * @return the name, such as "ERR_NAME_NOT_RESOLVED"
     */
    public String errorText() {
        return errorText;
    }

    /**
     * The address that failed to load.
     *
     * @return the address
     */
    public String failedUrl() {
        return failedUrl;
    }
}
