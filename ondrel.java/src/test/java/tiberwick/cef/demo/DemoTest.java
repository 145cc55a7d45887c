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
    void writesThePageAsAPng() throws Exception {
        String nativeDir = System.getProperty("ondrel.outputDir");
        Path out = dir.resolve("page.png");
        assertEquals(0, Demo.run(new String[] {"standin:color/336699", "--size", "200x120",
                "--out", out.toString(), "--native", nativeDir}));
        BufferedImage image = ImageIO.read(out.toFile());
        assertEquals(200, image.getWidth());
        assertEquals(120, image.getHeight());
        for (int[] at : new int[][] {{0, 0}, {199, 119}, {100, 60}}) {
            assertEquals(0xFF336699, image.getRGB(at[0], at[1]));
        }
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

    @Test
    void badOptionsFailWithOneLine() {
        assertEquals(1, Demo.run(new String[] {"--size", "12"}));
        assertEquals(1, Demo.run(new String[] {"--mode", "rocket"}));
        assertEquals(false, Files.exists(dir.resolve("ondrel-demo.png")));
    }
}
