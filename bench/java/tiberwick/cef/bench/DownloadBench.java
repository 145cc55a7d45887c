package tiberwick.cef.bench;

import com.sun.net.httpserver.HttpServer;
import java.io.IOException;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Comparator;
import java.util.Random;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import tiberwick.cef.Browser;
import tiberwick.cef.CefRuntime;
import tiberwick.cef.SizedView;

/**
 * A large download through the runtime beside the same file fetched by
 * curl from the same local server, in turn, both ways of running. Argument:
 * the output folder.
 */
public final class DownloadBench {
    private static final int MEGABYTES = 200;
    private static final int ROUNDS = 5;

    private DownloadBench() {
    }

    public static void main(String[] args) throws Exception {
        Path out = Path.of(args[0]);
        Path work = Files.createTempDirectory("ondrel-download-bench-");
        HttpServer server = null;
        try {
            Path file = work.resolve("big.bin");
            writeFile(file);
            server = serve(file);
            String base = "http://127.0.0.1:" + server.getAddress().getPort();
            System.out.println("\n### A download (a real page, Chromium behind the stand-in)\n");
            System.out.printf("A %d MB file from a server on the loopback address, %d times each way"
                    + " and kind, in turn with curl fetching it from the same server and with"
                    + " Chromium alone (driven over its DevTools) downloading it from the same page;"
                    + " from the page's click (curl's start) to the whole file in place. A link"
                    + " with a download attribute, or one to a response that is an attachment"
                    + " (Content-Disposition), which the page navigates to.%n%n", MEGABYTES, ROUNDS);
            System.out.println("| figure | median | slowest | curl (same run) | Chromium alone"
                    + " (same run) | ratio to curl | ratio to Chromium alone |");
            System.out.println("|---|---|---|---|---|---|---|");
            for (boolean inProcess : new boolean[] {false, true}) {
                CefRuntime.Builder builder = CefRuntime.builder().nativeDir(out);
                if (inProcess) {
                    builder.inProcess();
                }
                try (CefRuntime runtime = builder.start()) {
                    for (String kind : new String[] {"link", "attachment"}) {
                        compare(runtime, base, kind, work, file,
                                inProcess ? "in process" : "out of process");
                    }
                }
            }
            System.out.println("\nTarget: ratio to curl >= 0.8 for a download link; ratio to"
                    + " Chromium alone >= 0.8 for both.");
        } finally {
            if (server != null) {
                server.stop(0);
            }
            try (Stream<Path> paths = Files.walk(work)) {
                paths.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
            }
        }
    }

    /** Random bytes, so that nothing on the way can make them smaller. */
    private static void writeFile(Path file) throws IOException {
        byte[] block = new byte[1 << 20];
        new Random(1).nextBytes(block);
        try (OutputStream stream = Files.newOutputStream(file)) {
            for (int i = 0; i < MEGABYTES; i++) {
                stream.write(block);
            }
        }
    }

    private static HttpServer serve(Path file) throws IOException {
        HttpServer server = HttpServer.create(
                new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 0);
        server.setExecutor(Executors.newCachedThreadPool());
        server.createContext("/", exchange -> {
            String link = exchange.getRequestURI().getPath().equals("/link") ? " download" : "";
            byte[] page = ("<a id=a href=/big.bin" + link + ">big</a>")
                    .getBytes(StandardCharsets.UTF_8);
            exchange.getResponseHeaders().set("Content-Type", "text/html");
            exchange.sendResponseHeaders(200, page.length);
            try (OutputStream body = exchange.getResponseBody()) {
                body.write(page);
            }
        });
        server.createContext("/big.bin", exchange -> {
            exchange.getResponseHeaders().set("Content-Type", "application/octet-stream");
            exchange.getResponseHeaders().set("Content-Disposition", "attachment; filename=big.bin");
            exchange.sendResponseHeaders(200, Files.size(file));
            // Writes of a megabyte: a browser reading what small writes send
            // would measure the server, not itself.
            byte[] piece = new byte[1 << 20];
            try (java.io.InputStream in = Files.newInputStream(file);
                 OutputStream body = exchange.getResponseBody()) {
                for (int n; (n = in.read(piece)) > 0;) {
                    body.write(piece, 0, n);
                }
            }
        });
        server.start();
        return server;
    }

    private static void compare(CefRuntime runtime, String base, String kind, Path work,
            Path file, String way) throws Exception {
        long size = Files.size(file);
        double[] downloads = new double[ROUNDS];
        double[] curls = new double[ROUNDS];
        double[] alone = new double[ROUNDS];
        String page = base + "/" + kind;
        try (Browser browser = runtime.newBrowser(page).view(new SizedView(400, 300))
                .frames((pixels, width, height) -> { }).open();
             ChromiumAloneDownloads chromium = new ChromiumAloneDownloads(page)) {
            browser.firstLoad().get(60, TimeUnit.SECONDS);
            // Once each first, checked byte for byte: nothing is measured cold.
            Path warm = work.resolve("warm.bin");
            download(browser, warm, -1);
            same(warm, file);
            curl(base, warm, -1);
            same(warm, file);
            chromium.download();
            for (int i = 0; i < ROUNDS; i++) {
                downloads[i] = download(browser, work.resolve("d" + i + ".bin"), size);
                curls[i] = curl(base, work.resolve("c" + i + ".bin"), size);
                alone[i] = chromium.download();
            }
        }
        row("a " + (kind.equals("link") ? "download link" : "navigation to an attachment")
                + " (" + way + ")", throughputs(downloads, size), throughputs(curls, size),
                throughputs(alone, size));
    }

    /** Seconds from the click to the file saved whole at {@code target}. */
    private static double download(Browser browser, Path target, long size) throws Exception {
        CompletableFuture<Path> saved = new CompletableFuture<>();
        browser.onDownload(request -> request.saveTo(target).whenComplete((file, failed) -> {
            if (failed != null) {
                saved.completeExceptionally(failed);
            } else {
                saved.complete(file);
            }
        }));
        long start = System.nanoTime();
        browser.executeJavaScript("a.click()");
        saved.get(300, TimeUnit.SECONDS);
        double seconds = (System.nanoTime() - start) / 1e9;
        check(target, size);
        return seconds;
    }

    private static double curl(String base, Path target, long size) throws Exception {
        long start = System.nanoTime();
        Process curl = new ProcessBuilder("curl", "-sS", "-o", target.toString(), base + "/big.bin")
                .redirectErrorStream(true).start();
        String output = new String(curl.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        if (curl.waitFor() != 0) {
            throw new IllegalStateException("curl failed: " + output);
        }
        double seconds = (System.nanoTime() - start) / 1e9;
        check(target, size);
        return seconds;
    }

    /** Deletes {@code file} once it has {@code size} bytes; -1 keeps it. */
    private static void check(Path file, long size) throws IOException {
        if (size < 0) {
            return;
        }
        if (Files.size(file) != size) {
            throw new IllegalStateException(file + " has " + Files.size(file) + " bytes, not " + size);
        }
        Files.delete(file);
    }

    private static void same(Path file, Path original) throws IOException {
        if (Files.mismatch(file, original) != -1) {
            throw new IllegalStateException(file + " differs from " + original);
        }
        Files.delete(file);
    }

    private static double[] throughputs(double[] seconds, long size) {
        return Arrays.stream(seconds).map(s -> size / 1e6 / s).toArray();
    }

    /** Medians and the slowest of throughputs, in MB/s; the ratios are ours over the limits'. */
    private static void row(String name, double[] rates, double[] curls, double[] alone) {
        double median = median(rates);
        System.out.printf("| %s | %.0f MB/s | %.0f MB/s | %.0f MB/s | %.0f MB/s | %.2f | %.2f |%n",
                name, median, Arrays.stream(rates).min().orElseThrow(), median(curls),
                median(alone), median / median(curls), median / median(alone));
    }

    private static double median(double[] values) {
        double[] sorted = values.clone();
        Arrays.sort(sorted);
        return sorted[sorted.length / 2];
    }
}
