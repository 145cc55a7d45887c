package tiberwick.cef;

import java.io.IOException;
import java.io.InputStream;
import java.io.UncheckedIOException;
import java.nio.channels.FileChannel;
import java.nio.channels.FileLock;
import java.nio.charset.StandardCharsets;
import java.nio.file.AccessDeniedException;
import java.nio.file.DirectoryStream;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.FileTime;
import java.nio.file.attribute.PosixFileAttributes;
import java.nio.file.attribute.PosixFilePermission;
import java.security.DigestInputStream;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.ArrayList;
import java.util.EnumSet;
import java.util.HexFormat;
import java.util.List;
import java.util.Optional;
import java.util.Set;
import java.util.UUID;

/**
 * The natives a jar carries (the host, the JNI and runtime libraries, the
 * subprocess, CEF and prepare-extraction-dir.sh), extracted on first use into
 * a folder of a cache named by their content. Later runs, and several JVMs at
 * once, use that one copy; one that is partly written or was changed since is
 * noticed and replaced. Files are checked against the SHA-256 sums of the
 * jar's index while they are written; a start that finds them in place
 * checks only their sizes, modes and times, which any write changes.
 */
final class NativeBundle {
    /** Opens a resource of the bundle, or gives null when there is none. */
    interface Resources {
        InputStream open(String name) throws IOException;
    }

    /** One file: its mode, size and SHA-256 as the build recorded them. */
    record Entry(Set<PosixFilePermission> mode, long size, String sha256, String path) {
    }

    static final String INDEX = "natives/index";
    private static final String COMPLETE = ".complete";
    /** Every extracted file bears this time: a file written to since bears another. */
    private static final FileTime EXTRACTED = FileTime.fromMillis(946_684_800_000L);
    private static final System.Logger LOG = System.getLogger("tiberwick.cef");

    private final Resources resources;
    private final List<Entry> entries;
    private final String id;

    private NativeBundle(Resources resources, String index) throws IOException {
        this.resources = resources;
        int firstLine = index.indexOf('\n');
        this.id = firstLine < 0 ? "" : index.substring(0, firstLine);
        if (!id.matches("[0-9a-f]{32}")) {
            throw new IOException("the jar's natives/index does not start with its content's name");
        }
        this.entries = parse(index.substring(firstLine + 1));
    }

    /** The natives of this jar; empty for a jar of the classes alone. */
    static Optional<NativeBundle> ofThisJar() throws IOException {
        return of(NativeBundle.class::getResourceAsStream);
    }

    /** The natives that {@code resources} hold, listed in their "natives/index". */
    static Optional<NativeBundle> of(Resources resources) throws IOException {
        try (InputStream index = resources.open(INDEX)) {
            return index == null ? Optional.empty()
                    : Optional.of(new NativeBundle(resources,
                            new String(index.readAllBytes(), StandardCharsets.UTF_8)));
        }
    }

    /** Where natives go without a folder of the program's: the user's cache. */
    static Path defaultCache() {
        String xdg = System.getenv("XDG_CACHE_HOME");
        Path base = xdg != null && !xdg.isEmpty() && Path.of(xdg).isAbsolute() ? Path.of(xdg)
                : Path.of(System.getProperty("user.home"), ".cache");
        return base.resolve("ondrel");
    }

    /** The name of this content's folder in a cache. */
    String id() {
        return id;
    }

    /**
     * The folder of {@code cache} that holds these natives, extracted there
     * first unless an intact copy is there already.
     *
     * @throws IOException when the cache cannot take them; the message names
     *         the folder and why
     */
    Path extractUnder(Path cache) throws IOException {
        Path target = cache.resolve(id);
        if (isIntact(target)) {
            return target;
        }
        try {
            Files.createDirectories(cache);
            // A file lock keeps other JVMs out, not this JVM's other threads.
            synchronized (NativeBundle.class) {
                try (FileChannel lockFile = FileChannel.open(cache.resolve(id + ".lock"),
                             StandardOpenOption.CREATE, StandardOpenOption.WRITE);
                     FileLock lock = lockFile.lock()) {
                    if (!isIntact(target)) {
                        extractInto(cache, target);
                    }
                    return target;
                }
            }
        } catch (IOException e) {
            throw cannotExtract(cache, reason(e), e);
        } catch (UnsupportedOperationException e) {
            throw cannotExtract(cache, "its file system keeps no file modes", e);
        }
    }

    /** Under the cache's lock: writes a fresh copy and puts it in place in one step. */
    private void extractInto(Path cache, Path target) throws IOException {
        removeLeftovers(cache);
        Path partial = Files.createTempDirectory(cache, id + ".partial-");
        try {
            for (Entry entry : entries) {
                write(entry, partial);
            }
            Files.writeString(partial.resolve(COMPLETE), id);
            if (Files.exists(target, LinkOption.NOFOLLOW_LINKS)) {
                Path damaged = cache.resolve(id + ".old-" + UUID.randomUUID());
                Files.move(target, damaged, StandardCopyOption.ATOMIC_MOVE);
                Folders.deleteTree(damaged);
            }
            Files.move(partial, target, StandardCopyOption.ATOMIC_MOVE);
            LOG.log(System.Logger.Level.INFO, "extracted ondrel's natives into " + target);
        } finally {
            Folders.deleteTree(partial);
        }
    }

    private void write(Entry entry, Path folder) throws IOException {
        Path file = folder.resolve(entry.path()).normalize();
        if (!file.startsWith(folder) || file.equals(folder)) {
            throw new IOException("the jar's index names a file outside its folder: " + entry.path());
        }
        Files.createDirectories(file.getParent());
        MessageDigest digest = sha256();
        try (InputStream in = resources.open("natives/" + entry.path())) {
            if (in == null) {
                throw new IOException("the jar lacks natives/" + entry.path() + " of its index");
            }
            Files.copy(new DigestInputStream(in, digest), file);
        }
        if (Files.size(file) != entry.size()
                || !HexFormat.of().formatHex(digest.digest()).equals(entry.sha256())) {
            throw new IOException("the jar's natives/" + entry.path() + " is damaged");
        }
        Files.setPosixFilePermissions(file, entry.mode());
        Files.setLastModifiedTime(file, EXTRACTED);
    }

    /** Complete, and no file changed in size, mode or time since it was written. */
    private boolean isIntact(Path folder) {
        try {
            if (!id.equals(Files.readString(folder.resolve(COMPLETE)))) {
                return false;
            }
            for (Entry entry : entries) {
                PosixFileAttributes file = Files.readAttributes(folder.resolve(entry.path()),
                        PosixFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
                if (!file.isRegularFile() || file.size() != entry.size()
                        || !file.permissions().equals(entry.mode())
                        || !file.lastModifiedTime().equals(EXTRACTED)) {
                    return false;
                }
            }
            return true;
        } catch (IOException | UncheckedIOException e) {
            return false;
        }
    }

    /** What extractions that died, or copies found damaged, left of this content. */
    private void removeLeftovers(Path cache) throws IOException {
        try (DirectoryStream<Path> left = Files.newDirectoryStream(cache, id + ".{partial,old}-*")) {
            for (Path folder : left) {
                Folders.deleteTree(folder);
            }
        }
    }

    private static List<Entry> parse(String index) throws IOException {
        List<Entry> entries = new ArrayList<>();
        for (String line : index.split("\n")) {
            String[] field = line.split(" ", 4);
            try {
                entries.add(new Entry(mode(Integer.parseInt(field[0], 8)),
                        Long.parseLong(field[1]), field[2], field[3]));
            } catch (RuntimeException e) {
                throw new IOException("the jar's natives/index has a bad line: " + line, e);
            }
        }
        return List.copyOf(entries);
    }

    private static Set<PosixFilePermission> mode(int bits) {
        Set<PosixFilePermission> mode = EnumSet.noneOf(PosixFilePermission.class);
        PosixFilePermission[] all = PosixFilePermission.values();  // OWNER_READ first, 0400.
        for (int i = 0; i < all.length; i++) {
            if ((bits & (0400 >> i)) != 0) {
                mode.add(all[i]);
            }
        }
        return mode;
    }

    private static IOException cannotExtract(Path cache, String reason, Exception cause) {
        return new IOException("cannot extract ondrel's natives into " + cache + ": " + reason
                + "; CefRuntime.Builder.nativeCache(...) names another folder", cause);
    }

    private static String reason(IOException e) {
        if (e instanceof AccessDeniedException) {
            return e.getMessage() + ": permission denied";
        }
        if (e instanceof FileAlreadyExistsException) {
            return e.getMessage() + ": not a folder";
        }
        return e.getMessage();
    }

    private static MessageDigest sha256() {
        try {
            return MessageDigest.getInstance("SHA-256");
        } catch (NoSuchAlgorithmException e) {
            throw new IllegalStateException("every Java platform has SHA-256", e);
        }
    }
}
