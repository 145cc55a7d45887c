package tiberwick.cef.jni;

import java.nio.ByteBuffer;
import java.util.ArrayList;
import java.util.List;
import tiberwick.cef.Point;
import tiberwick.cef.Rectangle;
import tiberwick.cef.ScreenInfo;

/** A render callback object whose answers a test sets and whose frames it keeps. */
class RecordingCallback {
    record Frame(ByteBuffer buffer, int width, int height) {
        /** The B, G, R, A bytes of pixel (x, y) as 0xBBGGRRAA. */
        int pixel(int x, int y) {
            return buffer.getInt((y * width + x) * 4);
        }
    }

    volatile Rectangle viewRect = new Rectangle(0, 0, 800, 600);
    volatile Rectangle rootScreenRect;
    volatile ScreenInfo screenInfo;
    volatile Point screenPoint;
    volatile RuntimeException failure;
    final List<Frame> frames = new ArrayList<>();
    final List<String> screenPointQuestions = new ArrayList<>();

    private void maybeFail() {
        if (failure != null) {
            throw failure;
        }
    }

    public Rectangle getViewRect() {
        maybeFail();
        return viewRect;
    }

    public Rectangle getRootScreenRect() {
        maybeFail();
        return rootScreenRect;
    }

    public ScreenInfo getScreenInfo() {
        maybeFail();
        return screenInfo;
    }

    public Point getScreenPoint(int x, int y) {
        maybeFail();
        screenPointQuestions.add(x + "," + y);
        return screenPoint;
    }

    public void onPaint(ByteBuffer buffer, int width, int height) {
        maybeFail();
        frames.add(new Frame(buffer, width, height));
    }

    Frame lastFrame() {
        return frames.get(frames.size() - 1);
    }
}
