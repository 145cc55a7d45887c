package tiberwick.cef;

/**
 * Decides about certificates Chromium does not trust
 * ({@link Browser#onCertificateError}). Called on the browser's event
 * thread; the request waits until {@link CertificateError#allow} or
 * {@link CertificateError#refuse}, which may come later from any thread. A
 * handler that throws before deciding refuses; one that never decides
 * leaves the request waiting until the browser closes.
 */
@FunctionalInterface
public interface CertificateErrorHandler {
    /**
     * A request met a certificate Chromium does not trust.
     *
     * @param error what was found, to be decided once
     */
    void onCertificateError(CertificateError error);
}
