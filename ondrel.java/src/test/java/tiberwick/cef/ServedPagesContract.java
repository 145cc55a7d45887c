package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Set;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * A program's own pages served from a folder, and the new windows its
 * pages ask for, whichever way the runtime runs.
 */
abstract class ServedPagesContract extends CookiesContract {

    private static final String APP = "https://app.local";

    @TempDir
    Path scratch;

    /** The app's folder, with a file and a folder beside it that links inside lead to. */
    private Path app() throws Exception {
        Path app = Files.createDirectories(scratch.resolve("app"));
        Files.writeString(app.resolve("index.html"), "<title>app</title>"
                + "<script>window.greeting = hello('page');</script>");
        Files.writeString(app.resolve("style.css"), "body { margin: 0 }");
        Files.writeString(app.resolve("data.json"), "{\"n\": 1}");
        Files.createDirectories(app.resolve("sub"));
        Files.writeString(app.resolve("sub/index.html"), "<title>sub</title>");
        byte[] blob = new byte[100_000];
        for (int i = 0; i < blob.length; i++) {
            blob[i] = (byte) (i % 251);
        }
        Files.write(app.resolve("blob.bin"), blob);
        // Larger than one message to Chromium: it streams.
        byte[] big = new byte[2_500_000];
        for (int i = 0; i < big.length; i++) {
            big[i] = (byte) (i % 249);
        }
        Files.write(app.resolve("big.bin"), big);
        Files.writeString(scratch.resolve("secret.txt"), "outside");
        Files.createDirectories(scratch.resolve("private"));
        Files.writeString(scratch.resolve("private/key.txt"), "outside");
        Files.createSymbolicLink(app.resolve("out.txt"), scratch.resolve("secret.txt"));
        Files.createSymbolicLink(app.resolve("outdir"), scratch.resolve("private"));
        Files.createSymbolicLink(app.resolve("in.css"), app.resolve("style.css"));
        // A FIFO would hold any reader up: it is no file to serve.
        Process fifo = new ProcessBuilder("mkfifo", app.resolve("fifo").toString()).start();
        assertEquals(0, fifo.waitFor());
        return app;
    }

    private Browser open(String url) throws Exception {
        Browser browser = runtime().newBrowser(url).view(new SizedView(300, 200))
                .frames((pixels, width, height) -> { }).open();
        browser.firstLoad().get(20, TimeUnit.SECONDS);
        return browser;
    }

    private static String await(java.util.concurrent.CompletableFuture<String> future)
            throws Exception {
        return future.get(20, TimeUnit.SECONDS);
    }

    /** What fetching {@code path} with {@code init} gives: status, type, and the body's text. */
    private static String fetched(Browser browser, String path, String init) throws Exception {
        return await(browser.evaluate("fetch(" + quoted(path) + ", " + init + ").then(async r => "
                + "r.status + ' ' + r.headers.get('content-type') + ' ' + (await r.text()))"));
    }

    private static String quoted(String text) {
        return "\"" + text.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
    }

    @Test
    void aFolderIsServedUnderTheProgramsOriginAndItsPageCallsJava() throws Exception {
        Path app = app();
        try (Browser browser = open("about:blank")) {
            browser.serveFolder(APP, app);
            browser.expose("hello", Set.of(APP),
                    PageFunction.answering(call -> "\"hello " + call.origin() + "\""));
            LoadResult loaded = browser.loadUrl(APP + "/").get(20, TimeUnit.SECONDS);
            assertEquals(200, loaded.httpStatusCode());
            assertEquals("\"app\"", await(browser.evaluate("document.title")));
            assertEquals("\"hello " + APP + "\"", await(browser.evaluate("window.greeting")));

            record Case(String path, String expected) {
            }
            for (Case c : List.of(
                    new Case("/style.css", "\"200 text/css; charset=utf-8 body { margin: 0 }\""),
                    new Case("/data.json?x=1#y", "\"200 application/json; charset=utf-8 {\\\"n\\\": 1}\""),
                    new Case("/sub/", "\"200 text/html; charset=utf-8 <title>sub</title>\""),
                    new Case("/in.css", "\"200 text/css; charset=utf-8 body { margin: 0 }\""),
                    new Case("/missing.js", "\"404 text/plain; charset=utf-8 not found\\n\""),
                    new Case("/sub", "\"404 text/plain; charset=utf-8 not found\\n\""),
                    // Every way out of the folder is a 404, never the file.
                    new Case("/out.txt", "\"404 text/plain; charset=utf-8 not found\\n\""),
                    new Case("/outdir/key.txt", "\"404 text/plain; charset=utf-8 not found\\n\""),
                    new Case("/sub%2f..%2f..%2fsecret.txt", "\"404 text/plain; charset=utf-8 not found\\n\""),
                    new Case("/%2e%2e%2fsecret.txt", "\"404 text/plain; charset=utf-8 not found\\n\""),
                    new Case("/..%5csecret.txt", "\"404 text/plain; charset=utf-8 not found\\n\""),
                    new Case("/style.css%00.js", "\"404 text/plain; charset=utf-8 not found\\n\""),
                    new Case("/fifo", "\"404 text/plain; charset=utf-8 not found\\n\""),
                    new Case("/style.css", "\"200 text/css; charset=utf-8 body { margin: 0 }\""))) {
                assertEquals(c.expected(), fetched(browser, c.path(), "{}"), c.path());
            }
            assertEquals("\"405 text/plain; charset=utf-8 method not allowed\\n\"",
                    fetched(browser, "/data.json", "{method: 'POST', body: 'x'}"));

            // Ranges, as media ask for them: the bytes asked for, and only those.
            String range = "r => r.arrayBuffer().then(b => [r.status, r.headers.get('content-range'),"
                    + " b.byteLength, new Uint8Array(b)[0]].join())";
            assertEquals("\"206,bytes 1000-1099/100000,100,247\"", await(browser.evaluate(
                    "fetch('/blob.bin', {headers: {Range: 'bytes=1000-1099'}}).then(" + range + ")")));
            assertEquals("\"206,bytes 99990-99999/100000,10,92\"", await(browser.evaluate(
                    "fetch('/blob.bin', {headers: {Range: 'bytes=99990-'}}).then(" + range + ")")));
            assertEquals("\"200,,100000,0\"", await(browser.evaluate(
                    "fetch('/blob.bin').then(" + range + ")")));
            assertEquals("\"2500000 " + (2_499_999 % 249) + " " + (1_234_567 % 249) + "\"",
                    await(browser.evaluate("fetch('/big.bin').then(r => r.arrayBuffer()).then(b => {"
                    + " const a = new Uint8Array(b); return a.length + ' ' + a[a.length - 1] + ' '"
                    + " + a[1234567]; })")));

            // The length, and no body.
            assertEquals("\"200 2500000 0\"", await(browser.evaluate("fetch('/big.bin', {method:"
                    + " 'HEAD'}).then(async r => r.status + ' ' + r.headers.get('content-length')"
                    + " + ' ' + (await r.arrayBuffer()).byteLength)")));

            // Another origin reads none of it, small or large, as from any server.
            Path other = Files.createDirectories(scratch.resolve("other"));
            Files.writeString(other.resolve("x.html"), "<title>other</title>");
            browser.serveFolder("https://other.local", other);
            browser.loadUrl("https://other.local/x.html").get(20, TimeUnit.SECONDS);
            for (String file : List.of("/style.css", "/big.bin")) {
                assertEquals("\"TypeError\"", await(browser.evaluate("fetch('" + APP + file
                        + "').then(r => r.arrayBuffer()).then(() => 'read', e => e.name)")), file);
            }

            // Stopped: the origin goes to the network, which does not know it.
            browser.stopServing(APP);
            LoadResult gone = browser.loadUrl(APP + "/style.css")
                    .handle((result, failure) -> result).get(20, TimeUnit.SECONDS);
            assertTrue(gone == null || gone.httpStatusCode() != 200, "served after it stopped");
        }
    }

    @Test
    void aServedPageReachesTheLoopbackAddressAndSeesChromesUserAgent() throws Exception {
        // What each request of the page told the server: its path, then its
        // User-Agent and Sec-CH-UA headers.
        BlockingQueue<List<String>> asked = new LinkedBlockingQueue<>();
        com.sun.net.httpserver.HttpServer server = com.sun.net.httpserver.HttpServer.create(
                new java.net.InetSocketAddress(java.net.InetAddress.getLoopbackAddress(), 0), 0);
        server.createContext("/", exchange -> {
            com.sun.net.httpserver.Headers headers = exchange.getRequestHeaders();
            asked.add(List.of(exchange.getRequestURI().getPath(),
                    String.valueOf(headers.getFirst("User-Agent")),
                    String.valueOf(headers.getFirst("Sec-CH-UA"))));
            String path = exchange.getRequestURI().getPath();
            byte[] body = (path.endsWith(".svg")
                    ? "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>"
                    : "from the loopback address").getBytes();
            exchange.getResponseHeaders().add("Access-Control-Allow-Origin", "*");
            exchange.getResponseHeaders().add("Content-Type",
                    path.endsWith(".svg") ? "image/svg+xml" : "text/html");
            exchange.sendResponseHeaders(200, body.length);
            exchange.getResponseBody().write(body);
            exchange.close();
        });
        server.start();
        String local = "http://127.0.0.1:" + server.getAddress().getPort();
        try (Browser browser = open("about:blank")) {
            browser.serveFolder(APP, app());
            browser.loadUrl(APP + "/sub/index.html").get(20, TimeUnit.SECONDS);
            // Chromium 134 lets a public page reach loopback and private
            // addresses; later ones ask a permission that no one answers.
            assertEquals("\"from the loopback address\"", await(browser.evaluate(
                    "fetch('" + local + "/fetched').then(r => r.text(), e => String(e))")));
            assertEquals("\"loaded\"", await(browser.evaluate("new Promise(r => {"
                    + " const i = new Image(); i.onload = () => r('loaded');"
                    + " i.onerror = () => r('refused'); i.src = '" + local + "/image.svg'; })")));
            assertEquals("\"framed\"", await(browser.evaluate("new Promise(r => {"
                    + " const f = document.createElement('iframe'); f.onload = () => r('framed');"
                    + " f.src = '" + local + "/framed.html'; document.body.append(f); })")));
            List<String> paths = new java.util.ArrayList<>();
            List<List<String>> requests = new java.util.ArrayList<>();
            for (int i = 0; i < 3; i++) {
                List<String> request = asked.poll(20, TimeUnit.SECONDS);
                requests.add(request);
                paths.add(request.get(0));
            }
            assertEquals(List.of("/fetched", "/image.svg", "/framed.html"), paths);

            // Chrome's own user agent and brands, as CEF's, not headless Chromium's.
            String userAgent = await(browser.evaluate("navigator.userAgent"));
            assertTrue(userAgent.matches("\"Mozilla/5\\.0 \\(X11; Linux x86_64\\) AppleWebKit/537\\.36"
                    + " \\(KHTML, like Gecko\\) Chrome/[0-9]+\\.0\\.0\\.0 Safari/537\\.36\""),
                    userAgent);
            String brands = await(browser.evaluate(
                    "navigator.userAgentData.brands.map(b => b.brand).join()"));
            assertTrue(brands.contains("Chromium") && !brands.contains("Headless"), brands);
            String fullVersions = await(browser.evaluate("navigator.userAgentData"
                    + ".getHighEntropyValues(['fullVersionList']).then(v => JSON.stringify(v))"));
            assertTrue(!fullVersions.contains("Headless"), fullVersions);
            for (List<String> request : requests) {
                assertEquals(userAgent, "\"" + request.get(1) + "\"", request.get(0));
                assertTrue(request.get(2).contains("Chromium")
                        && !request.get(2).contains("Headless"), request.toString());
            }
        } finally {
            server.stop(0);
        }
    }

    @Test
    void theFirstPageHasWhatTheBuilderGaveIt() throws Exception {
        Path app = app();
        try (Browser browser = runtime().newBrowser(APP + "/").view(new SizedView(300, 200))
                .serveFolder(APP, app)
                .expose("hello", Set.of(APP), PageFunction.answering(call -> "\"first\""))
                .open()) {
            assertEquals(200, browser.firstLoad().get(20, TimeUnit.SECONDS).httpStatusCode());
            assertEquals("\"first\"", await(browser.evaluate("window.greeting")));
        }
        IllegalArgumentException refused = assertThrows(IllegalArgumentException.class,
                () -> runtime().newBrowser(APP + "/").view(new SizedView(300, 200))
                        .serveFolder("https://App.local", app).open());
        assertTrue(refused.getMessage().startsWith("origin must be"), refused.getMessage());
    }

    @Test
    void badOriginsAndFoldersAreRefusedClearly() throws Exception {
        Path app = app();
        try (Browser browser = open("about:blank")) {
            record Case(String origin, Path folder, String message) {
            }
            for (Case c : List.of(
                    new Case("https://App.local", app, "origin must be http(s)://host[:port] in lower case"),
                    new Case("file://x", app, "origin must be http(s)://host[:port] in lower case"),
                    new Case("https://app.local/", app, "origin must be http(s)://host[:port] in lower case"),
                    new Case("https://app.local:443", app, "origin must be http(s)://host[:port] in lower case"),
                    new Case("https://a|b", app, "origin must be http(s)://host[:port] in lower case"),
                    new Case(APP, app.resolve("index.html"), "folder must be the absolute path of a folder"),
                    new Case(APP, app.resolve("none"), "folder must be the absolute path of a folder"),
                    new Case(APP, Path.of("/"), "folder must not be the file system's root"))) {
                IllegalArgumentException refused = assertThrows(IllegalArgumentException.class,
                        () -> browser.serveFolder(c.origin(), c.folder()), c.origin());
                assertTrue(refused.getMessage().startsWith(c.message()), refused.getMessage());
            }
        }
    }

    @Test
    void newWindowsAskTheProgramWhichDecides() throws Exception {
        Path app = app();
        Files.writeString(app.resolve("links.html"), "<title>links</title>"
                + "<a id=blank href=/sub/ target=_blank style='position:fixed;left:0;top:0;"
                + "width:100px;height:50px;display:block'>blank</a>"
                + "<a id=plain href=/style.css style='position:fixed;left:0;top:100px;"
                + "width:100px;height:50px;display:block'>plain</a>");
        BlockingQueue<NewWindowRequest> asked = new LinkedBlockingQueue<>();
        try (Browser browser = open("about:blank")) {
            browser.serveFolder(APP, app);
            browser.onNewWindow(request -> {
                asked.add(request);
                return NewWindowHandler.Decision.IGNORE;
            });
            browser.loadUrl(APP + "/links.html").get(20, TimeUnit.SECONDS);

            record Case(MouseButton button, int y, int modifiers, String url,
                    NewWindowRequest.Disposition disposition) {
            }
            for (Case c : List.of(
                    new Case(MouseButton.LEFT, 10, 0, APP + "/sub/",
                            NewWindowRequest.Disposition.FOREGROUND_TAB),
                    new Case(MouseButton.MIDDLE, 110, 0, APP + "/style.css",
                            NewWindowRequest.Disposition.BACKGROUND_TAB),
                    new Case(MouseButton.LEFT, 110, Modifiers.CONTROL, APP + "/style.css",
                            NewWindowRequest.Disposition.BACKGROUND_TAB))) {
                click(browser, c.button(), 10, c.y(), c.modifiers());
                NewWindowRequest request = asked.poll(20, TimeUnit.SECONDS);
                assertEquals(new NewWindowRequest(c.url(), c.disposition(), true), request,
                        c.toString());
            }
            browser.executeJavaScript("window.open('/data.json')");
            NewWindowRequest opened = asked.poll(20, TimeUnit.SECONDS);
            // Still within the clicks' activation: Chromium counts it as the user's.
            assertEquals(APP + "/data.json", opened.url());
            // Ignored: the page stayed where it was.
            assertEquals("\"links\"", await(browser.evaluate("document.title")));

            // Decided to stay: the page loads here.
            browser.onNewWindow(request -> NewWindowHandler.Decision.SAME_BROWSER);
            browser.executeJavaScript("window.open('/sub/')");
            awaitTitle(browser, "sub");
        }
    }

    @Test
    void theProgramAnswersBlocksOrPassesEachRequest() throws Exception {
        com.sun.net.httpserver.HttpServer server = com.sun.net.httpserver.HttpServer.create(
                new java.net.InetSocketAddress(java.net.InetAddress.getLoopbackAddress(), 0), 0);
        server.createContext("/", exchange -> {
            byte[] body = ("network " + exchange.getRequestURI().getPath()).getBytes();
            exchange.sendResponseHeaders(200, body.length);
            exchange.getResponseBody().write(body);
            exchange.close();
        });
        server.start();
        String net = "http://127.0.0.1:" + server.getAddress().getPort();
        BlockingQueue<ResourceRequest> seen = new LinkedBlockingQueue<>();
        java.util.concurrent.CompletableFuture<ResourceResponse> late =
                new java.util.concurrent.CompletableFuture<>();
        // Several times what the browser holds of a body: the stream waits to be wanted.
        int streamed = 24_000_000;
        java.util.concurrent.CompletableFuture<String> pageHasFirst =
                new java.util.concurrent.CompletableFuture<>();
        try (Browser browser = open("about:blank")) {
            browser.onRequest(request -> {
                seen.add(request);
                String path = java.net.URI.create(request.url()).getPath();
                return switch (path) {
                    case "/made.html" -> java.util.concurrent.CompletableFuture.completedFuture(
                            ResourceResponse.of(200, "text/html", "<title>made</title>".getBytes()));
                    case "/answer.json" -> java.util.concurrent.CompletableFuture.completedFuture(
                            ResourceResponse.of(201, "application/json", "{\"a\":1}".getBytes())
                                    .withHeader("X-Made", "by java"));
                    case "/late.txt" -> late;
                    case "/go" -> java.util.concurrent.CompletableFuture.completedFuture(
                            ResourceResponse.of(302, "text/plain", "moving".getBytes())
                                    .withHeader("Location", "/made.html"));
                    case "/stream.bin" -> java.util.concurrent.CompletableFuture.completedFuture(
                            ResourceResponse.of(200, "application/octet-stream",
                                    new java.io.InputStream() {
                                        private int left = streamed;

                                        @Override
                                        public int read() {
                                            return left-- > 0 ? left % 7 : -1;
                                        }

                                        @Override
                                        public int read(byte[] buffer, int offset, int length) {
                                            if (left <= 0) {
                                                return -1;
                                            }
                                            int count = Math.min(length, left);
                                            for (int i = 0; i < count; i++) {
                                                buffer[offset + i] = (byte) (--left % 7);
                                            }
                                            return count;
                                        }
                                    }));
                    case "/live" -> java.util.concurrent.CompletableFuture.completedFuture(
                            ResourceResponse.of(200, "text/plain", new java.io.InputStream() {
                                private int step;

                                @Override
                                public int read() {
                                    throw new UnsupportedOperationException();
                                }

                                @Override
                                public int read(byte[] buffer, int offset, int length)
                                        throws java.io.IOException {
                                    byte[] piece;
                                    switch (step++) {
                                        case 0 -> piece = "first ".getBytes();
                                        case 1 -> {
                                            // Only once the page has the first piece.
                                            try {
                                                pageHasFirst.get(20, TimeUnit.SECONDS);
                                            } catch (Exception e) {
                                                throw new java.io.IOException(e);
                                            }
                                            piece = "second".getBytes();
                                        }
                                        default -> {
                                            return -1;
                                        }
                                    }
                                    System.arraycopy(piece, 0, buffer, offset, piece.length);
                                    return piece.length;
                                }
                            }));
                    case "/blocked" -> java.util.concurrent.CompletableFuture.completedFuture(
                            ResourceResponse.block());
                    case "/fails" -> throw new IllegalStateException("no way");
                    default -> java.util.concurrent.CompletableFuture.completedFuture(
                            ResourceResponse.network());
                };
            });
            assertEquals(200, browser.loadUrl(net + "/made.html").get(20, TimeUnit.SECONDS)
                    .httpStatusCode());
            assertEquals("\"made\"", await(browser.evaluate("document.title")));
            ResourceRequest document = seen.poll(20, TimeUnit.SECONDS);
            assertEquals("GET", document.method());
            assertEquals(net + "/made.html", document.url());

            assertEquals("\"201 by java {\\\"a\\\":1}\"", await(browser.evaluate(
                    "fetch('/answer.json', {headers: {'X-Asked': 'yes'}}).then(async r => "
                    + "r.status + ' ' + r.headers.get('x-made') + ' ' + await r.text())")));
            ResourceRequest asked = seen.poll(20, TimeUnit.SECONDS);
            assertEquals("yes", asked.header("x-asked"));
            // CEF keeps the referrer out of a request's headers.
            assertEquals(null, asked.header("referer"), asked.headers().toString());
            // A redirect is followed at once, relative to where the page asked.
            assertEquals("\"true " + net + "/made.html <title>made</title>\"",
                    await(browser.evaluate("fetch('/go').then(async r => r.redirected + ' '"
                    + " + r.url + ' ' + await r.text())")));
            assertEquals("\"network /net.txt\"",
                    await(browser.evaluate("fetch('/net.txt').then(r => r.text())")));
            for (String refused : List.of("/blocked", "/fails")) {
                assertEquals("\"TypeError\"", await(browser.evaluate("fetch('" + refused
                        + "').then(() => 'loaded', e => e.name)")), refused);
            }
            // Answered later, from another thread, while the page waits.
            java.util.concurrent.CompletableFuture<String> waiting =
                    browser.evaluate("fetch('/late.txt').then(r => r.text())");
            new Thread(() -> late.complete(ResourceResponse.of(200, "text/plain",
                    "late".getBytes()))).start();
            assertEquals("\"late\"", await(waiting));
            // A body larger than any piece, read from a stream as the page loads it.
            long sum = 0;
            for (int left = streamed - 1; left >= 0; left--) {
                sum += left % 7;
            }
            assertEquals("\"" + streamed + " " + sum + "\"", await(browser.evaluate(
                    "fetch('/stream.bin').then(r => r.arrayBuffer()).then(b => b.byteLength + ' '"
                    + " + new Uint8Array(b).reduce((s, v) => s + v, 0))")));

            // A live body: the page reads its first piece before the rest exists.
            browser.expose("gotFirst", Set.of(net), PageFunction.answering(call -> {
                pageHasFirst.complete(call.arguments());
                return "null";
            }));
            assertEquals("\"first second\"", await(browser.evaluate("(async () => {"
                    + " const reader = (await fetch('/live')).body.getReader();"
                    + " const decoder = new TextDecoder(); let text = '';"
                    + " let chunk = await reader.read(); text += decoder.decode(chunk.value);"
                    + " await gotFirst(text);"
                    + " while (!(chunk = await reader.read()).done) text += decoder.decode(chunk.value);"
                    + " return text; })()")));
            assertEquals("[\"first \"]", pageHasFirst.get());

            browser.onRequest(null);
            browser.loadUrl(net + "/made.html").get(20, TimeUnit.SECONDS);
            assertEquals("\"network /made.html\"",
                    await(browser.evaluate("document.body.textContent")));
        } finally {
            server.stop(0);
        }
    }

    @Test
    void classPathResourcesAreServedFromFoldersAndJars() throws Exception {
        Path classes = Files.createDirectories(scratch.resolve("classes/web/sub"));
        Files.writeString(scratch.resolve("classes/web/index.html"), "<title>resources</title>");
        Files.writeString(scratch.resolve("classes/web/app.css"), "p {}");
        Files.writeString(scratch.resolve("classes/secret.txt"), "outside");
        Files.createSymbolicLink(scratch.resolve("classes/web/out.txt"),
                scratch.resolve("classes/secret.txt"));
        Files.createSymbolicLink(scratch.resolve("classes/web/in.css"),
                scratch.resolve("classes/web/app.css"));
        Path jar = scratch.resolve("more.jar");
        try (java.util.jar.JarOutputStream out =
                new java.util.jar.JarOutputStream(Files.newOutputStream(jar))) {
            out.putNextEntry(new java.util.jar.JarEntry("web/lib/"));
            out.putNextEntry(new java.util.jar.JarEntry("web/lib/blob.bin"));
            byte[] blob = new byte[50_000];
            for (int i = 0; i < blob.length; i++) {
                blob[i] = (byte) (i % 253);
            }
            out.write(blob);
        }
        try (java.net.URLClassLoader loader = new java.net.URLClassLoader(new java.net.URL[] {
                scratch.resolve("classes").toUri().toURL(), jar.toUri().toURL()}, null);
                Browser browser = open("about:blank")) {
            browser.serveResources(APP, loader, "web/");
            assertEquals(200, browser.loadUrl(APP + "/").get(20, TimeUnit.SECONDS).httpStatusCode());
            assertEquals("\"resources\"", await(browser.evaluate("document.title")));
            record Case(String path, String expected) {
            }
            for (Case c : List.of(
                    new Case("/app.css", "\"200 text/css; charset=utf-8 p {}\""),
                    new Case("/missing.css", "\"404 text/plain; charset=utf-8 not found\\n\""),
                    new Case("/sub/", "\"404 text/plain; charset=utf-8 not found\\n\""),
                    new Case("/sub", "\"404 text/plain; charset=utf-8 not found\\n\""),
                    new Case("/lib", "\"404 text/plain; charset=utf-8 not found\\n\""),
                    new Case("/lib/", "\"404 text/plain; charset=utf-8 not found\\n\""),
                    new Case("/..%2fsecret.txt", "\"404 text/plain; charset=utf-8 not found\\n\""),
                    new Case("/%2e%2e%2fsecret.txt", "\"404 text/plain; charset=utf-8 not found\\n\""),
                    new Case("/out.txt", "\"404 text/plain; charset=utf-8 not found\\n\""),
                    new Case("/in.css", "\"200 text/css; charset=utf-8 p {}\""))) {
                assertEquals(c.expected(), fetched(browser, c.path(), "{}"), c.path());
            }
            String range = "r => r.arrayBuffer().then(b => [r.status, r.headers.get('content-range'),"
                    + " b.byteLength, new Uint8Array(b)[0]].join())";
            assertEquals("\"206,bytes 300-309/50000,10,47\"", await(browser.evaluate(
                    "fetch('/lib/blob.bin', {headers: {Range: 'bytes=300-309'}}).then(" + range + ")")));
            assertEquals("\"200,,50000,0\"", await(browser.evaluate(
                    "fetch('/lib/blob.bin').then(" + range + ")")));
            IllegalArgumentException refused = assertThrows(IllegalArgumentException.class,
                    () -> browser.serveResources(APP, loader, "/web"));
            assertTrue(refused.getMessage().startsWith("root must be empty or a relative path"));
        }
    }

    private static void click(Browser browser, MouseButton button, int x, int y, int modifiers) {
        browser.mouseMove(x, y, false, modifiers);
        browser.mouseButton(button, x, y, false, 1, modifiers | button.flag());
        browser.mouseButton(button, x, y, true, 1, modifiers);
    }

    /** Asks until the page's title is {@code title}: a document going away fails a question. */
    private static void awaitTitle(Browser browser, String title) throws Exception {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(20);
        while (true) {
            try {
                if (await(browser.evaluate("document.title")).equals(quoted(title))) {
                    return;
                }
            } catch (java.util.concurrent.ExecutionException e) {
                // The document changed while it was asked.
            }
            assertTrue(System.nanoTime() < deadline, "never showed " + title);
        }
    }
}
