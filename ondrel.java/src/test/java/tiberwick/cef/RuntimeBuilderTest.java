package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.Test;

/** What the runtime's builder refuses before anything starts. */
class RuntimeBuilderTest {
    @Test
    void aRuntimeNeedsANativeFolderThatHoldsItsWay() throws IOException {
        // The tests' jar holds the classes alone.
        assertEquals("no natives: this jar holds the classes alone;"
                + " use ondrel's jar with natives, or call nativeDir(...)",
                assertThrows(IllegalStateException.class, () -> CefRuntime.builder().start())
                        .getMessage());
        Path empty = Files.createTempDirectory("ondrel-empty");
        try {
            String outOfProcess = assertThrows(IOException.class,
                    () -> CefRuntime.builder().nativeDir(empty).start()).getMessage();
            assertTrue(outOfProcess.startsWith("no ondrel.native-standalone in "), outOfProcess);
            String inProcess = assertThrows(IOException.class,
                    () -> CefRuntime.builder().nativeDir(empty).inProcess().start()).getMessage();
            assertTrue(inProcess.startsWith("no libondrel.native-jni.so in "), inProcess);
            // The last choice holds.
            String back = assertThrows(IOException.class, () -> CefRuntime.builder()
                    .inProcess().outOfProcess().nativeDir(empty).start()).getMessage();
            assertTrue(back.startsWith("no ondrel.native-standalone in "), back);
        } finally {
            Files.delete(empty);
        }
        assertEquals("nativeDir", assertThrows(NullPointerException.class,
                () -> CefRuntime.builder().nativeDir(null)).getMessage());
        assertEquals("nativeCache", assertThrows(NullPointerException.class,
                () -> CefRuntime.builder().nativeCache(null)).getMessage());
        assertEquals("messageLoop", assertThrows(NullPointerException.class,
                () -> CefRuntime.builder().messageLoop(null)).getMessage());
    }
}
