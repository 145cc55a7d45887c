package tiberwick.cef;

/**
 * A document whose secure connection has a certificate Chromium does not
 * trust: what the program decides about ({@link Browser#onCertificateError}).
 * Decided once, from any thread, now or later: the load waits meanwhile.
 * The browser may take it away before it is decided, when that load ends
 * otherwise (it is stopped, or another page is loaded in its place):
 * {@link #whenDismissed} hears of it, and a decision after that throws.
 * Taking the browser's handler away refuses what still waits.
 */
public final class CertificateError {
    /** How a decision goes to the natives; false when it no longer waits. */
    interface Reply {
        boolean reply(long certificateId, boolean allow);
    }

    private final long certificateId;
    private final int errorCode;
    private final String url;
    private final String subject;
    private final String issuer;
    private final Reply reply;
    private final OneAnswer decision = new OneAnswer("the certificate error");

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
     * @throws IllegalStateException when it was answered already, or no
     *         longer waits (the browser took it away or closed, or its
     *         handler was taken away)
     */
    public void allow() {
        decide(true);
    }

    /**
     * Refuses it, as Chromium does: the load fails with the error, and the
     * view shows Chromium's warning page in its place (for errors Chromium
     * lets users override, with a link by which the user may go on).
     *
     * @throws IllegalStateException when it was answered already, or no
     *         longer waits
     */
    public void refuse() {
        decide(false);
    }

    /**
     * Runs {@code action} once the browser takes this away before it was
     * decided, or at once when it has; never when it was decided first. The
     * action runs on the thread that tells the browser's listener, or on
     * the caller's.
     *
     * @param action what to do when it went
     * @throws NullPointerException when {@code action} is null
     */
    public void whenDismissed(Runnable action) {
        decision.whenDismissed(action);
    }

    /**
     * Whether the browser took this away before it was decided.
     *
     * @return true once it did
     */
    public boolean dismissed() {
        return decision.dismissed();
    }

    /** The browser took it away: decisions throw from now on. */
    void dismiss() {
        decision.dismiss();
    }

    /** Refuses unless decided; for a handler that failed, or taken away. */
    void refuseUnlessDecided() {
        if (decision.first()) {
            reply.reply(certificateId, false);
        }
    }

    private void decide(boolean allow) {
        decision.take();
        if (!reply.reply(certificateId, allow)) {
            throw decision.noLongerWaits();
        }
    }

    @Override
    public String toString() {
        return "CertificateError[" + errorCode + " " + url + ", subject \"" + subject
                + "\", issuer \"" + issuer + "\"]";
    }
}
