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

    @Test
    void settingsAreCheckedWhenGivenNamingWhatIsWrong() {
        record Refused(String message, org.junit.jupiter.api.function.Executable call) {
        }
        CefRuntime.Builder b = CefRuntime.builder();
        for (Refused refused : java.util.List.of(
                new Refused("userAgent: must not be empty", () -> b.userAgent("")),
                new Refused("userAgent: \"a\\nb\" holds a control character, U+000A",
                        () -> b.userAgent("a\nb")),
                new Refused("userAgent: \"a\tb\" holds a control character, U+0009",
                        () -> b.userAgent("a\tb")),
                new Refused("locale: \"german!\" is not a language code such as \"en-US\"",
                        () -> b.locale("german!")),
                new Refused("acceptLanguages: at least one language", () -> b.acceptLanguages()),
                new Refused("acceptLanguages: \"de CH\" is not a language code such as"
                        + " \"de-CH\"", () -> b.acceptLanguages("fr", "de CH")),
                new Refused("proxy: \"a b:1\" is not a server such as \"127.0.0.1:3128\" or"
                        + " \"socks5://proxy:1080\", without spaces", () -> b.proxy("a b:1")),
                new Refused("proxy: the bypass entry \"a;b\" holds a separator; give each host"
                        + " on its own", () -> b.proxy("p:1", "a;b")),
                new Refused("remoteDebuggingPort: 80 is not a port from 1024 to 65535",
                        () -> b.remoteDebuggingPort(80)),
                new Refused("profile: the folder's path /tmp/a\nb holds a control character",
                        () -> b.profile(Path.of("/tmp/a\nb"))),
                new Refused("profile: the folder must not be the file system's root",
                        () -> b.profile(Path.of("/tmp/.."))))) {
            assertEquals(refused.message(), assertThrows(IllegalArgumentException.class,
                    refused.call()).getMessage());
        }
        assertEquals("profile", assertThrows(NullPointerException.class,
                () -> b.profile(null)).getMessage());
        assertEquals("logSeverity", assertThrows(NullPointerException.class,
                () -> b.logSeverity(null)).getMessage());
    }
}
