package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Path;
import java.util.concurrent.atomic.AtomicBoolean;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/** The runtime in this JVM: CEF starts once per process, so the tests share it. */
class InProcessRuntimeTest extends BrowserContract {
    private static CefRuntime runtime;

    /** Starts that fail before CEF is reached use up nothing: the right folder still starts. */
    @BeforeAll
    static void start(@org.junit.jupiter.api.io.TempDir Path natives) throws Exception {
        assertThrows(java.io.IOException.class, () -> CefRuntime.inProcess(natives));
        // A copy of the output folder without libcef.so.
        try (java.util.stream.Stream<Path> files = java.nio.file.Files.list(FrameQueue.outputDir())) {
            for (Path file : files.toList()) {
                if (!file.getFileName().toString().equals("libcef.so")) {
                    java.nio.file.Files.createSymbolicLink(natives.resolve(file.getFileName()), file);
                }
            }
        }
        java.io.IOException noCef = assertThrows(java.io.IOException.class,
                () -> CefRuntime.inProcess(natives));
        assertTrue(noCef.getMessage().startsWith("no libcef.so in "), noCef.getMessage());
        // Verbose: the stand-in's probe logs there what CEF saw.
        runtime = CefRuntime.builder().nativeDir(FrameQueue.outputDir()).inProcess()
                .logSeverity(LogSeverity.VERBOSE).start();
    }

    @AfterAll
    static void stop() {
        Path dir = runtime.extractionDir();
        runtime.close();
        assertGone(dir);
        // Not even after the first has stopped.
        assertTrue(assertThrows(IllegalStateException.class,
                () -> CefRuntime.inProcess(FrameQueue.outputDir())).getMessage()
                .startsWith("CEF starts once per process"));
    }

    @Override
    CefRuntime runtime() {
        return runtime;
    }

    @Override
    ProcessHandle nativeProcess() {
        return ProcessHandle.current();
    }

    @Test
    void aSecondStartSaysCefStartsOncePerProcess() {
        IllegalStateException second = assertThrows(IllegalStateException.class,
                () -> CefRuntime.inProcess(FrameQueue.outputDir()));
        assertTrue(second.getMessage().startsWith("CEF starts once per process"),
                second.getMessage());
    }

    @Test
    void inputRacingCloseNeverReachesAClosedBrowser() throws Exception {
        for (int round = 0; round < 100; round++) {
            FrameQueue frames = new FrameQueue();
            Browser browser = runtime.createBrowser("standin:color/0000ff",
                    new SizedView(64, 64), frames);
            frames.next(f -> true);
            AtomicBoolean closed = new AtomicBoolean();
            Runnable typing = () -> {
                try {
                    while (!closed.get()) {
                        browser.mouseMove(1, 1, false);
                        browser.click(1, 1, false, 1);
                        browser.isReady();
                    }
                } catch (IllegalStateException e) {
                    // Closed: the end of this thread's input.
                }
            };
            Thread first = new Thread(typing);
            Thread second = new Thread(typing);
            first.start();
            second.start();
            Thread.sleep(1);
            browser.close();
            Thread.sleep(2);
            closed.set(true);
            first.join();
            second.join();
        }
    }
}
