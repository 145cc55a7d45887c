package tiberwick.cef.jni;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Comparator;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;

/**
 * A program that goes on after CEF did not start, as the core's natives allow:
 * no native may then reach CEF, which takes every call without its context
 * for a fault ("context not valid", fatal in a debug CEF and in the stand-in,
 * which would end this JVM).
 */
class JNIWithoutCefTest {
    /** An extraction directory as prepare-extraction-dir.sh makes it. */
    private static Path prepared() throws IOException, InterruptedException {
        Path dir = Files.createTempDirectory("ondrel-jni-without-cef");
        Process prepare = new ProcessBuilder(
                NativeRuntime.OUTPUT_DIR.resolve("prepare-extraction-dir.sh").toString(),
                dir.toString()).inheritIO().start();
        assertEquals(0, prepare.waitFor());
        return dir;
    }

    private static void remove(Path dir) throws IOException {
        try (Stream<Path> files = Files.walk(dir)) {
            for (Path file : files.sorted(Comparator.reverseOrder()).toList()) {
                Files.delete(file);
            }
        }
    }

    /** Every native a program may call next, each doing nothing. */
    private static void callEverythingAfterwards() {
        JNICef.doMessageLoopWork();
        JNICef.runMessageLoop();  // Returns at once: there is no loop to run.
        JNICef.quitMessageLoop();
        JNIBrowser browser = new JNIBrowser();
        browser.nativeBrowserHandle = JNIBrowser.createBrowser("about:blank",
                new RecordingCallback());
        assertFalse(browser.isReady());
        browser.loadURL("about:blank");
        browser.closeBrowser();
        JNICef.shutdownNative();
        JNICef.shutdownNative();
    }

    @Test
    void afterARefusedOrFailedStartNoNativeReachesCef() throws Exception {
        NativeRuntime.load();
        Path refused = prepared();
        Path failing = prepared();
        try {
            // Settings refused: CEF is never reached.
            Files.writeString(refused.resolve("settings"), "log-severity=loud\n");
            IllegalStateException why = assertThrows(IllegalStateException.class,
                    () -> JNICef.initializeNative(refused.toString()));
            assertTrue(why.getMessage().contains("\"log-severity\" is \"loud\""), why.getMessage());
            callEverythingAfterwards();

            // CEF refuses to start: a file where its resources should be.
            remove(failing.resolve("resources"));
            Files.writeString(failing.resolve("resources"), "");
            assertFalse(JNICef.initializeNative(failing.toString()));
            callEverythingAfterwards();
            assertFalse(Files.readString(failing.resolve("debug.log")).contains("context not valid"));
        } finally {
            remove(refused);
            remove(failing);
        }
    }
}
