package tiberwick.cef;

import java.io.IOException;
import java.nio.channels.FileChannel;
import java.nio.channels.FileLock;
import java.nio.channels.OverlappingFileLockException;
import java.nio.channels.SeekableByteChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryStream;
import java.nio.file.FileVisitResult;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.SecureDirectoryStream;
import java.nio.file.SimpleFileVisitor;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.PosixFileAttributeView;
import java.nio.file.attribute.PosixFileAttributes;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.UserPrincipal;
import java.util.Map;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The temporary folders of the runtimes: extraction directories and frame
 * file folders. Each name carries the id of the JVM's process, so a later
 * start removes what a JVM that died without cleaning up left behind; a
 * shutdown hook removes what a program that forgot close() leaves.
 *
 * <p>Each folder also holds a lock file its JVM keeps locked while it lives:
 * a JVM in another PID namespace that shares the folder's parent may look
 * dead by its id, and its lock, which the system drops when it ends, says
 * otherwise.
 */
final class Folders {
    private static final String PREFIX = "ondrel-";
    private static final Pattern OWNED = Pattern.compile(Pattern.quote(PREFIX) + "(\\d+)-.*");
    private static final long PID = ProcessHandle.current().pid();
    private static final Set<Path> LIVE = ConcurrentHashMap.newKeySet();
    private static final Set<Runnable> AT_EXIT = ConcurrentHashMap.newKeySet();
    private static final String LOCK = "owner.lock";
    private static final Map<Path, FileChannel> LOCKS = new ConcurrentHashMap<>();

    static {
        Runtime.getRuntime().addShutdownHook(new Thread(Folders::atExit, "ondrel-cleanup"));
    }

    private Folders() {
    }

    /**
     * Prepares a fresh extraction directory with the native folder's
     * prepare-extraction-dir.sh, the project's one way to make one.
     */
    static Path extractionDir(Path nativeDir) throws IOException {
        Path script = nativeDir.resolve("prepare-extraction-dir.sh");
        if (!Files.isExecutable(script)) {
            throw new IOException("not an ondrel output folder (no prepare-extraction-dir.sh): "
                    + nativeDir.toAbsolutePath());
        }
        Path dir = create(Path.of(System.getProperty("java.io.tmpdir")));
        Process prepare = new ProcessBuilder(script.toString(), dir.toString())
                .redirectErrorStream(true)
                .start();
        try {
            // The script says only why it failed; a few lines at most.
            String said = new String(prepare.getInputStream().readAllBytes(),
                    StandardCharsets.UTF_8).strip();
            if (prepare.waitFor() != 0) {
                delete(dir);
                throw new IOException("prepare-extraction-dir.sh failed for " + dir
                        + (said.isEmpty() ? "" : ": " + said));
            }
        } catch (InterruptedException e) {
            delete(dir);
            Thread.currentThread().interrupt();
            throw new IOException("interrupted while preparing " + dir, e);
        }
        return dir;
    }

    /**
     * A folder for frame buffer files, in memory where the system offers a
     * memory file system: no disk writeback slows the copy of every frame.
     */
    static Path framesDir() throws IOException {
        Path shm = Path.of("/dev/shm");
        return create(Files.isDirectory(shm) && Files.isWritable(shm) ? shm
                : Path.of(System.getProperty("java.io.tmpdir")));
    }

    /** Runs {@code action} at JVM exit unless {@link #forgetAtExit} came first. */
    static void atExit(Runnable action) {
        AT_EXIT.add(action);
    }

    static void forgetAtExit(Runnable action) {
        AT_EXIT.remove(action);
    }

    /** Removes a folder made here and everything in it; failures are ignored. */
    static void delete(Path dir) {
        if (dir == null) {
            return;
        }
        LIVE.remove(dir);
        deleteTree(dir);
        unlock(dir);
    }

    private static Path create(Path parent) throws IOException {
        Path dir = Files.createTempDirectory(parent, PREFIX + PID + "-");
        LIVE.add(dir);
        try {
            FileChannel lock = FileChannel.open(dir.resolve(LOCK), StandardOpenOption.CREATE_NEW,
                    StandardOpenOption.WRITE, LinkOption.NOFOLLOW_LINKS);
            LOCKS.put(dir, lock);
            lock.lock();
        } catch (IOException | RuntimeException e) {
            delete(dir);
            throw new IOException("cannot lock the new folder " + dir + ": " + e.getMessage(), e);
        }
        sweep(parent, ownerOf(dir));
        return dir;
    }

    private static void unlock(Path dir) {
        FileChannel lock = LOCKS.remove(dir);
        if (lock != null) {
            try {
                lock.close();
            } catch (IOException e) {
                // Released as the channel goes, whatever close says.
            }
        }
    }

    private static UserPrincipal ownerOf(Path dir) {
        try {
            return Files.getOwner(dir, LinkOption.NOFOLLOW_LINKS);
        } catch (IOException | RuntimeException e) {
            return null;
        }
    }

    /**
     * Removes the folders of processes that no longer run: only folders of
     * this user that nobody else may write to (anyone may name a folder
     * "ondrel-..."), and only those whose lock nobody holds.
     */
    private static void sweep(Path parent, UserPrincipal user) {
        if (user == null) {
            return;
        }
        try (DirectoryStream<Path> entries = Files.newDirectoryStream(parent, PREFIX + "*")) {
            if (!(entries instanceof SecureDirectoryStream<Path> secure)) {
                return;  // No way to remove them without following a link swapped in.
            }
            for (Path entry : entries) {
                Matcher owner = OWNED.matcher(entry.getFileName().toString());
                if (owner.matches() && !alive(Long.parseLong(owner.group(1)))) {
                    sweepOne(secure, entry.getFileName(), user);
                }
            }
        } catch (IOException | RuntimeException e) {
            // Somebody else's folders, or none: nothing of ours to lose.
        }
    }

    private static void sweepOne(SecureDirectoryStream<Path> parent, Path name, UserPrincipal user) {
        // Opened without following a link, then judged by what was opened.
        try (SecureDirectoryStream<Path> dir = parent.newDirectoryStream(name,
                LinkOption.NOFOLLOW_LINKS)) {
            PosixFileAttributes attributes = dir.getFileAttributeView(PosixFileAttributeView.class)
                    .readAttributes();
            Set<PosixFilePermission> mode = attributes.permissions();
            if (!attributes.isDirectory() || !user.equals(attributes.owner())
                    || mode.contains(PosixFilePermission.GROUP_WRITE)
                    || mode.contains(PosixFilePermission.OTHERS_WRITE) || locked(dir)) {
                return;
            }
            empty(dir);
        } catch (IOException | RuntimeException e) {
            return;
        }
        try {
            parent.deleteDirectory(name);
        } catch (IOException | RuntimeException e) {
            // Not empty after all, or gone: left as it is.
        }
    }

    /** Whether a live process holds the folder's lock. */
    private static boolean locked(SecureDirectoryStream<Path> dir) throws IOException {
        SeekableByteChannel opened;
        try {
            opened = dir.newByteChannel(Path.of(LOCK),
                    Set.of(StandardOpenOption.WRITE, LinkOption.NOFOLLOW_LINKS));
        } catch (java.nio.file.NoSuchFileException e) {
            return false;  // A folder made before there were locks.
        }
        try (SeekableByteChannel channel = opened) {
            if (!(channel instanceof FileChannel file)) {
                return true;  // Cannot tell: kept.
            }
            try (FileLock lock = file.tryLock()) {
                return lock == null;
            } catch (OverlappingFileLockException e) {
                return true;  // This JVM's own.
            }
        }
    }

    private static boolean alive(long pid) {
        return pid == PID || ProcessHandle.of(pid).map(ProcessHandle::isAlive).orElse(false);
    }

    private static void atExit() {
        for (Runnable action : AT_EXIT) {
            try {
                action.run();
            } catch (RuntimeException e) {
                // The JVM is going; the next start sweeps what is left.
            }
        }
        for (Path dir : LIVE) {
            deleteTree(dir);
        }
    }

    /**
     * Removes {@code dir} and everything in it, following no symbolic link:
     * a link is removed, never what it points to, even one swapped in for a
     * folder while this runs. Failures are ignored.
     */
    static void deleteTree(Path dir) {
        Path parent = dir.toAbsolutePath().getParent();
        if (parent == null || !Files.exists(dir, LinkOption.NOFOLLOW_LINKS)) {
            return;
        }
        try (DirectoryStream<Path> entries = Files.newDirectoryStream(parent, entry -> false)) {
            if (entries instanceof SecureDirectoryStream<Path> secure) {
                deleteEntry(secure, dir.getFileName());
                return;
            }
        } catch (IOException | RuntimeException e) {
            return;  // Temporary files only: the next start sweeps them.
        }
        deleteWalking(dir);
    }

    private static void deleteEntry(SecureDirectoryStream<Path> parent, Path name) {
        try {
            BasicFileAttributes attributes = parent.getFileAttributeView(name,
                    java.nio.file.attribute.BasicFileAttributeView.class,
                    LinkOption.NOFOLLOW_LINKS).readAttributes();
            if (!attributes.isDirectory()) {
                parent.deleteFile(name);
                return;
            }
            try (SecureDirectoryStream<Path> dir = parent.newDirectoryStream(name,
                    LinkOption.NOFOLLOW_LINKS)) {
                empty(dir);
            }
            parent.deleteDirectory(name);
        } catch (IOException | RuntimeException e) {
            // Temporary files only: the next start sweeps them.
        }
    }

    /** Removes everything in {@code dir}, relative to it. */
    private static void empty(SecureDirectoryStream<Path> dir) {
        for (Path entry : dir) {
            deleteEntry(dir, entry.getFileName());
        }
    }

    /** Where the system offers no secure directory stream: the best a walk can do. */
    private static void deleteWalking(Path dir) {
        try {
            Files.walkFileTree(dir, new SimpleFileVisitor<>() {
                @Override
                public FileVisitResult visitFile(Path file, BasicFileAttributes attributes)
                        throws IOException {
                    Files.deleteIfExists(file);
                    return FileVisitResult.CONTINUE;
                }

                @Override
                public FileVisitResult visitFileFailed(Path file, IOException e) {
                    return FileVisitResult.CONTINUE;
                }

                @Override
                public FileVisitResult postVisitDirectory(Path folder, IOException e)
                        throws IOException {
                    Files.deleteIfExists(folder);
                    return FileVisitResult.CONTINUE;
                }
            });
        } catch (IOException | RuntimeException e) {
            // Temporary files only: the next start sweeps them.
        }
    }
}
