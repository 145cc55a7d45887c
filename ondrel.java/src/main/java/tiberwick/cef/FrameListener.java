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
    void onFrame(ByteBuffer pixels, int width, int height);
}
