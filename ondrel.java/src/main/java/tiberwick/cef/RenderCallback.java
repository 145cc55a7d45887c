package tiberwick.cef;

import java.nio.ByteBuffer;
import java.util.function.BooleanSupplier;

/** The render callback object the JNI library calls, on CEF's UI thread. */
final class RenderCallback {
    private final View view;
    private final FrameListener listener;
    private final Runnable firstFrame;
    private final BooleanSupplier closed;

    /**
     * {@code firstFrame} runs at every frame: the browser exists then. Once
     * {@code closed} holds, frames no longer reach the listener.
     */
    RenderCallback(View view, FrameListener listener, Runnable firstFrame,
            BooleanSupplier closed) {
        this.view = view;
        this.listener = listener;
        this.firstFrame = firstFrame;
        this.closed = closed;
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
            listener.onFrame(pixels.asReadOnlyBuffer(), width, height);
        } catch (RuntimeException e) {
            System.getLogger("tiberwick.cef").log(System.Logger.Level.WARNING,
                    "frame listener failed; the frame is lost", e);
        }
    }
}
