package tiberwick.cef;

/** A load that failed: Chromium's net error, such as -105 "net::ERR_NAME_NOT_RESOLVED". */
public class LoadException extends CefException {
    private static final long serialVersionUID = 1L;

    private final int errorCode;
    private final String errorText;
    private final String failedUrl;

    public LoadException(int errorCode, String errorText, String failedUrl) {
        super("loading " + failedUrl + " failed: " + errorText + " (" + errorCode + ")");
        this.errorCode = errorCode;
        this.errorText = errorText;
        this.failedUrl = failedUrl;
    }

    public int errorCode() {
        return errorCode;
    }

    public String errorText() {
        return errorText;
    }

    public String failedUrl() {
        return failedUrl;
    }
}
