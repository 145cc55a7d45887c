package tiberwick.cef;

import java.io.IOException;
import java.io.InputStream;
import java.io.UncheckedIOException;
import java.nio.ByteBuffer;
import java.nio.channels.ClosedByInterruptException;
import java.nio.channels.FileChannel;
import java.nio.channels.FileLock;
import java.nio.channels.FileLockInterruptionException;
import java.nio.channels.OverlappingFileLockException;
import java.nio.charset.StandardCharsets;
import java.nio.file.AccessDeniedException;
import java.nio.file.DirectoryIteratorException;
import java.nio.file.DirectoryNotEmptyException;
import java.nio.file.DirectoryStream;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileSystemException;
import java.nio.file.FileSystemLoopException;
import java.nio.file.Files;
import java.nio.file.InvalidPathException;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.NotDirectoryException;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.FileAttribute;
import java.nio.file.attribute.FileTime;
import java.nio.file.attribute.PosixFileAttributes;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.ArrayList;
import java.util.EnumSet;
import java.util.HashSet;
import java.util.HexFormat;
import java.util.List;
import java.util.Optional;
import java.util.Set;
import java.util.UUID;

/**
 * The natives a jar carries (the host, the JNI and runtime libraries, the
 * subprocess, CEF and prepare-extraction-dir.sh), extracted on first use into
 * a folder of a cache named by their content. Later runs, and several JVMs at
 * once, use that one copy. Files are checked against the SHA-256 sums of the
 * jar's index while they are written, and reach the disk before the copy is
 * put in place in one step; a start that finds a copy checks that each file
 * still has its size, mode and time (any write changes them), and that no
 * other user could have changed it: the cache and the copy belong to this
 * user (or root) and only their owner may write to them.
 */
final class NativeBundle {
    /** Opens a resource of the bundle, or gives null when there is none. */
    interface Resources {
        InputStream open(String name) throws IOException;
    }

    /** One file: its mode, size and SHA-256 as the build recorded them. */
    record Entry(Set<PosixFilePermission> mode, long size, String sha256, String path) {
    }

    /** The jar itself is damaged: another cache folder would not help. */
    static final class DamagedJarException extends IOException {
        private static final long serialVersionUID = 1L;

        DamagedJarException(String message, Throwable cause) {
            super(message, cause);
        }
    }

    static final String INDEX = "natives/index";
    private static final String COMPLETE = ".complete";
    /** Every extracted file bears this time: a file written to since bears another. */
    private static final FileTime EXTRACTED = FileTime.fromMillis(946_684_800_000L);
    private static final FileAttribute<Set<PosixFilePermission>> FOLDER_MODE =
            PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwxr-xr-x"));
    private static final System.Logger LOG = System.getLogger("tiberwick.cef");

    private final Resources resources;
    private final List<Entry> entries;
    private final String id;

    private NativeBundle(Resources resources, String index) throws IOException {
        this.resources = resources;
        int firstLine = index.indexOf('\n');
        this.id = firstLine < 0 ? "" : index.substring(0, firstLine);
        if (!id.matches("[0-9a-f]{32}")) {
            throw damaged("natives/index does not start with its content's name", null);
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
    static Path defaultCache() throws IOException {
        String xdg = System.getenv("XDG_CACHE_HOME");
        if (xdg != null && Path.of(xdg).isAbsolute()) {
            return Path.of(xdg, "ondrel");
        }
        // A user without an entry in the password file has "?" as user.home.
        for (String home : new String[] {System.getProperty("user.home"), System.getenv("HOME")}) {
            if (home != null && Path.of(home).isAbsolute()) {
                return Path.of(home, ".cache", "ondrel");
            }
        }
        throw new IOException("no home folder to keep ondrel's natives in:"
                + " CefRuntime.Builder.nativeCache(...) names a folder");
    }

    /** The name of this content's folder in a cache. */
    String id() {
        return id;
    }

    /**
     * The folder of {@code cache} that holds these natives, extracted there
     * first unless an intact copy is there already.
     *
     * @throws IOException when the cache cannot take them or they cannot run
     *         from it (the message names the folder and why), or the jar is
     *         damaged ({@link DamagedJarException})
     */
    Path extractUnder(Path cache) throws IOException {
        try {
            Files.createDirectories(cache, FOLDER_MODE);
            // The real folder from here on: no link on the way can be swapped later.
            Path real = cache.toRealPath();
            checkPrivate(real);
            Path target = real.resolve(id);
            if (!isIntact(target)) {
                // The file lock is one per JVM: every class loader's copy of
                // this class meets on the one interned name.
                String jvmWide = ("tiberwick.cef natives in " + target).intern();
                synchronized (jvmWide) {
                    try (FileChannel lockFile = FileChannel.open(real.resolve(id + ".lock"),
                            StandardOpenOption.CREATE, StandardOpenOption.WRITE)) {
                        FileLock lock = lockFile.tryLock();
                        if (lock == null) {
                            LOG.log(System.Logger.Level.INFO, "waiting for another program"
                                    + " extracting ondrel's natives into " + target);
                            lock = lockFile.lock();
                        }
                        try (FileLock held = lock) {
                            if (!isIntact(target)) {
                                extractInto(real, target);
                            }
                        }
                    }
                }
            }
            checkRunnable(target);
            return target;
        } catch (DamagedJarException e) {
            throw e;
        } catch (IOException | UncheckedIOException | DirectoryIteratorException
                | OverlappingFileLockException e) {
            throw new IOException("cannot extract ondrel's natives into " + cache + ": " + reason(e)
                    + "; CefRuntime.Builder.nativeCache(...) names another folder", e);
        }
    }

    /** Under the cache's lock: writes a fresh copy and puts it in place in one step. */
    private void extractInto(Path cache, Path target) throws IOException {
        removeLeftovers(cache);
        Path partial = Files.createTempDirectory(cache, id + ".partial-");
        try {
            checkRunsPrograms(partial);
            LOG.log(System.Logger.Level.INFO, "extracting ondrel's natives into " + target);
            for (Entry entry : entries) {
                write(entry, partial);
            }
            try (FileChannel marker = FileChannel.open(partial.resolve(COMPLETE),
                    StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE)) {
                marker.write(StandardCharsets.UTF_8.encode(id));
                marker.force(true);
            }
            Files.setPosixFilePermissions(partial, FOLDER_MODE.value());
            syncFolder(partial);
            if (Files.exists(target, LinkOption.NOFOLLOW_LINKS)) {
                Path damaged = cache.resolve(id + ".old-" + UUID.randomUUID());
                Files.move(target, damaged, StandardCopyOption.ATOMIC_MOVE);
                Folders.deleteTree(damaged);
            }
            Files.move(partial, target, StandardCopyOption.ATOMIC_MOVE);
            syncFolder(cache);
        } finally {
            Folders.deleteTree(partial);
        }
    }

    private void write(Entry entry, Path folder) throws IOException {
        Path file = folder.resolve(entry.path());
        Files.createDirectories(file.getParent(), FOLDER_MODE);
        MessageDigest digest = sha256();
        try (InputStream in = resources.open("natives/" + entry.path());
             FileChannel out = FileChannel.open(file, StandardOpenOption.CREATE_NEW,
                     StandardOpenOption.WRITE)) {
            if (in == null) {
                throw damaged("natives/" + entry.path() + " of its index is missing", null);
            }
            byte[] buffer = new byte[1 << 16];
            for (int read; (read = readJar(in, buffer, entry)) >= 0;) {
                digest.update(buffer, 0, read);
                ByteBuffer bytes = ByteBuffer.wrap(buffer, 0, read);
                while (bytes.hasRemaining()) {
                    out.write(bytes);
                }
            }
            out.force(true);
        }
        if (Files.size(file) != entry.size()
                || !HexFormat.of().formatHex(digest.digest()).equals(entry.sha256())) {
            throw damaged("natives/" + entry.path() + " is damaged", null);
        }
        Files.setPosixFilePermissions(file, entry.mode());
        if (!Files.getPosixFilePermissions(file).equals(entry.mode())) {
            throw new IOException(file + ": its file system keeps no file modes");
        }
        Files.setLastModifiedTime(file, EXTRACTED);
    }

    /** A read error is the jar's, not the cache's. */
    private static int readJar(InputStream in, byte[] buffer, Entry entry) throws IOException {
        try {
            return in.read(buffer);
        } catch (IOException e) {
            throw damaged("natives/" + entry.path() + " cannot be read", e);
        }
    }

    /** Complete, private, and no file changed in size, mode or time since it was written. */
    private boolean isIntact(Path folder) {
        try {
            if (!id.equals(Files.readString(folder.resolve(COMPLETE)))) {
                return false;
            }
            Set<Path> folders = new HashSet<>();
            folders.add(folder);
            for (Entry entry : entries) {
                Path path = folder.resolve(entry.path());
                folders.add(path.getParent());
                PosixFileAttributes file = Files.readAttributes(path,
                        PosixFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
                if (!file.isRegularFile() || file.size() != entry.size()
                        || !file.permissions().equals(entry.mode())
                        || !file.lastModifiedTime().equals(EXTRACTED)
                        || !isTrusted(path, file)) {
                    return false;
                }
            }
            for (Path each : folders) {
                PosixFileAttributes attributes = Files.readAttributes(each,
                        PosixFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
                if (!attributes.isDirectory() || !isTrusted(each, attributes)) {
                    return false;
                }
            }
            return true;
        } catch (IOException | UncheckedIOException e) {
            return false;
        }
    }

    /** Owned by this user or root, and writable by its owner alone. */
    private static boolean isTrusted(Path path, PosixFileAttributes attributes) throws IOException {
        return isThisUserOrRoot(uid(path))
                && !attributes.permissions().contains(PosixFilePermission.GROUP_WRITE)
                && !attributes.permissions().contains(PosixFilePermission.OTHERS_WRITE);
    }

    /**
     * What runs from the cache must come from this user: no other user may
     * change the cache, nor swap it or a folder above it. The user's own
     * cache loses any group or other write; folders above it belong to this
     * user or root, and others (not the group: often the user's own) may
     * write to them only where the sticky bit keeps their entries.
     */
    private static void checkPrivate(Path cache) throws IOException {
        int owner = uid(cache);
        if (!isThisUserOrRoot(owner)) {
            throw new IOException(cache + " belongs to another user, who could change what runs"
                    + " from it");
        }
        int mode = unixMode(cache);
        if ((mode & 022) != 0) {
            if (owner != Uid.EFFECTIVE) {
                throw new IOException(cache + " may be written by others, who could change what"
                        + " runs from it");
            }
            Files.setAttribute(cache, "unix:mode", mode & 07755);
        }
        for (Path folder = cache.getParent(); folder != null; folder = folder.getParent()) {
            if (!isThisUserOrRoot(uid(folder))) {
                throw new IOException("others could replace " + cache + " through " + folder
                        + ", which belongs to another user");
            }
            int folderMode = unixMode(folder);
            if ((folderMode & 0002) != 0 && (folderMode & 01000) == 0) {
                throw new IOException("others could replace " + cache + " through " + folder
                        + ", which anyone may write to");
            }
        }
    }

    private static boolean isThisUserOrRoot(int owner) {
        return owner == Uid.EFFECTIVE || owner == 0;
    }

    private static int unixMode(Path path) throws IOException {
        return (Integer) Files.getAttribute(path, "unix:mode", LinkOption.NOFOLLOW_LINKS);
    }

    private static int uid(Path path) throws IOException {
        return (Integer) Files.getAttribute(path, "unix:uid", LinkOption.NOFOLLOW_LINKS);
    }

    /** A file system mounted noexec is found out before anything is written. */
    private static void checkRunsPrograms(Path folder) throws IOException {
        Path probe = Files.createFile(folder.resolve(".probe"),
                PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------")));
        boolean runs = Files.isExecutable(probe);
        Files.delete(probe);
        if (!runs) {
            throw new IOException(folder.getParent()
                    + " cannot run programs: its file system does not allow it (mounted noexec?)");
        }
    }

    /** A file system mounted noexec keeps the files but runs none of them. */
    private void checkRunnable(Path target) throws IOException {
        for (Entry entry : entries) {
            if (entry.mode().contains(PosixFilePermission.OWNER_EXECUTE)
                    && !Files.isExecutable(target.resolve(entry.path()))) {
                throw new IOException(target.resolve(entry.path())
                        + " cannot run: its file system does not run programs (mounted noexec?)");
            }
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

    private static void syncFolder(Path folder) throws IOException {
        try (FileChannel channel = FileChannel.open(folder, StandardOpenOption.READ)) {
            channel.force(true);
        }
    }

    private static List<Entry> parse(String index) throws IOException {
        if (index.isBlank()) {
            throw damaged("natives/index lists no files", null);
        }
        List<Entry> entries = new ArrayList<>();
        Set<Path> paths = new HashSet<>();
        for (String line : index.split("\n")) {
            String[] field = line.split(" ", 4);
            Entry entry;
            try {
                entry = new Entry(mode(Integer.parseInt(field[0], 8)), Long.parseLong(field[1]),
                        field[2], field[3]);
            } catch (RuntimeException e) {
                throw damaged("natives/index has a bad line: \"" + line + "\"", e);
            }
            Path path;
            try {
                path = Path.of(entry.path()).normalize();
            } catch (InvalidPathException e) {
                throw damaged("natives/index names no path: \"" + entry.path() + "\"", e);
            }
            if (path.isAbsolute() || path.startsWith("..") || path.toString().isEmpty()) {
                throw damaged("natives/index names a file outside its folder: " + entry.path(), null);
            }
            if (path.equals(Path.of(COMPLETE))) {
                throw damaged("natives/index names " + COMPLETE + ", the copy's own marker", null);
            }
            if (!paths.add(path)) {
                throw damaged("natives/index names " + entry.path() + " twice", null);
            }
            entries.add(entry);
        }
        return List.copyOf(entries);
    }

    /** The index's mode, writable by the owner alone. */
    private static Set<PosixFilePermission> mode(int bits) {
        Set<PosixFilePermission> mode = EnumSet.noneOf(PosixFilePermission.class);
        PosixFilePermission[] all = PosixFilePermission.values();  // OWNER_READ first, 0400.
        for (int i = 0; i < all.length; i++) {
            if ((bits & 0755 & (0400 >> i)) != 0) {
                mode.add(all[i]);
            }
        }
        return mode;
    }

    private static DamagedJarException damaged(String what, Throwable cause) {
        return new DamagedJarException("ondrel's jar is damaged: its " + what, cause);
    }

    private static String reason(Exception failure) {
        // Unchecked wrappers of an I/O failure say it through their cause.
        Throwable e = failure instanceof RuntimeException && failure.getCause() instanceof IOException
                ? failure.getCause() : failure;
        if (e instanceof OverlappingFileLockException) {
            return "another part of this program holds the cache's lock";
        }
        if (e instanceof FileLockInterruptionException || e instanceof ClosedByInterruptException) {
            return "interrupted";
        }
        // Java names the errno of these by their class alone, the message
        // being just the path.
        if (e instanceof FileSystemException file && file.getReason() == null) {
            return file.getMessage() + ": " + meaning(file);
        }
        return e.getMessage() != null ? e.getMessage() : e.getClass().getSimpleName();
    }

    private static String meaning(FileSystemException e) {
        if (e instanceof AccessDeniedException) {
            return "permission denied";
        }
        if (e instanceof FileAlreadyExistsException) {
            return "in the way";
        }
        if (e instanceof NoSuchFileException) {
            return "no such file or folder";
        }
        if (e instanceof NotDirectoryException) {
            return "not a folder";
        }
        if (e instanceof DirectoryNotEmptyException) {
            return "a folder that is not empty";
        }
        if (e instanceof FileSystemLoopException) {
            return "a loop of symbolic links";
        }
        return e.getClass().getSimpleName();
    }

    private static MessageDigest sha256() {
        try {
            return MessageDigest.getInstance("SHA-256");
        } catch (NoSuchAlgorithmException e) {
            throw new IllegalStateException("every Java platform has SHA-256", e);
        }
    }

    /** This process's effective user id, as the kernel tells it. */
    private static final class Uid {
        static final int EFFECTIVE = read();

        private static int read() {
            try {
                for (String line : Files.readAllLines(Path.of("/proc/self/status"))) {
                    if (line.startsWith("Uid:")) {
                        return Integer.parseInt(line.split("\\s+")[2]);
                    }
                }
            } catch (IOException | RuntimeException e) {
                // Below: the owner of a file made now.
            }
            try {
                Path made = Files.createTempFile("ondrel-uid-", "");
                try {
                    return uid(made);
                } finally {
                    Files.delete(made);
                }
            } catch (IOException | RuntimeException e) {
                return -1;  // Unknown: only root's files are trusted.
            }
        }
    }
}
