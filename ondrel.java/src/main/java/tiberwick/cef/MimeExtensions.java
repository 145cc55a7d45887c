package tiberwick.cef;

import java.util.List;
import java.util.Locale;
import java.util.Map;

/** The usual file extensions of the MIME types pages accept most. */
final class MimeExtensions {
    private static final Map<String, List<String>> KNOWN = Map.ofEntries(
            Map.entry("image/*", List.of(".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp", ".svg",
                    ".ico", ".avif")),
            Map.entry("audio/*", List.of(".mp3", ".ogg", ".oga", ".wav", ".flac", ".m4a", ".opus",
                    ".weba")),
            Map.entry("video/*", List.of(".mp4", ".webm", ".ogv", ".mov", ".m4v", ".mpeg")),
            Map.entry("text/*", List.of(".txt", ".text", ".csv", ".html", ".htm", ".css", ".js",
                    ".xml")),
            Map.entry("text/plain", List.of(".txt", ".text")),
            Map.entry("text/html", List.of(".html", ".htm")),
            Map.entry("text/csv", List.of(".csv")),
            Map.entry("application/pdf", List.of(".pdf")),
            Map.entry("application/json", List.of(".json")),
            Map.entry("application/zip", List.of(".zip")),
            Map.entry("image/png", List.of(".png")),
            Map.entry("image/jpeg", List.of(".jpg", ".jpeg")),
            Map.entry("image/gif", List.of(".gif")),
            Map.entry("image/webp", List.of(".webp")),
            Map.entry("image/svg+xml", List.of(".svg")));

    private MimeExtensions() {
    }

    /** The extensions of {@code type}, empty when it is not known. */
    static List<String> of(String type) {
        return KNOWN.getOrDefault(type.toLowerCase(Locale.ROOT), List.of());
    }
}
