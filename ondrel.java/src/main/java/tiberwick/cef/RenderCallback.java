package tiberwick.cef;

import java.nio.ByteBuffer;
import java.util.function.BooleanSupplier;

/**
 * The render callback object the JNI library calls, on CEF's UI thread,
 * with every frame in the browser's one buffer. It
 * calls the public methods by name and descriptor (its {@code JavaMembers.h},
 * checked against this class by its tests) and keeps their ids from the
 * first object: the class stays final.
 */
final class RenderCallback {
    private final View view;
    private final FrameListener listener;
    private final Runnable firstFrame;
    private final BooleanSupplier closed;
    private final Runnable painted;

    /**
     * {@code firstFrame} runs at every frame: the browser exists then. Once
     * {@code closed} holds, frames no longer reach the listener.
     * {@code painted} runs after the listener had each frame.
     */
    RenderCallback(View view, FrameListener listener, Runnable firstFrame,
            BooleanSupplier closed, Runnable painted) {
        this.view = view;
        this.listener = listener;
        this.firstFrame = firstFrame;
        this.closed = closed;
        this.painted = painted;
    }

    public Rectangle getViewRect() {
        return view.viewRect();
    }

    public Rectangle getRootScreenRect() {
        return view.rootScreenRect();
    }

    public ScreenInfo getScreenInfo() {
        return view.screenInfo();
    }

    public Point getScreenPoint(int x, int y) {
        return view.screenPoint(x, y);
    }

    public void onPaint(ByteBuffer pixels, int width, int height) {
        firstFrame.run();
        if (closed.getAsBoolean()) {
            return;  // CEF may paint once more while the browser closes.
        }
        try {
            // The browser's one buffer, which may be larger than this frame.
            listener.onFrame(pixels.slice(0, width * height * 4).asReadOnlyBuffer(), width, height);
        } catch (Throwable t) {
            System.getLogger("tiberwick.cef").log(System.Logger.Level.WARNING,
                    "frame listener failed; the frame is lost", t);
        }
        painted.run();
    }
}
