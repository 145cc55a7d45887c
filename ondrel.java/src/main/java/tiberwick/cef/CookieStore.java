package tiberwick.cef;

import java.util.List;
import java.util.concurrent.CompletableFuture;

/**
 * The runtime's cookies, those its pages get and set: kept in the profile
 * when the runtime has one ({@link CefRuntime.Builder#profile}), else in
 * memory. Every call returns at once; its future completes on a thread of
 * the runtime, or fails with a {@link CefException} saying why (a URL that
 * cookies cannot belong to, a cookie Chromium refuses, a runtime that is
 * closed). A URL that does not parse fails with "not a URL cookies belong to".
 */
public interface CookieStore {
    /**
     * Every cookie.
     *
     * @return the cookies
     */
    CompletableFuture<List<Cookie>> getAll();

    /**
     * The cookies a request to {@code url} would carry, HTTP-only ones
     * included, longest path first.
     *
     * @param url a URL; only http, https, ws and wss ones have cookies; not null
     * @return the cookies
     */
    CompletableFuture<List<Cookie>> get(String url);

    /**
     * Sets {@code cookie} as a response from {@code url} would.
     *
     * @param url the URL the cookie belongs to; not null
     * @param cookie the cookie; not null
     * @return completes once it is set
     */
    CompletableFuture<Void> set(String url, Cookie cookie);

    /**
     * Deletes the cookies named {@code name} that a request to {@code url}
     * would carry.
     *
     * @param url the URL; not null
     * @param name the cookies' name; not null
     * @return the number deleted
     */
    CompletableFuture<Integer> delete(String url, String name);

    /**
     * Deletes every cookie.
     *
     * @return the number deleted
     */
    CompletableFuture<Integer> deleteAll();

    /**
     * Writes the store to the profile now, rather than soon after a change.
     *
     * @return completes once written
     */
    CompletableFuture<Void> flush();
}
