package tiberwick.cef.bench;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Comparator;
import java.util.Set;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import tiberwick.cef.Browser;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.PageFunction;
import tiberwick.cef.SizedView;

/**
 * The page and the program talking, both ways of running: an exposed
 * function's round trip from the page beside an evaluation's from Java, and
 * a folder served by the runtime beside the same files from file://. The
 * figures compared are taken in alternating slices of one run. Argument:
 * the output folder.
 */
public final class BridgeBench {
    private static final String APP = "https://app.local";
    private static final int CALLS = 1000;
    private static final int SLICE = 100;
    private static final int SMALL_FILES = 200;
    private static final int BIG_FILE = 20 * 1024 * 1024;
    private static final int LOADS = 7;

    private BridgeBench() {
    }

    public static void main(String[] args) throws Exception {
        Path out = Path.of(args[0]);
        Path app = Files.createTempDirectory("ondrel-bridge-bench-");
        try {
            writeApp(app);
            System.out.println("\n### The page and the program (a real page, Chromium behind the stand-in)\n");
            System.out.printf("Round trips: %d in sequence, in slices of %d taken in turn with the"
                    + " limit's. Loads: a page with %d small images and one %d MB script, %d loads"
                    + " each, in turn with the limit's; from the navigation to the load's end.%n%n",
                    CALLS, SLICE, SMALL_FILES, BIG_FILE >> 20, LOADS);
            System.out.println("| figure | median | p95 | limit (same run) | ratio of medians |");
            System.out.println("|---|---|---|---|---|");
            for (boolean inProcess : new boolean[] {false, true}) {
                CefRuntime.Builder builder = CefRuntime.builder().nativeDir(out);
                if (inProcess) {
                    builder.inProcess();
                }
                String way = inProcess ? "in process" : "out of process";
                try (CefRuntime runtime = builder.start()) {
                    roundTrips(runtime, app, way);
                    loads(runtime, app, way);
                }
            }
        } finally {
            try (Stream<Path> paths = Files.walk(app)) {
                paths.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
            }
        }
    }

    private static void writeApp(Path app) throws Exception {
        Files.writeString(app.resolve("calls.html"), "<title>calls</title>");
        // A 1 x 1 PNG.
        byte[] png = java.util.Base64.getDecoder().decode(
                "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
        Files.createDirectories(app.resolve("img"));
        StringBuilder page = new StringBuilder("<title>load</title>");
        for (int i = 0; i < SMALL_FILES; i++) {
            Files.write(app.resolve("img/" + i + ".png"), png);
            page.append("<img src='img/").append(i).append(".png'>");
        }
        // A comment, then what shows that all of it arrived.
        byte[] end = "*/ window.bigLoaded = true;".getBytes(java.nio.charset.StandardCharsets.US_ASCII);
        byte[] big = new byte[BIG_FILE];
        Arrays.fill(big, (byte) 'x');
        big[0] = '/';
        big[1] = '*';
        System.arraycopy(end, 0, big, BIG_FILE - end.length, end.length);
        Files.write(app.resolve("big.js"), big);
        page.append("<script src='big.js'></script>");
        Files.writeString(app.resolve("load.html"), page);
    }

    private static Browser open(CefRuntime runtime, String url) throws Exception {
        Browser browser = runtime.newBrowser(url).view(new SizedView(400, 300))
                .frames((pixels, width, height) -> { }).open();
        browser.firstLoad().get(60, TimeUnit.SECONDS);
        return browser;
    }

    private static void roundTrips(CefRuntime runtime, Path app, String way) throws Exception {
        try (Browser browser = open(runtime, "about:blank")) {
            browser.serveFolder(APP, app);
            browser.expose("echo", Set.of(APP), PageFunction.answering(call -> call.arguments()));
            browser.loadUrl(APP + "/calls.html").get(60, TimeUnit.SECONDS);
            double[] calls = new double[CALLS];
            double[] evaluations = new double[CALLS];
            for (int done = 0; done < CALLS; done += SLICE) {
                // The page times its own calls, in milliseconds.
                String times = browser.evaluate("(async () => { const t = [];"
                        + " for (let i = 0; i < " + SLICE + "; i++) {"
                        + " const s = performance.now(); await echo(i); t.push(performance.now() - s); }"
                        + " return t.join(','); })()").get(60, TimeUnit.SECONDS);
                String[] each = times.replace("\"", "").split(",");
                for (int i = 0; i < SLICE; i++) {
                    calls[done + i] = Double.parseDouble(each[i]);
                }
                for (int i = 0; i < SLICE; i++) {
                    long start = System.nanoTime();
                    browser.evaluate("1").get(60, TimeUnit.SECONDS);
                    evaluations[done + i] = (System.nanoTime() - start) / 1e6;
                }
            }
            row("page → Java → page, an exposed function (" + way + ")", calls,
                    "Java → page → Java, evaluate", evaluations, "ms");
        }
    }

    private static void loads(CefRuntime runtime, Path app, String way) throws Exception {
        double[] served = new double[LOADS];
        double[] files = new double[LOADS];
        try (Browser server = open(runtime, "about:blank");
             Browser plain = open(runtime, "about:blank")) {
            server.serveFolder(APP, app);
            String fileUrl = app.resolve("load.html").toUri().toString();
            // Once each first: nothing is measured cold.
            server.loadUrl(APP + "/load.html?warm").get(120, TimeUnit.SECONDS);
            plain.loadUrl(fileUrl + "?warm").get(120, TimeUnit.SECONDS);
            for (int i = 0; i < LOADS; i++) {
                served[i] = timeLoad(server, APP + "/load.html?" + i);
                files[i] = timeLoad(plain, fileUrl + "?" + i);
            }
        }
        row("a folder served by the runtime (" + way + ")", served, "file://", files, "ms");
    }

    private static double timeLoad(Browser browser, String url) throws Exception {
        long start = System.nanoTime();
        browser.loadUrl(url).get(120, TimeUnit.SECONDS);
        double millis = (System.nanoTime() - start) / 1e6;
        String loaded = browser.evaluate("window.bigLoaded === true && document.images.length === "
                + SMALL_FILES + " && [...document.images].every(i => i.naturalWidth === 1)")
                .get(60, TimeUnit.SECONDS);
        if (!loaded.equals("true")) {
            throw new IllegalStateException("the page did not load whole: " + url);
        }
        return millis;
    }

    private static void row(String name, double[] times, String limitName, double[] limits,
            String unit) {
        double[] sorted = times.clone();
        double[] limit = limits.clone();
        Arrays.sort(sorted);
        Arrays.sort(limit);
        double median = sorted[sorted.length / 2];
        double limitMedian = limit[limit.length / 2];
        int p95 = Math.min(sorted.length - 1, (int) Math.ceil(sorted.length * 0.95) - 1);
        System.out.printf("| %s | %.2f %s | %.2f %s | %s: median %.2f %s, p95 %.2f %s | %.2f |%n",
                name, median, unit, sorted[p95], unit, limitName, limitMedian, unit,
                limit[p95], unit, median / limitMedian);
    }
}
