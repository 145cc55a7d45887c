package tiberwick.cef.demo;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.awt.image.BufferedImage;
import java.nio.file.Files;
import java.nio.file.Path;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** The demo writes the page as a PNG of the size asked for. */
class DemoTest {
    @TempDir
    Path dir;

    @Test
    void writesThePageAsAPng() throws Throwable {
        String nativeDir = System.getProperty("ondrel.outputDir");
        Path out = dir.resolve("page.png");
        assertEquals("wrote " + out.toAbsolutePath() + " (200x120, standin:color/336699)",
                printed(() -> assertEquals(0, Demo.run(new String[] {"standin:color/336699",
                        "--size", "200x120", "--out", out.toString(), "--native", nativeDir}))));
        BufferedImage image = ImageIO.read(out.toFile());
        assertEquals(200, image.getWidth());
        assertEquals(120, image.getHeight());
        for (int[] at : new int[][] {{0, 0}, {199, 119}, {100, 60}}) {
            assertEquals(0xFF336699, image.getRGB(at[0], at[1]));
        }
    }

    /**
     * The project's page as it looks once loaded, on a machine busy with
     * other work, several times: never a blank frame taken before it painted.
     */
    @Test
    void writesTheProjectPageAsItLooksOnABusyMachine() throws Throwable {
        String nativeDir = System.getProperty("ondrel.outputDir");
        java.util.List<Process> busy = new java.util.ArrayList<>();
        for (int core = 0; core < Runtime.getRuntime().availableProcessors(); core++) {
            busy.add(new ProcessBuilder("sh", "-c", "while :; do :; done").start());
        }
        try {
            for (int run = 0; run < 3; run++) {
                Path out = dir.resolve("project-" + run + ".png");
                // Its one line names the page, not its whole data: URL.
                assertEquals("wrote " + out.toAbsolutePath() + " (640x360, the project's page)",
                        printed(() -> assertEquals(0, Demo.run(new String[] {"--size", "640x360",
                                "--out", out.toString(), "--native", nativeDir}))));
                BufferedImage image = ImageIO.read(out.toFile());
                // The page's dark blue corner, and its light title in the middle.
                int corner = image.getRGB(2, 2) & 0xFFFFFF;
                org.junit.jupiter.api.Assertions.assertTrue((corner & 0xFF) > (corner >> 16)
                        && (corner >> 16) < 0x80, "run " + run + ": corner " + Integer.toHexString(corner));
                long light = 0;
                for (int y = 100; y < 200; y++) {
                    for (int x = 200; x < 440; x++) {
                        light += (image.getRGB(x, y) & 0xFF) > 0xD0 ? 1 : 0;
                    }
                }
                org.junit.jupiter.api.Assertions.assertTrue(light > 500,
                        "run " + run + ": no title text (" + light + " light pixels)");
            }
        } finally {
            busy.forEach(Process::destroyForcibly);
        }
    }

    /** What {@code demo} printed on stdout, without the last line's end. */
    private static String printed(org.junit.jupiter.api.function.Executable demo) throws Throwable {
        java.io.ByteArrayOutputStream out = new java.io.ByteArrayOutputStream();
        java.io.PrintStream stdout = System.out;
        System.setOut(new java.io.PrintStream(out, true, java.nio.charset.StandardCharsets.UTF_8));
        try {
            demo.execute();
        } finally {
            System.setOut(stdout);
        }
        return out.toString(java.nio.charset.StandardCharsets.UTF_8).stripTrailing();
    }

    @Test
    void aPageThatFailsToLoadFailsTheDemoWithChromiumsError() throws Exception {
        String nativeDir = System.getProperty("ondrel.outputDir");
        Path out = dir.resolve("page.png");
        java.io.ByteArrayOutputStream err = new java.io.ByteArrayOutputStream();
        java.io.PrintStream stderr = System.err;
        System.setErr(new java.io.PrintStream(err, true, java.nio.charset.StandardCharsets.UTF_8));
        try {
            assertEquals(1, Demo.run(new String[] {"http://nowhere.invalid/", "--out", out.toString(),
                    "--native", nativeDir}));
        } finally {
            System.setErr(stderr);
        }
        String said = err.toString(java.nio.charset.StandardCharsets.UTF_8);
        assertEquals(1, said.lines().count(), said);
        org.junit.jupiter.api.Assertions.assertTrue(
                said.contains("nowhere.invalid") && said.contains("(-105)"), said);
        assertEquals(false, Files.exists(out));
    }

    /** Asked for, the usage is an answer, not a failure: on stdout, exit 0, nothing rendered. */
    @Test
    void helpPrintsTheUsageAndSucceeds() throws Throwable {
        for (String help : new String[] {"--help", "-h"}) {
            assertEquals(Demo.USAGE, printed(() -> assertEquals(0,
                    Demo.run(new String[] {"--size", "64x64", help}))));
        }
        assertEquals(false, Files.exists(dir.resolve("ondrel-demo.png")));
    }

    /** A bad option fails with one line that quotes what was wrong. */
    @Test
    void badOptionsFailWithOneLineNamingWhatIsWrong() {
        String[][] cases = {
            {"--size 12", "demo failed: --size wants WIDTHxHEIGHT, such as 1280x720: \"12\""},
            {"--size 10x", "demo failed: --size wants WIDTHxHEIGHT, such as 1280x720: \"10x\""},
            {"--size 10x20x", "demo failed: --size wants WIDTHxHEIGHT, such as 1280x720: \"10x20x\""},
            {"--size x20", "demo failed: --size wants WIDTHxHEIGHT, such as 1280x720: \"x20\""},
            {"--size 0x20", "demo failed: --size must be positive: \"0x20\""},
            {"--mode rocket", "demo failed: --mode is standalone or jni, not rocket"},
            {"--window gtk", "demo failed: --window is swing or fx, not \"gtk\""},
            {"--bogus", "demo failed: unknown option \"--bogus\"; " + Demo.USAGE},
            {"a:b c:d", "demo failed: one URL only, not also \"c:d\"; " + Demo.USAGE},
        };
        for (String[] c : cases) {
            java.io.ByteArrayOutputStream err = new java.io.ByteArrayOutputStream();
            java.io.PrintStream stderr = System.err;
            System.setErr(new java.io.PrintStream(err, true, java.nio.charset.StandardCharsets.UTF_8));
            try {
                assertEquals(1, Demo.run(c[0].split(" ")), c[0]);
            } finally {
                System.setErr(stderr);
            }
            assertEquals(c[1] + System.lineSeparator(),
                    err.toString(java.nio.charset.StandardCharsets.UTF_8), c[0]);
        }
        assertEquals(false, Files.exists(dir.resolve("ondrel-demo.png")));
    }
}
