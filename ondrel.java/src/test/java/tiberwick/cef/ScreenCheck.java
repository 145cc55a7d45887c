package tiberwick.cef;

import java.awt.Color;
import java.awt.Rectangle;
import java.awt.image.BufferedImage;
import java.util.function.IntPredicate;
import java.util.function.Supplier;

/** Waiting for what a real screen shows, and reading it in device pixels. */
public final class ScreenCheck {
    private ScreenCheck() {
    }

    /** The build's output folder. */
    public static java.nio.file.Path outputDir() {
        return java.nio.file.Path.of(System.getProperty("ondrel.outputDir"));
    }

    /**
     * A page for the views: a text field whose Enter with "hi" in it paints
     * the page green, a link, and an area whose context menu asks to confirm
     * (OK paints blue, Cancel red). Grey until then.
     */
    public static final String INPUT_PAGE = "data:text/html,<body style=\"margin:0;background:#808080\">"
            + "<input id=t style=\"position:absolute;left:10px;top:10px;width:150px;height:30px\">"
            + "<a href=\"#x\" style=\"position:absolute;left:200px;top:10px;width:100px;"
            + "height:40px;display:block\">link</a>"
            + "<div id=m style=\"position:absolute;left:10px;top:150px;width:100px;height:40px\">"
            + "</div><script>const show = c => document.body.style.background = c;"
            + "t.onkeydown = e => { if (e.key === 'Enter' && t.value === 'hi') show('#00ff00'); };"
            + "m.oncontextmenu = e => { e.preventDefault();"
            + " show(confirm('sure?') ? '#0000ff' : '#ff0000'); };</script></body>";

    /**
     * A red page with a select at (10, 10), 120 x 24, whose list's rows are
     * 23 high from y 35; choosing turns the page blue.
     */
    public static final String SELECT_PAGE = "data:text/html,<body style=\"margin:0;background:#ff0000\">"
            + "<select id=s style=\"position:absolute;left:10px;top:10px;width:120px;height:24px;"
            + "font:16px sans-serif\"><option>One</option><option>Two</option><option>Three</option>"
            + "</select><script>s.onchange = () => document.body.style.background = '#0000ff';"
            + "</script></body>";

    /** What the tools page's download link serves, as "data.txt". */
    public static final String DOWNLOADED = "the downloaded text\n";

    /**
     * A server on the loopback of "/tools", a page for the views' browser
     * tools (400 x 300): a text area "t" at (10, 10), 150 x 40, holding
     * "from the page"; a text field "i" at (10, 70), 150 x 24; a link to
     * "/next" at (200, 10), 150 x 30; a download link to "/data.txt" at
     * (200, 60), 150 x 30; a file input "f" for many ".txt" files at
     * (10, 110), 200 x 30; "fox" three times at (10, 160); nothing from
     * (250, 200) down. Ctrl+F in the page sets its title to "ctrl-f".
     * "/next" is a page titled "next", "/data.txt" an attachment.
     */
    public static com.sun.net.httpserver.HttpServer toolsServer() throws java.io.IOException {
        String page = "<title>tools</title><body style=\"margin:0;font:16px sans-serif\">"
                + "<textarea id=t style=\"position:absolute;left:10px;top:10px;width:150px;"
                + "height:40px\">from the page</textarea>"
                + "<input id=i style=\"position:absolute;left:10px;top:70px;width:150px;height:24px\">"
                + "<a id=a href=\"/next\" style=\"position:absolute;left:200px;top:10px;width:150px;"
                + "height:30px;display:block\">the next page</a>"
                + "<a id=d href=\"/data.txt\" style=\"position:absolute;left:200px;top:60px;"
                + "width:150px;height:30px;display:block\">download</a>"
                + "<input id=f type=file multiple accept=\".txt\" style=\"position:absolute;"
                + "left:10px;top:110px;width:200px;height:30px\">"
                + "<p style=\"position:absolute;left:10px;top:160px;margin:0\">fox fox fox</p>"
                + "<script>addEventListener('keydown', e => { if (e.ctrlKey && e.key === 'f')"
                + " document.title = 'ctrl-f'; });</script></body>";
        com.sun.net.httpserver.HttpServer server = com.sun.net.httpserver.HttpServer.create(
                new java.net.InetSocketAddress(java.net.InetAddress.getLoopbackAddress(), 0), 0);
        server.createContext("/", exchange -> {
            String path = exchange.getRequestURI().getPath();
            String body = switch (path) {
                case "/tools" -> page;
                case "/next" -> "<title>next</title><body style=\"margin:0\">next</body>";
                case "/data.txt" -> DOWNLOADED;
                default -> null;
            };
            if (path.equals("/data.txt")) {
                exchange.getResponseHeaders().set("Content-Type", "text/plain");
                exchange.getResponseHeaders().set("Content-Disposition",
                        "attachment; filename=\"data.txt\"");
            } else {
                exchange.getResponseHeaders().set("Content-Type", "text/html; charset=utf-8");
            }
            byte[] bytes = (body == null ? "no such page" : body)
                    .getBytes(java.nio.charset.StandardCharsets.UTF_8);
            exchange.sendResponseHeaders(body == null ? 404 : 200, bytes.length);
            try (java.io.OutputStream out = exchange.getResponseBody()) {
                out.write(bytes);
            }
        });
        server.start();
        return server;
    }

    /** The address of {@code path} on {@code server}. */
    public static String url(com.sun.net.httpserver.HttpServer server, String path) {
        return "http://127.0.0.1:" + server.getAddress().getPort() + path;
    }

    /** The value of {@code expression} in the page, or "" while it cannot tell. */
    public static String evaluate(Browser browser, String expression) {
        try {
            return browser.evaluate(expression).get(5, java.util.concurrent.TimeUnit.SECONDS);
        } catch (Exception e) {
            return "";
        }
    }

    /** The scale factor the test runs at: 2 in the HiDPI runs. */
    public static double expectedScale() {
        return Double.parseDouble(System.getProperty("ondrel.expectScale", "1"));
    }

    /**
     * Whether the input page's field has the keyboard: clicked into, in a page
     * its view has focused. Keys typed before that may go elsewhere.
     */
    public static boolean inputFieldFocused(Browser browser) {
        try {
            return browser.evaluate("document.activeElement === t && document.hasFocus()")
                    .get(5, java.util.concurrent.TimeUnit.SECONDS).equals("true");
        } catch (Exception e) {
            return false;
        }
    }

    /** Waits up to 20 s until {@code condition} holds. */
    public static void await(String what, Supplier<Boolean> condition) throws InterruptedException {
        long deadline = System.nanoTime() + 20_000_000_000L;
        while (!condition.get()) {
            if (System.nanoTime() > deadline) {
                throw new AssertionError("timed out waiting for " + what);
            }
            Thread.sleep(20);
        }
    }

    /** RGB of a colour, without alpha. */
    public static int rgb(Color color) {
        return color.getRGB() & 0xFFFFFF;
    }

    /**
     * The row of device pixels through the middle of {@code logical} (in
     * screen coordinates), as RGB, from a capture at full resolution.
     */
    public static int[] deviceRow(java.awt.Robot robot, Rectangle logical, double scale) {
        BufferedImage capture = (BufferedImage) robot.createMultiResolutionScreenCapture(logical)
                .getResolutionVariant(logical.width * scale, logical.height * scale);
        int y = capture.getHeight() / 2;
        int[] row = new int[capture.getWidth()];
        for (int x = 0; x < row.length; x++) {
            row[x] = capture.getRGB(x, y) & 0xFFFFFF;
        }
        return row;
    }

    /** How many pixels of {@code row} match. */
    public static int count(int[] row, IntPredicate match) {
        int n = 0;
        for (int pixel : row) {
            if (match.test(pixel)) {
                n++;
            }
        }
        return n;
    }
}
