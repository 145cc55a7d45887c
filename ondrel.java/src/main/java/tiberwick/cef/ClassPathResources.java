package tiberwick.cef;

import java.io.IOException;
import java.io.InputStream;
import java.net.JarURLConnection;
import java.net.URL;
import java.net.URLConnection;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Locale;
import java.util.Map;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CompletionStage;

/**
 * Serves class-path resources below a root, as the native side serves a
 * folder: the type by extension, 404 for what is missing or a folder,
 * nothing outside the root, and one byte range at a time.
 */
final class ClassPathResources implements RequestHandler {
    private static final Map<String, String> TYPES = Map.ofEntries(
            Map.entry("html", "text/html"), Map.entry("htm", "text/html"),
            Map.entry("css", "text/css"), Map.entry("js", "text/javascript"),
            Map.entry("mjs", "text/javascript"), Map.entry("json", "application/json"),
            Map.entry("map", "application/json"), Map.entry("txt", "text/plain"),
            Map.entry("xml", "application/xml"), Map.entry("svg", "image/svg+xml"),
            Map.entry("png", "image/png"), Map.entry("jpg", "image/jpeg"),
            Map.entry("jpeg", "image/jpeg"), Map.entry("gif", "image/gif"),
            Map.entry("webp", "image/webp"), Map.entry("avif", "image/avif"),
            Map.entry("ico", "image/x-icon"), Map.entry("bmp", "image/bmp"),
            Map.entry("woff", "font/woff"), Map.entry("woff2", "font/woff2"),
            Map.entry("ttf", "font/ttf"), Map.entry("otf", "font/otf"),
            Map.entry("wasm", "application/wasm"), Map.entry("pdf", "application/pdf"),
            Map.entry("mp4", "video/mp4"), Map.entry("webm", "video/webm"),
            Map.entry("ogv", "video/ogg"), Map.entry("mp3", "audio/mpeg"),
            Map.entry("ogg", "audio/ogg"), Map.entry("oga", "audio/ogg"),
            Map.entry("wav", "audio/wav"), Map.entry("flac", "audio/flac"),
            Map.entry("csv", "text/csv"));

    private final ClassLoader loader;
    private final String root;  // "web/" or "" for the whole class path.

    ClassPathResources(ClassLoader loader, String root) {
        this.loader = loader;
        this.root = root;
    }

    @Override
    public CompletionStage<ResourceResponse> handle(ResourceRequest request) throws IOException {
        return CompletableFuture.completedFuture(answer(request));
    }

    private ResourceResponse answer(ResourceRequest request) throws IOException {
        if (!request.method().equals("GET") && !request.method().equals("HEAD")) {
            return text(405, "method not allowed\n").withHeader("Allow", "GET, HEAD");
        }
        String name = resourceName(request.url());
        URL resource = name == null ? null : loader.getResource(root + name);
        if (resource == null || isFolder(resource) || leadsOut(resource, root + name)) {
            return text(404, "not found\n");
        }
        URLConnection connection = resource.openConnection();
        long size = connection.getContentLengthLong();
        String type = typeOf(name);
        String range = request.header("Range");
        long[] bytes = range == null || size < 0 ? null : range(range, size);
        if (bytes == null) {
            return ResourceResponse.of(200, type, connection.getInputStream())
                    .withHeader("Accept-Ranges", "bytes").withHeader("Cache-Control", "no-cache")
                    .withSize(size);
        }
        if (bytes[0] >= size) {
            return text(416, "").withHeader("Content-Range", "bytes */" + size);
        }
        InputStream in = connection.getInputStream();
        in.skipNBytes(bytes[0]);
        long count = bytes[1] - bytes[0] + 1;
        return ResourceResponse.of(206, type, new BoundedStream(in, count))
                .withHeader("Content-Range", "bytes " + bytes[0] + "-" + bytes[1] + "/" + size)
                .withHeader("Accept-Ranges", "bytes").withSize(count);
    }

    private static ResourceResponse text(int status, String body) {
        return ResourceResponse.of(status, "text/plain; charset=utf-8",
                body.getBytes(java.nio.charset.StandardCharsets.UTF_8));
    }

    /** The resource a URL's path names below the root, or null for one outside it. */
    static String resourceName(String url) {
        int scheme = url.indexOf("://");
        int slash = scheme < 0 ? -1 : url.indexOf('/', scheme + 3);
        String path = slash < 0 ? "/" : url.substring(slash);
        int end = indexOfAny(path, "?#");
        if (end >= 0) {
            path = path.substring(0, end);
        }
        String decoded;
        try {
            decoded = percentDecoded(path);
        } catch (IllegalArgumentException e) {
            return null;
        }
        StringBuilder name = new StringBuilder();
        for (String segment : decoded.split("/", -1)) {
            if (segment.equals("..") || segment.indexOf('\\') >= 0 || segment.indexOf('\0') >= 0) {
                return null;
            }
            if (!segment.isEmpty() && !segment.equals(".")) {
                name.append(name.length() == 0 ? "" : "/").append(segment);
            }
        }
        if (decoded.endsWith("/")) {
            name.append(name.length() == 0 ? "" : "/").append("index.html");
        }
        return name.toString();
    }

    private static int indexOfAny(String text, String characters) {
        for (int i = 0; i < text.length(); i++) {
            if (characters.indexOf(text.charAt(i)) >= 0) {
                return i;
            }
        }
        return -1;
    }

    private static String percentDecoded(String path) {
        java.io.ByteArrayOutputStream bytes = new java.io.ByteArrayOutputStream();
        for (int i = 0; i < path.length(); i++) {
            char c = path.charAt(i);
            if (c != '%') {
                bytes.writeBytes(String.valueOf(c).getBytes(java.nio.charset.StandardCharsets.UTF_8));
                continue;
            }
            if (i + 2 >= path.length()) {
                throw new IllegalArgumentException("a cut escape");
            }
            int high = Character.digit(path.charAt(i + 1), 16);
            int low = Character.digit(path.charAt(i + 2), 16);
            int value = high * 16 + low;
            if (high < 0 || low < 0 || value == 0) {
                throw new IllegalArgumentException("an encoded NUL");
            }
            bytes.write(value);
            i += 2;
        }
        return bytes.toString(java.nio.charset.StandardCharsets.UTF_8);
    }

    private static boolean isFolder(URL resource) throws IOException {
        if (resource.getProtocol().equals("file")) {
            try {
                return !Files.isRegularFile(Path.of(resource.toURI()));
            } catch (java.net.URISyntaxException e) {
                return true;
            }
        }
        URLConnection connection = resource.openConnection();
        if (connection instanceof JarURLConnection jar) {
            connection.setUseCaches(false);
            return jar.getJarEntry() == null || jar.getJarEntry().isDirectory();
        }
        return false;
    }

    /**
     * Whether a resource of a folder on the class path is a symbolic link,
     * or lies below one, that leads out of the root's folder there.
     */
    private boolean leadsOut(URL resource, String name) throws IOException {
        if (!resource.getProtocol().equals("file")) {
            return false;
        }
        try {
            Path file = Path.of(resource.toURI());
            Path entry = file;
            for (String segment : name.split("/")) {
                if (!segment.isEmpty()) {
                    entry = entry.getParent();
                }
            }
            Path top = entry.resolve(root).toRealPath();
            return !file.toRealPath().startsWith(top);
        } catch (java.net.URISyntaxException | IllegalArgumentException | NullPointerException e) {
            return true;
        }
    }

    static String typeOf(String name) {
        int dot = name.lastIndexOf('.');
        String type = dot < 0 || dot < name.lastIndexOf('/') ? null
                : TYPES.get(name.substring(dot + 1).toLowerCase(Locale.ROOT));
        if (type == null) {
            return "application/octet-stream";
        }
        return type.startsWith("text/") || type.equals("application/json")
                ? type + "; charset=utf-8" : type;
    }

    /** One "bytes=FIRST-[LAST]" range within {@code size}, or null to serve it whole. */
    private static long[] range(String header, long size) {
        String bounds = header.replace(" ", "");
        if (!bounds.startsWith("bytes=") || bounds.indexOf(',') >= 0) {
            return null;
        }
        int dash = bounds.indexOf('-');
        try {
            long first = Long.parseLong(bounds.substring(6, dash));
            String lastText = bounds.substring(dash + 1);
            long last = lastText.isEmpty() ? size - 1 : Long.parseLong(lastText);
            if (first < 0 || last < first) {
                return null;
            }
            return new long[] {first, Math.min(last, size - 1)};
        } catch (NumberFormatException | IndexOutOfBoundsException e) {
            return null;
        }
    }

    /** The first {@code left} bytes of a stream. */
    private static final class BoundedStream extends java.io.FilterInputStream {
        private long left;

        BoundedStream(InputStream in, long left) {
            super(in);
            this.left = left;
        }

        @Override
        public int read() throws IOException {
            if (left <= 0) {
                return -1;
            }
            int b = super.read();
            if (b >= 0) {
                left--;
            }
            return b;
        }

        @Override
        public int read(byte[] buffer, int offset, int length) throws IOException {
            if (left <= 0) {
                return -1;
            }
            int count = super.read(buffer, offset, (int) Math.min(length, left));
            if (count > 0) {
                left -= count;
            }
            return count;
        }
    }
}
