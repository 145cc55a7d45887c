package tiberwick.cef;

/**
 * What finding text in a page found ({@link Browser#find}).
 *
 * @param identifier CEF's id of the search, which grows with every search CEF makes
 * @param count how many matches the page has
 * @param activeMatch the one marked as the current match, from 1; 0 when there is none
 * @param activeMatchRect where it lies, in view coordinates
 * @param finalUpdate whether this is the last result of its find (the count may come in steps)
 */
public record FindResult(int identifier, int count, int activeMatch, Rectangle activeMatchRect,
        boolean finalUpdate) {
    /**
     * A result, checked.
     *
     * @param identifier CEF's id of the search
     * @param count the matches
     * @param activeMatch the current one, from 1, or 0
     * @param activeMatchRect where it lies; not null
     * @param finalUpdate whether it is the last of its find
     */
    public FindResult {
        java.util.Objects.requireNonNull(activeMatchRect, "activeMatchRect");
    }
}
