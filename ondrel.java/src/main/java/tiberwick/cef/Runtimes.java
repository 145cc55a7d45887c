package tiberwick.cef;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Comparator;
import java.util.stream.Stream;

/** The extraction directory and the native output folder, shared by both ways. */
public final class Runtimes {
    private Runtimes() {
    }

    /**
     * Prepares a fresh extraction directory with the output folder's
     * prepare-extraction-dir.sh, the project's one way to make one.
     */
    public static Path prepareExtractionDir(Path outputDir) throws IOException {
        Path script = outputDir.resolve("prepare-extraction-dir.sh");
        if (!Files.isExecutable(script)) {
            throw new IOException("not an ondrel output folder (no prepare-extraction-dir.sh): "
                    + outputDir);
        }
        Path dir = Files.createTempDirectory("ondrel-");
        Process prepare = new ProcessBuilder(script.toString(), dir.toString())
                .redirectOutput(ProcessBuilder.Redirect.DISCARD)
                .redirectError(ProcessBuilder.Redirect.INHERIT)
                .start();
        try {
            if (prepare.waitFor() != 0) {
                throw new IOException("prepare-extraction-dir.sh failed for " + dir);
            }
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new IOException("interrupted while preparing " + dir, e);
        }
        return dir;
    }

    /** Removes a folder and everything in it; failures are ignored. */
    public static void deleteTree(Path dir) {
        if (dir == null || !Files.exists(dir)) {
            return;
        }
        try (Stream<Path> paths = Files.walk(dir)) {
            paths.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
        } catch (IOException e) {
            // Temporary files only: nothing to lose.
        }
    }
}
