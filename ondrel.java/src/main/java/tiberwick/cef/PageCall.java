package tiberwick.cef;

/**
 * One call of an exposed function by a page.
 *
 * @param function the function's name
 * @param origin the calling document's origin, as Chromium knows it
 *        ({@code "https://app.local"}), never what the page claims
 * @param arguments the arguments as a JSON array ({@code "[1,\"two\"]"})
 */
public record PageCall(String function, String origin, String arguments) {
}
