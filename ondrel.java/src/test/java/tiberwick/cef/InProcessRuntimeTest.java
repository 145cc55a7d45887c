package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.management.BufferPoolMXBean;
import java.lang.management.ManagementFactory;
import java.nio.file.Path;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicLong;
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

    /**
     * The JVM's direct memory stays flat while a page animates, with no
     * bound on it given to this JVM: a frame's buffer is used again, never
     * left for a collection that an idle heap does not run. A frame smaller
     * than the one before still comes alone, of its own size.
     */
    @Test
    void anAnimatingPageLeavesDirectMemoryFlatWithoutABound() throws Exception {
        assertTrue(ManagementFactory.getRuntimeMXBean().getInputArguments()
                .stream().noneMatch(a -> a.startsWith("-XX:MaxDirectMemorySize")));
        BufferPoolMXBean direct = ManagementFactory
                .getPlatformMXBeans(BufferPoolMXBean.class).stream()
                .filter(pool -> pool.getName().equals("direct")).findFirst().orElseThrow();
        int warmUp = 20;
        int measured = 300;
        AtomicInteger frames = new AtomicInteger();
        AtomicLong start = new AtomicLong();
        AtomicLong most = new AtomicLong();
        CountDownLatch done = new CountDownLatch(1);
        CompletableFuture<Integer> small = new CompletableFuture<>();
        SizedView view = new SizedView(400, 300);
        // Counts and measures only: its own allocations must not bring a collection about.
        FrameListener listener = (pixels, width, height) -> {
            if (width == 40) {
                small.complete(pixels.remaining());
                return;
            }
            int frame = frames.incrementAndGet();
            long used = direct.getMemoryUsed();
            if (frame == warmUp) {
                start.set(used);
            } else if (frame > warmUp) {
                most.accumulateAndGet(used, Math::max);
                if (frame == warmUp + measured) {
                    done.countDown();
                }
            }
        };
        try (Browser browser = runtime.createBrowser("standin:animate?fps=max", view, listener)) {
            assertTrue(done.await(60, TimeUnit.SECONDS), frames.get() + " frames");
            long frameBytes = 400 * 300 * 4;
            long grown = most.get() - start.get();
            assertTrue(grown < 4 * frameBytes, measured + " frames of " + frameBytes
                    + " bytes took " + grown + " bytes more of direct memory");
            view.setSize(40, 30);
            browser.resized();
            assertEquals(40 * 30 * 4, small.get(20, TimeUnit.SECONDS));
        }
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
