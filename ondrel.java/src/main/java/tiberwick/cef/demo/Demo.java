package tiberwick.cef.demo;

import java.awt.image.BufferedImage;
import java.io.IOException;
import java.io.InputStream;
import java.nio.ByteBuffer;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Base64;
import java.util.List;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import javax.imageio.ImageIO;
import tiberwick.cef.Browser;
import tiberwick.cef.CefException;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.FrameListener;
import tiberwick.cef.SizedView;
import tiberwick.cef.swing.FrameImages;

/**
 * Renders a web page through ondrel and writes the frame as a PNG file, or
 * shows it live in a window.
 */
public final class Demo {
    static final String USAGE = "usage: demo [URL] [--size WIDTHxHEIGHT] [--mode standalone|jni]"
            + " [--out FILE.png] [--window [swing|fx]] [--native OUTPUT_DIR]";
    private static final java.util.regex.Pattern SIZE =
            java.util.regex.Pattern.compile("([0-9]{1,9})x([0-9]{1,9})");
    private static final java.util.regex.Pattern WORD = java.util.regex.Pattern.compile("[A-Za-z]+");
    private static final long LOAD_SECONDS = 30;
    private static final long PAINT_SECONDS = 30;
    /** Settles once the page has rendered twice more: its loaded state is on screen. */
    private static final String TWO_ANIMATION_FRAMES =
            "new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))";

    /** What the demo calls its own page, a data: URL too long to print. */
    static final String OWN_PAGE = "the project's page";

    /**
     * {@code page} is what the output calls the page: the URL given, or
     * {@link #OWN_PAGE}; {@code window} is null for a PNG file, else "swing"
     * or "fx"; {@code nativeDir} null for the natives the jar carries.
     */
    record Options(String url, String page, int width, int height, boolean jni, String window,
            Path out, Path nativeDir) {
        CefRuntime start() throws IOException {
            CefRuntime.Builder builder = CefRuntime.builder();
            if (nativeDir != null) {
                builder.nativeDir(nativeDir);
            }
            return (jni ? builder.inProcess() : builder.outOfProcess()).start();
        }
    }

    private Demo() {
    }

    /**
     * Runs the demo and exits the JVM with its status (see {@link #run}).
     *
     * @param args the command line: {@code [URL] [--size WIDTHxHEIGHT] [--mode standalone|jni]
     *        [--out FILE.png] [--window [swing|fx]] [--native OUTPUT_DIR]}
     */
    public static void main(String[] args) {
        System.exit(run(args));
    }

    /**
     * Runs the demo; 0 on success, else 1 after one line on stderr. With
     * {@code --help} (or {@code -h}) it prints its usage and returns 0.
     *
     * @param args the command line, as for {@link #main}; by default the demo's own page,
     *        1280 x 720, out of process, into ondrel-demo.png, from the natives the jar
     *        carries (or the output folder {@code --native} names)
     * @return 0 once the PNG file is written, the window is closed or the usage
     *         printed, else 1
     */
    public static int run(String[] args) {
        if (List.of(args).contains("--help") || List.of(args).contains("-h")) {
            System.out.println(USAGE);
            return 0;
        }
        try {
            Options options = parse(args);
            if (options.window() != null) {
                if (java.awt.GraphicsEnvironment.isHeadless()) {
                    throw new IllegalStateException("--window needs a display (DISPLAY is not"
                            + " set, or this JRE is headless: apt-get install openjdk-17-jre)");
                }
                DemoWindow.show(options);
                return 0;
            }
            BufferedImage image = render(options);
            ImageIO.write(image, "png", options.out().toFile());
            System.out.println("wrote " + options.out().toAbsolutePath() + " (" + image.getWidth()
                    + "x" + image.getHeight() + ", " + options.page() + ")");
            return 0;
        } catch (Exception e) {
            System.err.println("demo failed: " + describe(e));
            return 1;
        }
    }

    /** The first message along the chain of causes. */
    private static String describe(Throwable failure) {
        for (Throwable t = failure; t != null; t = t.getCause()) {
            if (t.getMessage() != null) {
                return t.getMessage();
            }
        }
        return failure.toString();
    }

    static Options parse(String[] args) throws IOException {
        String url = null;
        int width = 1280;
        int height = 720;
        boolean jni = false;
        String window = null;
        Path out = Path.of("ondrel-demo.png");
        Path nativeDir = null;
        List<String> rest = new ArrayList<>(List.of(args));
        while (!rest.isEmpty()) {
            String arg = rest.remove(0);
            switch (arg) {
                case "--size" -> {
                    String size = value(rest, arg);
                    java.util.regex.Matcher both = SIZE.matcher(size);
                    try {
                        if (!both.matches()) {
                            throw new NumberFormatException();
                        }
                        width = Integer.parseInt(both.group(1));
                        height = Integer.parseInt(both.group(2));
                    } catch (NumberFormatException e) {
                        throw new IllegalArgumentException(
                                "--size wants WIDTHxHEIGHT, such as 1280x720: \"" + size + "\"");
                    }
                    if (width <= 0 || height <= 0) {
                        throw new IllegalArgumentException("--size must be positive: \"" + size + "\"");
                    }
                }
                case "--mode" -> {
                    String mode = value(rest, arg);
                    if (!mode.equals("jni") && !mode.equals("standalone")) {
                        throw new IllegalArgumentException("--mode is standalone or jni, not " + mode);
                    }
                    jni = mode.equals("jni");
                }
                case "--window" -> {
                    window = "swing";
                    // A bare word after it is the kind of window; a URL has a dot, colon or slash.
                    if (!rest.isEmpty() && WORD.matcher(rest.get(0)).matches()) {
                        window = rest.remove(0);
                        if (!window.equals("swing") && !window.equals("fx")) {
                            throw new IllegalArgumentException(
                                    "--window is swing or fx, not \"" + window + "\"");
                        }
                    }
                }
                case "--out" -> out = Path.of(value(rest, arg));
                case "--native" -> nativeDir = Path.of(value(rest, arg));
                default -> {
                    if (arg.startsWith("-")) {
                        throw new IllegalArgumentException("unknown option \"" + arg + "\"; " + USAGE);
                    }
                    if (url != null) {
                        throw new IllegalArgumentException("one URL only, not also \"" + arg + "\"; "
                                + USAGE);
                    }
                    url = arg;
                }
            }
        }
        if (url == null) {
            return new Options(ownPage(), OWN_PAGE, width, height, jni, window, out, nativeDir);
        }
        return new Options(url, url, width, height, jni, window, out, nativeDir);
    }

    private static String value(List<String> rest, String option) {
        if (rest.isEmpty()) {
            throw new IllegalArgumentException(option + " needs a value; " + USAGE);
        }
        return rest.remove(0);
    }

    /** The demo's own page, which the jar carries, as a data: URL. */
    private static String ownPage() throws IOException {
        try (InputStream page = Demo.class.getResourceAsStream("index.html")) {
            if (page == null) {
                throw new IOException("the demo's page is missing from the jar");
            }
            return "data:text/html;base64," + Base64.getEncoder().encodeToString(page.readAllBytes());
        }
    }

    /** Keeps a copy of the latest frame. */
    static final class LatestFrame implements FrameListener {
        private volatile BufferedImage image;

        @Override
        public void onFrame(ByteBuffer pixels, int width, int height) {
            image = FrameImages.toImage(pixels, width, height);
        }

        BufferedImage image() {
            return image;
        }
    }

    /**
     * The page as it looks once loaded: after its load, two of its
     * animation frames and a frame painted after them. A load ending does
     * not mean its document has been painted.
     */
    static BufferedImage render(Options options) throws Exception {
        LatestFrame frames = new LatestFrame();
        try (CefRuntime runtime = options.start();
                Browser browser = runtime.createBrowser("about:blank",
                        new SizedView(options.width(), options.height()), frames)) {
            await(browser.loadUrl(options.url()), LOAD_SECONDS, options.page() + " did not load");
            try {
                await(browser.evaluate(TWO_ANIMATION_FRAMES), PAINT_SECONDS,
                        options.page() + " loaded but did not render");
            } catch (CefException e) {
                // A page that runs no script is taken as it paints next.
            }
            await(browser.repaint(), PAINT_SECONDS,
                    options.page() + " loaded and rendered, but no frame of it was painted");
            return frames.image();
        }
    }

    private static <T> T await(java.util.concurrent.Future<T> future, long seconds, String failure)
            throws Exception {
        try {
            return future.get(seconds, TimeUnit.SECONDS);
        } catch (TimeoutException e) {
            throw new IllegalStateException(failure + " within " + seconds + " s");
        } catch (ExecutionException e) {
            throw e.getCause() instanceof Exception cause ? cause : e;
        }
    }
}
