package tiberwick.cef;

import java.nio.ByteBuffer;

/** The render callback object the JNI library calls, on CEF's UI thread. */
final class RenderCallback {
    private final View view;
    private final FrameListener listener;
    private final Runnable firstFrame;

    /** {@code firstFrame} runs at every frame: the browser exists then. */
    RenderCallback(View view, FrameListener listener, Runnable firstFrame) {
        this.view = view;
        this.listener = listener;
        this.firstFrame = firstFrame;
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
        try {
            listener.onFrame(pixels.asReadOnlyBuffer(), width, height);
        } catch (RuntimeException e) {
            System.getLogger("tiberwick.cef").log(System.Logger.Level.WARNING,
                    "frame listener failed; the frame is lost", e);
        }
    }
}
