package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.sun.net.httpserver.HttpExchange;
import com.sun.net.httpserver.HttpServer;
import java.io.IOException;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.nio.charset.StandardCharsets;
import java.util.Base64;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.TimeUnit;
import java.util.stream.IntStream;
import org.junit.jupiter.api.Test;

/** A server that asks for credentials, answered by the program or not, whichever way the runtime runs. */
abstract class AuthContract {
    abstract CefRuntime runtime();

    /** A server whose "/secret" wants "reader:s3cret|pw" by Basic authentication. */
    static HttpServer guardedServer() throws IOException {
        HttpServer server = HttpServer.create(
                new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 0);
        String expected = "Basic " + Base64.getEncoder().encodeToString(
                "reader:s3cret|pw".getBytes(StandardCharsets.UTF_8));
        server.createContext("/secret", exchange -> {
            boolean allowed = expected.equals(exchange.getRequestHeaders().getFirst("Authorization"));
            if (!allowed) {
                exchange.getResponseHeaders().set("WWW-Authenticate", "Basic realm=\"ondrel test\"");
            }
            send(exchange, allowed ? 200 : 401, allowed ? "welcome" : "who are you");
        });
        server.start();
        return server;
    }

    static void send(HttpExchange exchange, int status, String text) throws IOException {
        byte[] body = ("<!doctype html><body>" + text).getBytes(StandardCharsets.UTF_8);
        exchange.getResponseHeaders().set("Content-Type", "text/html; charset=utf-8");
        exchange.sendResponseHeaders(status, body.length);
        exchange.getResponseBody().write(body);
        exchange.close();
    }

    @Test
    void aServersRequestForCredentialsIsAnsweredOrCancelled() throws Exception {
        record Case(String name, AuthHandler handler, int status, String body) {
        }
        CompletableFuture<AuthRequest> asked = new CompletableFuture<>();
        int answeredPort = 0;
        String answeredUrl = null;
        for (Case c : List.of(
                    new Case("answered", request -> {
                        asked.complete(request);
                        // Later, from another thread.
                        new Thread(() -> request.continueWith("reader", "s3cret|pw")).start();
                    }, 200, "welcome"),
                    new Case("cancelled", AuthRequest::cancel, 401, "who are you"),
                    new Case("failing handler", request -> {
                        throw new IllegalStateException("no answer here");
                    }, 401, "who are you"),
                    new Case("no handler", null, 401, "who are you"))) {
            // A server of its own each time: Chromium remembers credentials per origin.
            HttpServer server = guardedServer();
            answeredPort = answeredPort == 0 ? server.getAddress().getPort() : answeredPort;
            String secret = "http://127.0.0.1:" + server.getAddress().getPort() + "/secret?page=2";
            answeredUrl = answeredUrl == null ? secret : answeredUrl;
            try (Browser browser = runtime().newBrowser("about:blank")
                    .view(new SizedView(100, 100)).open()) {
                browser.firstLoad().get(20, TimeUnit.SECONDS);
                browser.onAuthRequest(c.handler());
                assertEquals(c.status(), browser.loadUrl(secret).get(20, TimeUnit.SECONDS)
                        .httpStatusCode(), c.name());
                assertEquals("\"" + c.body() + "\"", browser.evaluate("document.body.innerText")
                        .get(20, TimeUnit.SECONDS), c.name());
            } finally {
                server.stop(0);
            }
        }
        AuthRequest request = asked.get(1, TimeUnit.SECONDS);
        // The URL is the whole one of the request asked, as CEF gives it.
        assertEquals(List.of(false, "127.0.0.1", answeredPort, "basic", "ondrel test", answeredUrl),
                List.of(request.isProxy(), request.host(), request.port(), request.scheme(),
                        request.realm(), request.originUrl()));
        assertEquals("AuthRequest[server 127.0.0.1:" + answeredPort
                + ", basic, realm \"ondrel test\"]", request.toString());
    }

    @Test
    void refusedCredentialsAreAskedForAgainAsRetries() throws Exception {
        record Case(String name, int rightAt, int cancelAt) {
        }
        for (Case c : List.of(new Case("right at the third try", 3, 0),
                new Case("given up after two", 0, 3),
                // Until Chromium gives up.
                new Case("never right", 0, 0))) {
            HttpServer server = guardedServer();
            String secret = "http://127.0.0.1:" + server.getAddress().getPort() + "/secret";
            List<AuthRequest> asked = new CopyOnWriteArrayList<>();
            try (Browser browser = runtime().newBrowser("about:blank")
                    .view(new SizedView(100, 100)).onAuthRequest(request -> {
                        asked.add(request);
                        if (request.attempt() == c.cancelAt()) {
                            request.cancel();
                        } else {
                            request.continueWith("reader",
                                    request.attempt() == c.rightAt() ? "s3cret|pw" : "wrong");
                        }
                    }).open()) {
                browser.firstLoad().get(20, TimeUnit.SECONDS);
                CompletableFuture<LoadResult> load = browser.loadUrl(secret);
                if (c.rightAt() > 0 || c.cancelAt() > 0) {
                    assertEquals(c.rightAt() > 0 ? 200 : 401,
                            load.get(20, TimeUnit.SECONDS).httpStatusCode(), c.name());
                } else {
                    ExecutionException failed = assertThrows(ExecutionException.class,
                            () -> load.get(20, TimeUnit.SECONDS));
                    LoadException why = (LoadException) failed.getCause();
                    assertEquals(List.of(-375, "ERR_TOO_MANY_RETRIES"),
                            List.of(why.errorCode(), why.errorText()));
                    assertTrue(asked.size() > 2, asked.toString());
                }
            } finally {
                server.stop(0);
            }
            int tries = c.rightAt() > 0 ? c.rightAt() : c.cancelAt() > 0 ? c.cancelAt() : asked.size();
            assertEquals(IntStream.rangeClosed(1, tries).boxed().toList(),
                    asked.stream().map(AuthRequest::attempt).toList(), c.name());
            assertEquals(List.of(false, true), List.of(asked.get(0).isRetry(), asked.get(1).isRetry()));
            assertTrue(asked.get(1).toString().endsWith(", realm \"ondrel test\", attempt 2]"),
                    asked.get(1).toString());
        }
    }

    @Test
    void aRequestForCredentialsThatNoLongerWaitsRefusesItsAnswer() throws Exception {
        HttpServer server = guardedServer();
        server.createContext("/page", exchange -> send(exchange, 200, "<title>page</title>"));
        String base = "http://127.0.0.1:" + server.getAddress().getPort();
        try (Browser browser = runtime().newBrowser("about:blank")
                .view(new SizedView(100, 100)).open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            // Its handler taken away: cancelled, as without one.
            CompletableFuture<AuthRequest> kept = new CompletableFuture<>();
            browser.onAuthRequest(kept::complete);
            CompletableFuture<LoadResult> load = browser.loadUrl(base + "/secret");
            AuthRequest request = kept.get(20, TimeUnit.SECONDS);
            browser.onAuthRequest(null);
            assertEquals(401, load.get(20, TimeUnit.SECONDS).httpStatusCode());
            assertThrows(IllegalStateException.class,
                    () -> request.continueWith("reader", "s3cret|pw"));
            assertFalse(request.dismissed());

            // Its page replaced by another: taken away.
            browser.loadUrl(base + "/page").get(20, TimeUnit.SECONDS);
            CompletableFuture<AuthRequest> fetched = new CompletableFuture<>();
            browser.onAuthRequest(fetched::complete);
            browser.executeJavaScript("fetch('/secret')");
            AuthRequest asked = fetched.get(20, TimeUnit.SECONDS);
            CountDownLatch gone = new CountDownLatch(1);
            asked.whenDismissed(gone::countDown);
            browser.loadUrl(base + "/page?next").get(20, TimeUnit.SECONDS);
            assertTrue(gone.await(20, TimeUnit.SECONDS));
            assertTrue(asked.dismissed());
            assertThrows(IllegalStateException.class, asked::cancel);

            // Its browser closed: taken away too.
            CompletableFuture<AuthRequest> last = new CompletableFuture<>();
            browser.onAuthRequest(last::complete);
            browser.executeJavaScript("fetch('/secret')");
            AuthRequest closing = last.get(20, TimeUnit.SECONDS);
            CountDownLatch closed = new CountDownLatch(1);
            closing.whenDismissed(closed::countDown);
            browser.close();
            assertTrue(closed.await(20, TimeUnit.SECONDS));
            assertTrue(closing.dismissed());
        } finally {
            server.stop(0);
        }
    }

    @Test
    void theTriesAreTheRequestsWhateverRealmEachNames() throws Exception {
        HttpServer server = HttpServer.create(
                new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 0);
        java.util.concurrent.atomic.AtomicInteger challenges =
                new java.util.concurrent.atomic.AtomicInteger();
        server.createContext("/", exchange -> {
            exchange.getResponseHeaders().set("WWW-Authenticate",
                    "Basic realm=\"realm " + challenges.incrementAndGet() + "\"");
            send(exchange, 401, "who are you");
        });
        server.start();
        List<AuthRequest> asked = new CopyOnWriteArrayList<>();
        try (Browser browser = runtime().newBrowser("about:blank")
                .view(new SizedView(100, 100)).onAuthRequest(request -> {
                    asked.add(request);
                    request.continueWith("reader", "wrong");
                }).open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            ExecutionException failed = assertThrows(ExecutionException.class, () -> browser
                    .loadUrl("http://127.0.0.1:" + server.getAddress().getPort() + "/")
                    .get(20, TimeUnit.SECONDS));
            assertEquals(-375, ((LoadException) failed.getCause()).errorCode());
        } finally {
            server.stop(0);
        }
        assertTrue(asked.size() > 2, asked.toString());
        assertEquals(IntStream.rangeClosed(1, asked.size()).boxed().toList(),
                asked.stream().map(AuthRequest::attempt).toList());
        // Each try named a realm of its own.
        assertEquals(asked.size(), asked.stream().map(AuthRequest::realm).distinct().count());
    }
}
