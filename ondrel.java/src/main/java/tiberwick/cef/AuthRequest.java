package tiberwick.cef;

import java.util.Objects;

/**
 * A server or proxy asks the page's request for a user name and password
 * (HTTP authentication). Answered once, from any thread, now or later: the
 * request waits meanwhile. Credentials the server refuses make it ask
 * again, a {@linkplain #isRetry() retry}, until they are accepted, the
 * request is cancelled, or Chromium gives up (after about 32 tries the load
 * fails with ERR_TOO_MANY_RETRIES, -375). The browser may take the request
 * away before it is answered, when a new page replaces the one that asked:
 * {@link #whenDismissed} hears of it, and an answer after that throws, as
 * it does once the browser's handler was taken away (which cancels what
 * still waits). Its {@link #toString()} never holds a password.
 */
public final class AuthRequest {
    /** How an answer goes to the natives; false when the request no longer waits. */
    interface Reply {
        boolean reply(long authId, boolean ok, String username, String password);
    }

    private final long authId;
    private final boolean proxy;
    private final String host;
    private final int port;
    private final String scheme;
    private final String realm;
    private final int attempt;
    private final String originUrl;
    private final Reply reply;
    private final OneAnswer answer = new OneAnswer("the request for credentials");

    AuthRequest(long authId, boolean proxy, String host, int port, String scheme, String realm,
            int attempt, String originUrl, Reply reply) {
        this.authId = authId;
        this.proxy = proxy;
        this.host = host;
        this.port = port;
        this.scheme = scheme;
        this.realm = realm;
        this.attempt = attempt;
        this.originUrl = originUrl;
        this.reply = reply;
    }

    /** @return true when the proxy asks, false when the server does */
    public boolean isProxy() {
        return proxy;
    }

    /** @return the host of the server or proxy that asks */
    public String host() {
        return host;
    }

    /** @return its port */
    public int port() {
        return port;
    }

    /** @return the scheme, such as "basic" or "digest" */
    public String scheme() {
        return scheme;
    }

    /** @return the realm the server names, maybe empty */
    public String realm() {
        return realm;
    }

    /**
     * Which try this is: 1 for the first request for these credentials,
     * 2 and up when the ones last given for the same {@link #originUrl()}
     * and the same server or proxy were refused, whatever scheme and realm
     * each try names, since the page last began to load. A dialog says the
     * password was wrong; a program gives up after a few with
     * {@link #cancel()}.
     *
     * @return the try, from 1
     */
    public int attempt() {
        return attempt;
    }

    /** @return whether credentials given before for the same were refused ({@code attempt() > 1}) */
    public boolean isRetry() {
        return attempt > 1;
    }

    /**
     * The request that asks, by its whole URL (CEF's {@code origin_url},
     * which despite its name is no origin).
     *
     * @return its URL, such as "http://intranet.example:8080/reports?year=2024"
     */
    public String originUrl() {
        return originUrl;
    }

    /**
     * Sends the credentials. They go to the asking server or proxy only, and
     * are neither logged nor kept.
     *
     * @param username the user name; not null
     * @param password the password; not null
     * @throws IllegalStateException when the request was answered already,
     *         or no longer waits (the browser took it away or closed, or its
     *         handler was taken away)
     */
    public void continueWith(String username, String password) {
        Objects.requireNonNull(username, "username");
        Objects.requireNonNull(password, "password");
        answer(true, username, password);
    }

    /**
     * Sends no credentials: the request fails as the server answers it
     * (mostly 401 or 407).
     *
     * @throws IllegalStateException when the request was answered already,
     *         or no longer waits
     */
    public void cancel() {
        answer(false, "", "");
    }

    /**
     * Runs {@code action} once the browser takes this request away before it
     * was answered, or at once when it has; never when it was answered
     * first. A program that asks its user closes its dialog with it. The
     * action runs on the thread that tells the browser's listener, or on
     * the caller's.
     *
     * @param action what to do when the request went
     * @throws NullPointerException when {@code action} is null
     */
    public void whenDismissed(Runnable action) {
        answer.whenDismissed(action);
    }

    /**
     * Whether the browser took this request away before it was answered.
     *
     * @return true once it did
     */
    public boolean dismissed() {
        return answer.dismissed();
    }

    /** The browser took it away: answers throw from now on. */
    void dismiss() {
        answer.dismiss();
    }

    /** Cancels unless answered; for a handler that failed. */
    void cancelUnlessAnswered() {
        if (answer.first()) {
            reply.reply(authId, false, "", "");
        }
    }

    private void answer(boolean ok, String username, String password) {
        answer.take();
        if (!reply.reply(authId, ok, username, password)) {
            throw answer.noLongerWaits();
        }
    }

    @Override
    public String toString() {
        return "AuthRequest[" + (proxy ? "proxy " : "server ") + host + ":" + port + ", " + scheme
                + ", realm \"" + realm + "\"" + (isRetry() ? ", attempt " + attempt : "") + "]";
    }
}
