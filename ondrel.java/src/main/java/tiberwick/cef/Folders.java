package tiberwick.cef;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.util.Comparator;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;

/**
 * The temporary folders of the runtimes: extraction directories and frame
 * file folders. Each name carries the id of the JVM's process, so a later
 * start removes what a JVM that died without cleaning up left behind; a
 * shutdown hook removes what a program that forgot close() leaves.
 */
final class Folders {
    private static final String PREFIX = "ondrel-";
    private static final Pattern OWNED = Pattern.compile(Pattern.quote(PREFIX) + "(\\d+)-.*");
    private static final long PID = ProcessHandle.current().pid();
    private static final Set<Path> LIVE = ConcurrentHashMap.newKeySet();
    private static final Set<Runnable> AT_EXIT = ConcurrentHashMap.newKeySet();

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
    }

    private static Path create(Path parent) throws IOException {
        sweep(parent);
        Path dir = Files.createTempDirectory(parent, PREFIX + PID + "-");
        LIVE.add(dir);
        return dir;
    }

    /** Removes the folders of processes that no longer run. */
    private static void sweep(Path parent) {
        try (DirectoryStream<Path> entries = Files.newDirectoryStream(parent, PREFIX + "*")) {
            for (Path entry : entries) {
                Matcher owner = OWNED.matcher(entry.getFileName().toString());
                if (owner.matches() && !alive(Long.parseLong(owner.group(1)))) {
                    deleteTree(entry);
                }
            }
        } catch (IOException | RuntimeException e) {
            // Somebody else's folders, or none: nothing of ours to lose.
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

    static void deleteTree(Path dir) {
        if (!Files.exists(dir, LinkOption.NOFOLLOW_LINKS)) {
            return;
        }
        try (Stream<Path> paths = Files.walk(dir)) {
            paths.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
        } catch (IOException | RuntimeException e) {
            // Temporary files only: the next start sweeps them.
        }
    }
}
