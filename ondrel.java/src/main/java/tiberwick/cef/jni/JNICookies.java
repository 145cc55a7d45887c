package tiberwick.cef.jni;

import java.util.concurrent.CompletableFuture;
import tiberwick.cef.CefException;

/**
 * The runtime's cookie store through libondrel.native-jni: CEF's global
 * cookie manager, cookies as JSON. Any thread may ask; each answer comes
 * once, on CEF's UI thread, or at once when CEF refused the question.
 */
public final class JNICookies {
    private JNICookies() {
    }

    /** One question's answer: what was asked for, or a {@link CefException} saying why not. */
    public static final class Answer {
        private final CompletableFuture<String> future = new CompletableFuture<>();

        /**
         * The answer.
         *
         * @return completes with the answer's value
         */
        public CompletableFuture<String> future() {
            return future;
        }

        /** Called once by the natives. */
        void onCookieResult(boolean ok, String value) {
            if (ok) {
                future.complete(value);
            } else {
                future.completeExceptionally(new CefException(value));
            }
        }
    }

    /**
     * The cookies a request to {@code url} would carry, or every cookie for
     * an empty one: a JSON array.
     *
     * @param url the URL, or empty
     * @param answer told once
     */
    public static native void visit(String url, Answer answer);

    /**
     * Sets a cookie (a JSON object) for {@code url}.
     *
     * @param url the URL the cookie belongs to
     * @param cookieJson the cookie
     * @param answer told once, with an empty value
     */
    public static native void set(String url, String cookieJson, Answer answer);

    /**
     * Deletes as CEF's DeleteCookies does.
     *
     * @param url the URL, or empty for every cookie
     * @param name the name, or empty
     * @param answer told once, with the number deleted
     */
    public static native void delete(String url, String name, Answer answer);

    /**
     * Writes the store to the profile.
     *
     * @param answer told once, with an empty value
     */
    public static native void flush(Answer answer);
}
