package tiberwick.cef;

import java.io.ByteArrayInputStream;
import java.io.InputStream;
import java.util.ArrayList;
import java.util.List;
import java.util.Objects;

/**
 * What becomes of a page's request, as a {@link RequestHandler} decides:
 * it goes to the network, is blocked, or is answered by the program with a
 * status, headers and a body. Immutable, but an answer whose body is a
 * stream can be sent once: make one for each request.
 */
public final class ResourceResponse {
    enum Kind {
        NETWORK, BLOCK, RESPOND
    }

    private static final ResourceResponse NETWORK =
            new ResourceResponse(Kind.NETWORK, 0, List.of(), null, -1);
    private static final ResourceResponse BLOCK =
            new ResourceResponse(Kind.BLOCK, 0, List.of(), null, -1);

    private final Kind kind;
    private final int status;
    private final List<String> headers;  // Name, value, name, value ...
    private final BodySource body;
    private final long length;

    /** Opens the body when it is sent: a stream read once, then closed. */
    @FunctionalInterface
    interface BodySource {
        InputStream open() throws java.io.IOException;
    }

    private ResourceResponse(Kind kind, int status, List<String> headers, BodySource body,
            long length) {
        this.kind = kind;
        this.status = status;
        this.headers = headers;
        this.body = body;
        this.length = length;
    }

    /** @return the request goes to the network, as if the program were not asked */
    public static ResourceResponse network() {
        return NETWORK;
    }

    /** @return the request fails: the page sees a network error */
    public static ResourceResponse block() {
        return BLOCK;
    }

    /**
     * An answer with a body in memory.
     *
     * @param status the HTTP status, 200 to 599
     * @param contentType the body's type ({@code "text/html"},
     *        {@code "application/json; charset=utf-8"})
     * @param body the body; not copied, so leave it unchanged
     * @return the answer
     * @throws IllegalArgumentException for a status out of range or a type
     *         with a line break
     */
    public static ResourceResponse of(int status, String contentType, byte[] body) {
        Objects.requireNonNull(body, "body");
        return respond(status, contentType, () -> new ByteArrayInputStream(body), body.length);
    }

    /**
     * An answer whose body is read from {@code body} in pieces, on a thread
     * of the library's own, and handed to the page as it comes: the page
     * sees the first piece before the stream ends. The stream is read no
     * more than a few megabytes ahead of the page: a large file or an endless
     * feed costs no more memory than that. It is closed at its end, when the
     * page no longer wants it, or when it is not sent at all. A stream that fails
     * midway ends the page's load of it with a network error.
     *
     * @param status the HTTP status, 200 to 599
     * @param contentType the body's type
     * @param body the body, read once
     * @return the answer
     * @throws IllegalArgumentException for a status out of range or a type
     *         with a line break
     */
    public static ResourceResponse of(int status, String contentType, InputStream body) {
        Objects.requireNonNull(body, "body");
        return respond(status, contentType, () -> body, -1);
    }

    private static ResourceResponse respond(int status, String contentType, BodySource body,
            long length) {
        Objects.requireNonNull(contentType, "contentType");
        if (status < 200 || status > 599) {
            throw new IllegalArgumentException("status must be 200 to 599: " + status);
        }
        List<String> headers = new ArrayList<>();
        addHeader(headers, "Content-Type", contentType);
        if (length >= 0) {
            headers.add("Content-Length");
            headers.add(Long.toString(length));
        }
        return new ResourceResponse(Kind.RESPOND, status, List.copyOf(headers), body, length);
    }

    /**
     * The same answer with one more header.
     *
     * @param name the header's name: letters, digits and {@code !#$%&'*+-.^_`|~}
     * @param value its value, without a line break
     * @return the new answer
     * @throws IllegalArgumentException for a bad name or value, or on a
     *         network or block decision, which has no headers
     */
    public ResourceResponse withHeader(String name, String value) {
        if (kind != Kind.RESPOND) {
            throw new IllegalArgumentException("only an answer has headers");
        }
        if (name.isEmpty() || !name.chars().allMatch(c -> c < 127 && (Character.isLetterOrDigit(c)
                || "!#$%&'*+-.^_`|~".indexOf(c) >= 0))) {
            throw new IllegalArgumentException("a header's name must be a token: \"" + name + "\"");
        }
        List<String> more = new ArrayList<>(headers);
        addHeader(more, name, value);
        return new ResourceResponse(kind, status, List.copyOf(more), body, length);
    }

    /** Closes a stream body that will not be sent. */
    void discard() {
        if (body != null) {
            try {
                body.open().close();
            } catch (java.io.IOException | RuntimeException e) {
                // Closing what was never read: nothing to lose.
            }
        }
    }

    /** The same answer with the length of its body told, when it is known. */
    ResourceResponse withSize(long size) {
        return size < 0 ? this : withHeader("Content-Length", Long.toString(size));
    }

    private static void addHeader(List<String> headers, String name, String value) {
        Objects.requireNonNull(value, "value");
        if (value.indexOf('\n') >= 0 || value.indexOf('\r') >= 0 || value.indexOf('\0') >= 0) {
            throw new IllegalArgumentException("a header's value must be one line: " + name);
        }
        headers.add(name);
        headers.add(value);
    }

    Kind kind() {
        return kind;
    }

    /** @return the HTTP status; 0 for a network or block decision */
    public int status() {
        return status;
    }

    /** Name, value, name, value ... */
    List<String> headers() {
        return headers;
    }

    BodySource body() {
        return body;
    }

    @Override
    public String toString() {
        return kind == Kind.RESPOND ? "ResourceResponse[" + status + " " + headers + "]"
                : "ResourceResponse[" + kind.name().toLowerCase(java.util.Locale.ROOT) + "]";
    }
}
