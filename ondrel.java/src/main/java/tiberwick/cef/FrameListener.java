package tiberwick.cef;

import java.nio.ByteBuffer;

/**
 * Receives every painted frame: {@code pixels} holds exactly width x height
 * pixels, 4 bytes each in the order blue, green, red, alpha (premultiplied),
 * rows top to bottom. Width and height are device pixels: the view's size
 * times its scale factor. The buffer is read-only and valid only during the
 * call: copy what you keep. Until the call returns, no further frame is
 * painted. An exception loses that frame only; it is logged and the next
 * frame comes as usual.
 */
@FunctionalInterface
public interface FrameListener {
    /**
     * A frame was painted.
     *
     * @param pixels the frame's BGRA bytes, read-only and valid only during the call
     * @param width the frame's width in device pixels
     * @param height the frame's height in device pixels
     */
    void onFrame(ByteBuffer pixels, int width, int height);
}
