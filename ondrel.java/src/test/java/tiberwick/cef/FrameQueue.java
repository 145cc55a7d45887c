package tiberwick.cef;

import java.nio.ByteBuffer;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.function.Predicate;

/** A frame listener that copies every frame for a test to wait on. */
class FrameQueue implements FrameListener {
    record Frame(byte[] pixels, int width, int height) {
        /** The B, G, R, A bytes of pixel (x, y) as 0xBBGGRRAA. */
        int pixel(int x, int y) {
            return ByteBuffer.wrap(pixels).getInt((y * width + x) * 4);
        }
    }

    private final BlockingQueue<Frame> frames = new LinkedBlockingQueue<>();

    @Override
    public void onFrame(ByteBuffer pixels, int width, int height) {
        byte[] copy = new byte[pixels.remaining()];
        pixels.get(copy);
        frames.add(new Frame(copy, width, height));
    }

    /** The next frame that matches, within 20 seconds. */
    Frame next(Predicate<Frame> match) throws InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(20);
        for (;;) {
            long left = deadline - System.nanoTime();
            Frame frame = frames.poll(Math.max(0, left), TimeUnit.NANOSECONDS);
            if (frame == null) {
                throw new AssertionError("no matching frame within 20 s");
            }
            if (match.test(frame)) {
                return frame;
            }
        }
    }

    /** True when no frame comes within {@code wait}. */
    boolean none(java.time.Duration wait) throws InterruptedException {
        return frames.poll(wait.toMillis(), TimeUnit.MILLISECONDS) == null;
    }

    /** The next frame that matches, asking {@code runtime} for message-loop work meanwhile. */
    Frame nextPumping(Predicate<Frame> match, CefRuntime runtime) throws InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(20);
        while (System.nanoTime() < deadline) {
            runtime.doMessageLoopWork();
            Frame frame = frames.poll(10, TimeUnit.MILLISECONDS);
            if (frame != null && match.test(frame)) {
                return frame;
            }
        }
        throw new AssertionError("no matching frame within 20 s");
    }

    static java.nio.file.Path outputDir() {
        return java.nio.file.Path.of(System.getProperty("ondrel.outputDir"));
    }
}
