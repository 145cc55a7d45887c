package tiberwick.cef.swing;

import java.awt.image.BufferedImage;
import java.awt.image.DataBufferInt;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;

/**
 * Frames as AWT images. A frame's BGRA bytes, read as little-endian ints,
 * are exactly the ints of a {@link BufferedImage#TYPE_INT_ARGB_PRE} raster:
 * one bulk copy, nothing done per pixel.
 */
public final class FrameImages {
    private FrameImages() {
    }

    /**
     * A new image holding the frame.
     *
     * @param pixels the frame's BGRA bytes, as a {@link tiberwick.cef.FrameListener} gets them;
     *        read from its position, which is left as it was
     * @param width the frame's width in pixels
     * @param height the frame's height in pixels
     * @return a new {@code TYPE_INT_ARGB_PRE} image of the frame's size
     * @throws java.nio.BufferUnderflowException when {@code pixels} holds fewer than
     *         width x height pixels
     */
    public static BufferedImage toImage(ByteBuffer pixels, int width, int height) {
        return copy(pixels, width, height, null);
    }

    /**
     * Copies the frame into {@code target} when it has the frame's size and
     * is {@code TYPE_INT_ARGB_PRE}, or {@code TYPE_INT_RGB} (for opaque
     * pages: alpha is dropped, and drawing needs no blending), else into a
     * new {@code TYPE_INT_ARGB_PRE} image; returns the image written.
     *
     * @param pixels the frame's BGRA bytes, as a {@link tiberwick.cef.FrameListener} gets them;
     *        read from its position, which is left as it was
     * @param width the frame's width in pixels
     * @param height the frame's height in pixels
     * @param target an image to reuse, or null for a new one
     * @return {@code target} when it was written to, else the new image
     * @throws java.nio.BufferUnderflowException when {@code pixels} holds fewer than
     *         width x height pixels
     */
    public static BufferedImage copy(ByteBuffer pixels, int width, int height,
            BufferedImage target) {
        BufferedImage image = target;
        if (image == null || image.getWidth() != width || image.getHeight() != height
                || (image.getType() != BufferedImage.TYPE_INT_ARGB_PRE
                        && image.getType() != BufferedImage.TYPE_INT_RGB)) {
            image = new BufferedImage(width, height, BufferedImage.TYPE_INT_ARGB_PRE);
        }
        int[] raster = ((DataBufferInt) image.getRaster().getDataBuffer()).getData();
        pixels.duplicate().order(ByteOrder.LITTLE_ENDIAN).asIntBuffer()
                .get(raster, 0, width * height);
        return image;
    }
}
