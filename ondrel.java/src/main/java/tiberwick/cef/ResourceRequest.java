package tiberwick.cef;

import java.util.Collections;
import java.util.Map;
import java.util.TreeMap;

/**
 * A request of a browser's page, as a {@link RequestHandler} is asked
 * about it.
 *
 * @param method "GET", "POST" ...
 * @param url the full URL
 * @param headers the request's headers, by name in any case; as CEF keeps
 *     the referrer apart, they never hold Referer
 */
public record ResourceRequest(String method, String url, Map<String, String> headers) {
    /**
     * Keeps the headers unmodifiable and looked up by name in any case.
     *
     * @param method "GET", "POST" ...
     * @param url the full URL
     * @param headers the request's headers
     */
    public ResourceRequest {
        TreeMap<String, String> byName = new TreeMap<>(String.CASE_INSENSITIVE_ORDER);
        byName.putAll(headers);
        headers = Collections.unmodifiableMap(byName);
    }

    /**
     * @param name a header's name, in any case
     * @return its value, or null when the request has none
     */
    public String header(String name) {
        return headers.get(name);
    }

    /** The request as "Name: value" lines come: a line without a colon is skipped. */
    static ResourceRequest of(String method, String url, String headerLines) {
        Map<String, String> headers = new TreeMap<>(String.CASE_INSENSITIVE_ORDER);
        for (String line : headerLines.split("\n")) {
            int colon = line.indexOf(':');
            if (colon > 0) {
                headers.merge(line.substring(0, colon), line.substring(colon + 1).strip(),
                        (a, b) -> a + ", " + b);
            }
        }
        return new ResourceRequest(method, url, headers);
    }
}
