package tiberwick.cef;

import java.time.Instant;
import java.util.Objects;
import java.util.Optional;

/**
 * A cookie of the runtime's cookie store ({@link CefRuntime#cookies()}).
 *
 * <pre>
 * runtime.cookies().set("https://example.com/", Cookie.of("theme", "dark")
 *         .withExpires(Instant.now().plus(Duration.ofDays(30))));
 * </pre>
 *
 * @param name the name; not empty
 * @param value the value
 * @param domain the host alone ({@code "app.example"}, read back) or empty
 *        (when set) for a cookie of that host only; a domain with a leading
 *        "." ({@code ".example.com"}) for one its subdomains get too
 * @param path the path it is sent for; empty means that of the URL
 * @param secure sent over secure connections only
 * @param httpOnly hidden from the page's scripts
 * @param expires when it expires; empty for a session cookie, which a
 *        profile does not keep
 * @param sameSite whether requests from other sites carry it
 */
public record Cookie(String name, String value, String domain, String path, boolean secure,
        boolean httpOnly, Optional<Instant> expires, SameSite sameSite) {
    /** Whether a cookie goes with requests that other sites start. */
    public enum SameSite {
        /** Chromium's default (as LAX). */
        UNSPECIFIED,
        /** With every request; needs {@code secure}. */
        NONE,
        /** With top-level navigations from other sites too. */
        LAX,
        /** Only with requests of its own site. */
        STRICT
    }

    /**
     * A cookie, checked.
     *
     * @param name the name; not empty
     * @param value the value
     * @param domain empty, or the domain
     * @param path the path
     * @param secure sent over secure connections only
     * @param httpOnly hidden from the page's scripts
     * @param expires when it expires, or empty
     * @param sameSite whether requests from other sites carry it
     * @throws NullPointerException when a member is null
     * @throws IllegalArgumentException when the name is empty
     */
    public Cookie {
        Objects.requireNonNull(name, "name");
        Objects.requireNonNull(value, "value");
        Objects.requireNonNull(domain, "domain");
        Objects.requireNonNull(path, "path");
        Objects.requireNonNull(expires, "expires");
        Objects.requireNonNull(sameSite, "sameSite");
        if (name.isEmpty()) {
            throw new IllegalArgumentException("a cookie's name is not empty");
        }
    }

    /**
     * A session cookie of the URL's host alone, for the path "/".
     *
     * @param name the name; not empty
     * @param value the value
     * @return the cookie
     */
    public static Cookie of(String name, String value) {
        return new Cookie(name, value, "", "/", false, false, Optional.empty(),
                SameSite.UNSPECIFIED);
    }

    /**
     * The same cookie for a domain, which its subdomains get too.
     *
     * @param domain the domain it also goes to the subdomains of
     * @return this cookie for that domain
     */
    public Cookie withDomain(String domain) {
        return new Cookie(name, value, domain, path, secure, httpOnly, expires, sameSite);
    }

    /**
     * The same cookie with another value.
     *
     * @param value the value
     * @return this cookie with that value
     */
    public Cookie withValue(String value) {
        return new Cookie(name, value, domain, path, secure, httpOnly, expires, sameSite);
    }

    /**
     * The same cookie for another path.
     *
     * @param path the path it is sent for
     * @return this cookie for that path
     */
    public Cookie withPath(String path) {
        return new Cookie(name, value, domain, path, secure, httpOnly, expires, sameSite);
    }

    /**
     * The same cookie, secure or not.
     *
     * @param secure sent over secure connections only
     * @return this cookie, secure or not
     */
    public Cookie withSecure(boolean secure) {
        return new Cookie(name, value, domain, path, secure, httpOnly, expires, sameSite);
    }

    /**
     * The same cookie, HTTP-only or not.
     *
     * @param httpOnly hidden from the page's scripts
     * @return this cookie, HTTP-only or not
     */
    public Cookie withHttpOnly(boolean httpOnly) {
        return new Cookie(name, value, domain, path, secure, httpOnly, expires, sameSite);
    }

    /**
     * The same cookie, kept until it expires.
     *
     * @param expires when it expires: a profile keeps it until then
     * @return this cookie, expiring then
     */
    public Cookie withExpires(Instant expires) {
        return new Cookie(name, value, domain, path, secure, httpOnly,
                Optional.of(Objects.requireNonNull(expires, "expires")), sameSite);
    }

    /**
     * The same cookie with another same-site rule.
     *
     * @param sameSite whether other sites' requests carry it
     * @return this cookie with that rule
     */
    public Cookie withSameSite(SameSite sameSite) {
        return new Cookie(name, value, domain, path, secure, httpOnly, expires, sameSite);
    }
}
