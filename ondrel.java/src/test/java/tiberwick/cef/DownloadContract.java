package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertInstanceOf;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.sun.net.httpserver.HttpExchange;
import com.sun.net.httpserver.HttpServer;
import java.io.IOException;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Random;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.Semaphore;
import java.util.concurrent.TimeUnit;
import java.util.function.Predicate;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** A page's downloads, decided by the program or cancelled, whichever way the runtime runs. */
abstract class DownloadContract extends FileDialogContract {
    static final int PIECE = 64 * 1024;

    /**
     * A server of downloads: "/file" whole at once, "/slow" in pieces that
     * each wait for {@code pieces}, "/broken" cut off halfway. Every answer
     * is an attachment named "data.bin" and honours "Range: bytes=N-".
     */
    static HttpServer downloadServer(byte[] content, Semaphore pieces, BlockingQueue<String> ranges)
            throws IOException {
        HttpServer server = HttpServer.create(
                new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 0);
        server.setExecutor(java.util.concurrent.Executors.newCachedThreadPool());
        server.createContext("/page", exchange -> AuthContract.send(exchange, 200, "<title>page</title>"));
        server.createContext("/typed", DownloadContract::serveTyped);
        server.createContext("/", exchange -> serve(exchange, content, pieces, ranges));
        server.start();
        return server;
    }

    private static void serve(HttpExchange exchange, byte[] content, Semaphore pieces,
            BlockingQueue<String> ranges) throws IOException {
        String path = exchange.getRequestURI().getPath();
        if (!List.of("/file", "/slow", "/broken").contains(path)) {
            AuthContract.send(exchange, 404, "no such file");
            return;
        }
        String range = exchange.getRequestHeaders().getFirst("Range");
        ranges.add(path + " " + range);
        int from = range != null && range.startsWith("bytes=")
                ? Integer.parseInt(range.substring(6, range.indexOf('-'))) : 0;
        exchange.getResponseHeaders().set("Content-Type", "application/octet-stream");
        exchange.getResponseHeaders().set("Content-Disposition", "attachment; filename=\"data.bin\"");
        exchange.getResponseHeaders().set("Accept-Ranges", "bytes");
        if (from > 0) {
            exchange.getResponseHeaders().set("Content-Range",
                    "bytes " + from + "-" + (content.length - 1) + "/" + content.length);
        }
        exchange.sendResponseHeaders(from > 0 ? 206 : 200, content.length - from);
        try (OutputStream body = exchange.getResponseBody()) {
            for (int at = from; at < content.length; at += PIECE) {
                if (path.equals("/broken") && at >= content.length / 2) {
                    exchange.close();  // Cut off: the client sees the connection end early.
                    return;
                }
                if (path.equals("/slow") && at > from) {
                    pieces.acquire();
                }
                body.write(content, at, Math.min(PIECE, content.length - at));
                body.flush();
            }
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        } catch (IOException gone) {
            // The browser stopped reading: paused or cancelled.
        }
    }

    /** "/typed/NAME?TYPE": a few bytes of the Content-Type TYPE, no attachment. */
    private static void serveTyped(HttpExchange exchange) throws IOException {
        byte[] body = "typed".getBytes(java.nio.charset.StandardCharsets.UTF_8);
        exchange.getResponseHeaders().set("Content-Type", exchange.getRequestURI().getQuery());
        exchange.sendResponseHeaders(200, body.length);
        try (OutputStream out = exchange.getResponseBody()) {
            out.write(body);
        }
    }

    /**
     * A file system of 2 MiB in a folder of its own, for as long as this is
     * open; unmounted and removed at close. Mounting needs root: {@link
     * #mounted()} says whether it was.
     */
    static final class SmallDisk implements AutoCloseable {
        static final int SIZE = 2 * 1024 * 1024;
        final Path folder = Files.createTempDirectory("small-disk");
        private final boolean mounted;

        SmallDisk() throws IOException, InterruptedException {
            mounted = run("mount", "-t", "tmpfs", "-o", "size=" + SIZE + ",nosuid,nodev,noexec",
                    "tmpfs", folder.toString());
        }

        boolean mounted() {
            return mounted;
        }

        private static boolean run(String... command) throws IOException, InterruptedException {
            Process process = new ProcessBuilder(command).redirectErrorStream(true)
                    .redirectOutput(ProcessBuilder.Redirect.DISCARD).start();
            return process.waitFor() == 0;
        }

        @Override
        public void close() throws IOException, InterruptedException {
            // Detached at once, even while a writer still holds a file open there.
            if (mounted && !run("umount", "-l", folder.toString())) {
                throw new IOException("cannot unmount " + folder);
            }
            Files.delete(folder);
        }
    }

    static byte[] randomBytes(int length) {
        byte[] bytes = new byte[length];
        new Random(length).nextBytes(bytes);
        return bytes;
    }

    /** A handler that records every update and answers each download with {@code answer}. */
    static final class Downloads implements DownloadHandler {
        final BlockingQueue<DownloadRequest> requests = new LinkedBlockingQueue<>();
        final BlockingQueue<Download> updates = new LinkedBlockingQueue<>();
        final List<Download> all = new CopyOnWriteArrayList<>();
        volatile java.util.function.Consumer<DownloadRequest> answer = request -> { };

        @Override
        public void onDownload(DownloadRequest request) {
            try {
                answer.accept(request);
            } finally {
                requests.add(request);
            }
        }

        @Override
        public void onDownloadUpdated(Download download) {
            all.add(download);
            updates.add(download);
        }

        /** The next update that matches, within 20 seconds. */
        Download next(Predicate<Download> match) throws InterruptedException {
            long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(20);
            for (;;) {
                Download download = updates.poll(Math.max(0, deadline - System.nanoTime()),
                        TimeUnit.NANOSECONDS);
                if (download == null) {
                    throw new AssertionError("no such update within 20 s: " + all);
                }
                if (match.test(download)) {
                    return download;
                }
            }
        }
    }

    /** Where the sites' folders are: JUnit removes it after each test. */
    @TempDir
    Path saved;

    /**
     * A download server of {@code content}, a folder for what is saved, and
     * a recording handler; closing it stops the server.
     */
    final class Site implements AutoCloseable {
        final byte[] content;
        final Path folder = Files.createTempDirectory(saved, "downloads");
        final Semaphore pieces = new Semaphore(0);
        final BlockingQueue<String> asked = new LinkedBlockingQueue<>();
        final HttpServer server;
        final String base;
        final Downloads downloads = new Downloads();

        Site(int length) throws IOException {
            content = randomBytes(length);
            server = downloadServer(content, pieces, asked);
            base = "http://127.0.0.1:" + server.getAddress().getPort();
        }

        /** A small browser on the site's page. */
        BrowserBuilder page(CefRuntime runtime) {
            return runtime.newBrowser(base + "/page").view(new SizedView(200, 100));
        }

        @Override
        public void close() {
            pieces.release(1000);
            server.stop(0);
        }
    }

    private static Throwable causeOf(CompletableFuture<?> future) {
        ExecutionException failed = assertThrows(ExecutionException.class,
                () -> future.get(20, TimeUnit.SECONDS));
        return failed.getCause();
    }

    @Test
    void aDownloadGoesWhereTheProgramSaysWhole() throws Exception {
        Site site = new Site(1024 * 1024 + 17);
        byte[] content = site.content;
        Path folder = site.folder;
        String base = site.base;
        Downloads downloads = site.downloads;
        CompletableFuture<CompletableFuture<Path>> saving = new CompletableFuture<>();
        downloads.answer = request -> saving.complete(request.saveTo(folder.resolve("sub/saved.bin")));
        try (site; Browser browser = site.page(runtime()).onDownload(downloads).open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            // The page stays: a load that becomes a download ends aborted, as in CEF.
            LoadException aborted = assertInstanceOf(LoadException.class,
                    causeOf(browser.loadUrl(base + "/file")));
            assertEquals(-3, aborted.errorCode());
            DownloadRequest request = downloads.requests.poll(20, TimeUnit.SECONDS);
            assertEquals(List.of("data.bin", base + "/file", (long) content.length),
                    List.of(request.suggestedName(), request.url(), request.totalBytes()));
            Path saved = saving.get(20, TimeUnit.SECONDS).get(20, TimeUnit.SECONDS);
            assertEquals(folder.resolve("sub/saved.bin"), saved);
            assertArrayEquals(content, Files.readAllBytes(saved));
            Download complete = downloads.next(d -> d.state() == DownloadState.COMPLETE);
            assertEquals(List.of(saved, (long) content.length, 100),
                    List.of(complete.file().get(), complete.receivedBytes(),
                            complete.percentComplete()));
            assertEquals(request.id(), complete.id());
            assertThrows(IllegalStateException.class, () -> request.saveTo(folder.resolve("again")));
            assertThrows(IllegalStateException.class, complete::pause);
            assertEquals("\"page\"", browser.evaluate("document.title").get(20, TimeUnit.SECONDS));
        }
    }

    @Test
    void aCancelledOrUnansweredDownloadWritesNothing() throws Exception {
        Site site = new Site(8 * PIECE);
        Path folder = site.folder;
        BlockingQueue<String> asked = site.asked;
        String base = site.base;
        Downloads downloads = site.downloads;
        try (site; Browser browser = site.page(runtime()).open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            // A handler that fails cancels, as does one that cancels.
            for (java.util.function.Consumer<DownloadRequest> answer : List.of(
                    (java.util.function.Consumer<DownloadRequest>) request -> {
                        throw new IllegalStateException("no answer here");
                    }, DownloadRequest::cancel)) {
                downloads.answer = answer;
                browser.onDownload(downloads);
                browser.executeJavaScript("location = '/slow'");
                DownloadRequest request = downloads.requests.poll(20, TimeUnit.SECONDS);
                downloads.next(d -> d.id() == request.id() && d.state() == DownloadState.CANCELLED);
                assertThrows(IllegalStateException.class, () -> request.saveTo(folder.resolve("x")));
            }

            // Cancelled once saving: its file goes, and its future fails.
            CompletableFuture<CompletableFuture<Path>> saving = new CompletableFuture<>();
            downloads.answer = request -> saving.complete(request.saveTo(folder.resolve("slow.bin")));
            browser.executeJavaScript("location = '/slow'");
            Download running = downloads.next(d -> d.receivedBytes() > 0 && d.file().isPresent());
            assertEquals(running.id(), downloads.requests.poll(20, TimeUnit.SECONDS).id());
            running.cancel();
            downloads.next(d -> d.id() == running.id() && d.state() == DownloadState.CANCELLED);
            assertInstanceOf(CefException.class, causeOf(saving.get(20, TimeUnit.SECONDS)));

            // Without a handler nobody is asked: it is cancelled.
            browser.onDownload(null);
            asked.clear();
            LoadException aborted = assertInstanceOf(LoadException.class,
                    causeOf(browser.loadUrl(base + "/file")));
            assertEquals(-3, aborted.errorCode());
            assertEquals("/file null", asked.poll(20, TimeUnit.SECONDS));
            assertTrue(downloads.requests.isEmpty());
        }
        try (var left = Files.list(folder)) {
            assertEquals(List.of(), left.toList());
        }
    }

    @Test
    void aDownloadWithoutAHandlerNeverStartsNorReachesTheUsersDownloads() throws Exception {
        // Where CEF would let Chrome save it: the Downloads folder of the home (the test's own).
        Path home = Path.of(System.getenv("HOME"));
        Path usual = home.resolve("Downloads");
        List<Path> before = entriesOf(usual);
        Site site = new Site(4 * PIECE);
        try (site; Browser browser = site.page(runtime()).open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            LoadException aborted = assertInstanceOf(LoadException.class,
                    causeOf(browser.loadUrl(site.base + "/file")));
            assertEquals(-3, aborted.errorCode());
            assertEquals("/file null", site.asked.poll(20, TimeUnit.SECONDS));
            // A page after it loads: anything the download did came before.
            browser.loadUrl(site.base + "/page").get(20, TimeUnit.SECONDS);
            assertEquals(before, entriesOf(usual));
        } finally {
            for (Path made : entriesOf(usual)) {
                if (!before.contains(made)) {
                    Files.deleteIfExists(made);
                }
            }
        }
    }

    private static List<Path> entriesOf(Path folder) throws IOException {
        if (!Files.isDirectory(folder)) {
            return List.of();
        }
        try (var entries = Files.list(folder)) {
            return entries.sorted().toList();
        }
    }

    @Test
    void aPausedDownloadResumesWhereItStopped() throws Exception {
        Site site = new Site(16 * PIECE + 5);
        Semaphore pieces = site.pieces;
        Downloads downloads = site.downloads;
        CompletableFuture<CompletableFuture<Path>> saving = new CompletableFuture<>();
        downloads.answer = request -> saving.complete(
                request.saveTo(site.folder.resolve("paused.bin")));
        try (site; Browser browser = site.page(runtime()).onDownload(downloads).open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            browser.executeJavaScript("location = '/slow'");
            pieces.release(2);
            Download running = downloads.next(d -> d.receivedBytes() >= PIECE);
            running.pause();
            Download paused = downloads.next(d -> d.state() == DownloadState.PAUSED);
            assertEquals(0, paused.bytesPerSecond());
            assertTrue(paused.receivedBytes() >= PIECE, paused.toString());
            pieces.release(1000);
            paused.resume();
            Path saved = saving.get(20, TimeUnit.SECONDS).get(20, TimeUnit.SECONDS);
            assertArrayEquals(site.content, Files.readAllBytes(saved));
            // The server was asked for the rest only.
            List<String> ranges = List.copyOf(site.asked);
            assertEquals(2, ranges.size(), ranges.toString());
            assertEquals("/slow null", ranges.get(0));
            assertTrue(ranges.get(1).matches("/slow bytes=[1-9]\\d*-"), ranges.toString());
        }
    }

    @Test
    void aDownloadCutOffIsInterruptedAndItsFutureFails() throws Exception {
        Site site = new Site(32 * PIECE);
        Downloads downloads = site.downloads;
        CompletableFuture<CompletableFuture<Path>> saving = new CompletableFuture<>();
        downloads.answer = request -> saving.complete(request.saveTo(site.folder.resolve("cut.bin")));
        try (site; Browser browser = site.page(runtime()).onDownload(downloads).open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            browser.executeJavaScript("location = '/broken'");
            Download interrupted = downloads.next(d -> d.state() == DownloadState.INTERRUPTED);
            assertTrue(interrupted.interruptReason() > 0);
            CefException why = assertInstanceOf(CefException.class,
                    causeOf(saving.get(20, TimeUnit.SECONDS)));
            assertTrue(why.getMessage().contains("interrupted"), why.getMessage());
        }
    }

    @Test
    void aDownloadToAFullDiskFailsAtOnceForWantOfSpaceAndLeavesNothing() throws Exception {
        // More than the disk holds: in pieces, the rest never coming (only a
        // prompt failure ends it), or all of it at once (faster than it is
        // written, and more than the disk holds).
        Site site = new Site(3_000_000);
        Downloads downloads = site.downloads;
        try (site; SmallDisk disk = new SmallDisk();
                Browser browser = site.page(runtime()).onDownload(downloads).open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            List<Path> targets = new java.util.ArrayList<>();
            if (disk.mounted()) {
                targets.add(disk.folder.resolve("big.bin"));
            } else {
                System.err.println("no file system of 2 MiB (not root?): /dev/full alone is full");
            }
            targets.add(Path.of("/dev/full"));  // Takes no byte, and is never removed.
            site.pieces.release(3 * SmallDisk.SIZE / 2 / PIECE);
            for (Path target : targets) {
                for (String path : List.of("/slow", "/file")) {
                    CompletableFuture<CompletableFuture<Path>> saving = new CompletableFuture<>();
                    downloads.answer = request -> saving.complete(request.saveTo(target));
                    browser.executeJavaScript("location = '" + path + "?" + target.getFileName() + "'");
                    Download interrupted = downloads.next(d -> d.state() == DownloadState.INTERRUPTED);
                    String seen = path + " to " + target + ": " + downloads.all;
                    assertEquals(List.of(3, 0L), List.of(interrupted.interruptReason(),
                            interrupted.receivedBytes()), seen);
                    // Received is what the file took, never more than it can hold.
                    long most = target.startsWith(disk.folder) ? SmallDisk.SIZE : 0;
                    assertTrue(downloads.all.stream().filter(d -> d.id() == interrupted.id())
                            .allMatch(d -> d.receivedBytes() <= most), seen);
                    CefException why = assertInstanceOf(CefException.class,
                            causeOf(saving.get(20, TimeUnit.SECONDS)));
                    assertTrue(why.getMessage().contains("not enough room"), why.getMessage());
                    downloads.all.clear();
                }
            }
            if (disk.mounted()) {
                try (var left = Files.list(disk.folder)) {
                    assertEquals(List.of(), left.toList());
                }
            }
            assertTrue(Files.exists(Path.of("/dev/full")) && !Files.isRegularFile(Path.of("/dev/full")));
        }
    }

    @Test
    void aDownloadsTypeIsItsResponsesHoweverItBegins() throws Exception {
        Site site = new Site(PIECE);
        Downloads downloads = site.downloads;
        downloads.answer = DownloadRequest::cancel;
        String link = "{const a = document.createElement('a'); a.href = %s; a.download = '';"
                + " document.body.append(a); a.click(); a.remove();}";
        record Case(String name, String script, String type) {
        }
        List<Case> cases = List.of(
                new Case("a navigation to an attachment", "location = '/file'",
                        "application/octet-stream"),
                new Case("<a download> of a table", link.formatted("'/typed/t.csv?text/csv;charset=utf-8'"),
                        "text/csv"),
                new Case("<a download> of a data: URL", link.formatted("'data:text/csv,a,b'"), "text/csv"),
                new Case("<a download> of a blob", "{const u = URL.createObjectURL(new Blob(['c'],"
                        + " {type: 'application/x-thing'}));" + link.formatted("u")
                        + " URL.revokeObjectURL(u);}", "application/x-thing"));
        try (site; Browser browser = site.page(runtime()).onDownload(downloads).open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            for (Case c : cases) {
                browser.executeJavaScript(c.script());
                DownloadRequest request = downloads.requests.poll(20, TimeUnit.SECONDS);
                assertEquals(c.type(), request == null ? "(none)" : request.mimeType(), c.name());
            }
        }
    }

    @Test
    void aServedFolderDownloadsWithItsResponsesTypeAndLength() throws Exception {
        Path app = Files.createDirectory(saved.resolve("app"));
        Files.writeString(app.resolve("index.html"), "<title>app</title>"
                + "<a id=csv href=table.csv download>csv</a><a id=bin href=data.bin download>bin</a>"
                + "<a id=big href=big.bin download>big</a>");
        Files.writeString(app.resolve("table.csv"), "a,b\n1,2\n");
        Files.write(app.resolve("data.bin"), randomBytes(1000));
        // Beyond what goes to Chromium in one message: its body streams.
        int big = 4 * 1024 * 1024;
        Files.write(app.resolve("big.bin"), randomBytes(big));
        Downloads downloads = new Downloads();
        downloads.answer = DownloadRequest::cancel;
        record Case(String name, java.util.function.Consumer<Browser> start, String type, long total) {
        }
        java.util.function.Function<String, java.util.function.Consumer<Browser>> click = id ->
                browser -> browser.executeJavaScript("document.getElementById('" + id + "').click()");
        try (Browser browser = runtime().newBrowser("about:blank").view(new SizedView(200, 100))
                .onDownload(downloads).open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            browser.serveFolder("https://app.local", app);
            browser.loadUrl("https://app.local/").get(20, TimeUnit.SECONDS);
            for (Case c : List.of(new Case("csv", click.apply("csv"), "text/csv", 8),
                    new Case("bin", click.apply("bin"), "application/octet-stream", 1000),
                    new Case("big", click.apply("big"), "application/octet-stream", big),
                    new Case("big, gone to", b -> b.executeJavaScript("location = 'big.bin'"),
                            "application/octet-stream", big),
                    new Case("big, loaded", b -> b.loadUrl("https://app.local/big.bin"),
                            "application/octet-stream", big))) {
                c.start().accept(browser);
                DownloadRequest request = downloads.requests.poll(20, TimeUnit.SECONDS);
                assertEquals(List.of(c.type(), c.total()), request == null ? List.of()
                        : List.of(request.mimeType(), request.totalBytes()), c.name());
                Download cancelled = downloads.next(d -> d.id() == request.id()
                        && d.state() == DownloadState.CANCELLED);
                assertEquals(c.total(), cancelled.totalBytes(), c.name());
            }
        }
    }

    @Test
    void aDownloadAskedOfTheUserGoesThroughTheSaveDialog() throws Exception {
        Site site = new Site(3 * PIECE);
        Path folder = site.folder;
        Downloads downloads = site.downloads;
        BlockingQueue<CompletableFuture<Path>> saving = new LinkedBlockingQueue<>();
        downloads.answer = request -> saving.add(request.askUser(folder.resolve(request.suggestedName())));
        BlockingQueue<FileDialog> dialogs = new LinkedBlockingQueue<>();
        try (site; Browser browser = site.page(runtime()).onDownload(downloads)
                .onFileDialog(dialogs::add).open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            browser.executeJavaScript("location = '/file'");
            FileDialog dialog = dialogs.poll(20, TimeUnit.SECONDS);
            assertEquals(FileDialog.Mode.SAVE, dialog.mode());
            assertEquals(folder.resolve("data.bin"), dialog.defaultPath().get());
            assertEquals(List.of(new FileDialog.AcceptedType(".bin", List.of(".bin"), "")),
                    dialog.acceptedTypes());
            dialog.select(folder.resolve("chosen.bin"));
            assertArrayEquals(site.content, Files.readAllBytes(saving.poll(20, TimeUnit.SECONDS)
                    .get(20, TimeUnit.SECONDS)));

            // The dialog cancelled, the download is too.
            browser.executeJavaScript("location = '/file?again'");
            dialogs.poll(20, TimeUnit.SECONDS).cancel();
            assertInstanceOf(CefException.class, causeOf(saving.poll(20, TimeUnit.SECONDS)));

            // Without a file dialog handler the library cancels the dialog
            // (CEF would open its own, owned by no window), and so the download.
            browser.onFileDialog(null);
            browser.executeJavaScript("location = '/file?third'");
            assertInstanceOf(CefException.class, causeOf(saving.poll(20, TimeUnit.SECONDS)));
            assertTrue(dialogs.isEmpty());
        }
        try (var left = Files.list(folder)) {
            assertEquals(List.of(folder.resolve("chosen.bin")), left.toList());
        }
    }
}
