package tiberwick.cef;

import java.util.List;
import java.util.Objects;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CompletionException;
import java.util.concurrent.Executor;
import java.util.function.Function;

/**
 * The cookie store both runtimes share: each question goes to the natives,
 * whose answer (a text) is read here and handed to the program on a lane of
 * the runtime's, never on CEF's thread or the host's reader.
 */
final class NativeCookieStore implements CookieStore {
    /** What the natives are asked: the operation, a URL, a name or cookie. */
    record Question(String operation, String url, String last) {
    }

    private final Function<Question, CompletableFuture<String>> natives;
    private final Executor lane;

    NativeCookieStore(Function<Question, CompletableFuture<String>> natives, Executor lane) {
        this.natives = natives;
        this.lane = lane;
    }

    @Override
    public CompletableFuture<List<Cookie>> getAll() {
        return ask(new Question("get", "", ""), CookieJson::readAll);
    }

    @Override
    public CompletableFuture<List<Cookie>> get(String url) {
        return ask(new Question("get", requireUrl(url), ""), CookieJson::readAll);
    }

    @Override
    public CompletableFuture<Void> set(String url, Cookie cookie) {
        Objects.requireNonNull(cookie, "cookie");
        requireUrl(url);
        // A host-only cookie as read back names its host: set again, it stays host-only.
        Cookie asked = cookie.domain().equalsIgnoreCase(hostOf(url)) ? cookie.withDomain("")
                : cookie;
        return ask(new Question("set", url, CookieJson.write(asked)), value -> null);
    }

    /** The host of {@code url}, in lower case; empty when it has none. */
    private static String hostOf(String url) {
        int start = url.indexOf("://");
        if (start < 0) {
            return "";
        }
        String rest = url.substring(start + 3);
        int end = 0;
        while (end < rest.length() && "/?#".indexOf(rest.charAt(end)) < 0) {
            end++;
        }
        String authority = rest.substring(rest.lastIndexOf('@', end - 1) + 1, end);
        int colon = authority.startsWith("[") ? authority.indexOf(']') + 1 : authority.indexOf(':');
        return (colon > 0 ? authority.substring(0, colon) : authority)
                .toLowerCase(java.util.Locale.ROOT);
    }

    @Override
    public CompletableFuture<Integer> delete(String url, String name) {
        Objects.requireNonNull(name, "name");
        return ask(new Question("delete", requireUrl(url), name), Integer::valueOf);
    }

    @Override
    public CompletableFuture<Integer> deleteAll() {
        return ask(new Question("delete", "", ""), Integer::valueOf);
    }

    @Override
    public CompletableFuture<Void> flush() {
        return ask(new Question("flush", "", ""), value -> null);
    }

    private static String requireUrl(String url) {
        Objects.requireNonNull(url, "url");
        if (url.isEmpty() || url.indexOf('\n') >= 0 || url.indexOf('\r') >= 0) {
            throw new IllegalArgumentException("not a URL cookies belong to: \"" + url + "\"");
        }
        return url;
    }

    private <T> CompletableFuture<T> ask(Question question, Function<String, T> read) {
        CompletableFuture<String> answer;
        try {
            answer = natives.apply(question);
        } catch (RuntimeException e) {
            answer = CompletableFuture.failedFuture(e);
        }
        CompletableFuture<T> result = new CompletableFuture<>();
        // On the lane for both outcomes: a failure, too, is told off CEF's thread.
        answer.whenCompleteAsync((value, failure) -> {
            if (failure != null) {
                result.completeExceptionally(failure instanceof CompletionException
                        && failure.getCause() != null ? failure.getCause() : failure);
                return;
            }
            try {
                result.complete(read.apply(value));
            } catch (RuntimeException e) {
                result.completeExceptionally(new CefException(
                        "the natives' answer cannot be read: " + e.getMessage(), e));
            }
        }, lane);
        return result;
    }
}
