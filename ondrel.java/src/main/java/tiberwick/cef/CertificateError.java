package tiberwick.cef;

/**
 * A document whose secure connection has a certificate Chromium does not
 * trust: what the program decides about ({@link Browser#onCertificateError}).
 * Decided once, from any thread, now or later: the load waits meanwhile.
 */
public final class CertificateError {
    /** How a decision goes to the natives. */
    interface Reply {
        void reply(long certificateId, boolean allow);
    }

    private final long certificateId;
    private final int errorCode;
    private final String url;
    private final String subject;
    private final String issuer;
    private final Reply reply;
    private final OnceOnly decision = new OnceOnly("the certificate error");

    CertificateError(long certificateId, int errorCode, String url, String subject, String issuer,
            Reply reply) {
        this.certificateId = certificateId;
        this.errorCode = errorCode;
        this.url = url;
        this.subject = subject;
        this.issuer = issuer;
        this.reply = reply;
    }

    /** @return the URL of the request */
    public String url() {
        return url;
    }

    /**
     * @return Chromium's error: -202 for a certificate no trusted authority
     *         issued (ERR_CERT_AUTHORITY_INVALID), -200 for one of another
     *         name, -201 for one out of date, and so on
     */
    public int errorCode() {
        return errorCode;
    }

    /** @return whom the certificate names (its common name, else its organization) */
    public String subject() {
        return subject;
    }

    /** @return who issued it, named the same way */
    public String issuer() {
        return issuer;
    }

    /**
     * Lets the load go on despite the certificate. Chromium keeps the
     * decision: this certificate of this host is trusted, unasked, until
     * the runtime closes.
     *
     * @throws IllegalStateException when it was answered already
     */
    public void allow() {
        decide(true);
    }

    /**
     * Refuses it, as Chromium does: the load fails with the error, and the
     * view shows Chromium's warning page in its place (for errors Chromium
     * lets users override, with a link by which the user may go on).
     *
     * @throws IllegalStateException when it was answered already
     */
    public void refuse() {
        decide(false);
    }

    /** Refuses unless decided; for a handler that failed. */
    void refuseUnlessDecided() {
        if (decision.first()) {
            reply.reply(certificateId, false);
        }
    }

    private void decide(boolean allow) {
        decision.take();
        reply.reply(certificateId, allow);
    }

    @Override
    public String toString() {
        return "CertificateError[" + errorCode + " " + url + ", subject \"" + subject
                + "\", issuer \"" + issuer + "\"]";
    }
}
