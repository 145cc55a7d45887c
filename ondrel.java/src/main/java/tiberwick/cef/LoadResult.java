package tiberwick.cef;

/** A load of the main frame that ended: the document's HTTP status (200 for data: and file: URLs). */
public record LoadResult(int httpStatusCode) {
}
